#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace mj {

class Log;

// Text drawn with the fonts the game ships (<assets>/fonts/DejaVuSans.ttf and its bold
// face), read once through SDL's file streams (so a packed web file system or an app
// package serves them too) and opened once per pixel size; each rendered text is kept as a
// white texture (tinted when drawn) while it is in use, so a frame that shows the same
// texts again renders none of them.
//
// A line of text is laid out in runs: the text between the numbers that stand between
// spaces (or the ends of the line) is drawn from one picture per stretch, and those numbers
// glyph by glyph, each character from a picture kept per font size and placed by its
// advance. A text whose numbers change (the clock's seconds, a count) then renders
// nothing new once its digits have been drawn, and the place of every run follows from
// the runs before it alone.
class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, const std::string& fontFolder, Log& log);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    // The whole text as one picture; wrapWidth > 0 breaks lines to fit that many pixels
    // (centred lines when centred).
    Text Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, bool centred);
    // One run of a laid-out line: bytes [begin, end) of the text, its picture drawn `x`
    // pixels from the line's start (valid until the next EndFrame).
    struct Run {
        size_t begin = 0;
        size_t end = 0;
        int x = 0;
        int width = 0;
        int height = 0;
        SDL_Texture* texture = nullptr;
    };
    // Where the runs of one line of text go (each run rendered and kept, as for drawing); the
    // line's width. `runs` is filled anew (kept by the caller, so that its room is reused).
    int LayOut(const std::string& text, int pixelSize, bool bold, std::vector<Run>& runs);
    // Pixel width of one line of text as it is drawn.
    int Measure(const std::string& text, int pixelSize, bool bold);
    // The stretches a line of text is laid out in (see above): byte ranges, and whether
    // each is a number drawn glyph by glyph.
    struct Span {
        size_t begin;
        size_t end;
        bool number;
        bool operator==(const Span&) const = default;
    };
    static void Split(const std::string& text, std::vector<Span>& out);
    // Draws text into a rectangle of pixels with the label alignments.
    void Draw(const std::string& text, Rect box, int pixelSize, bool bold, TextAlign align,
              Color color);
    // Forgets texts not drawn for a while; call once per drawn frame.
    void EndFrame();
    bool HasFont() const { return !_regular.empty(); }
    // Pictures rendered so far (texts and glyphs).
    int64_t Rendered() const { return _rendered; }

  private:
    TTF_Font* Font(int pixelSize, bool bold);
    struct Entry {
        Text text;
        int64_t lastUsed = 0;
    };
    // A single line as one picture.
    Entry& Line(std::string_view text, int pixelSize, bool bold);
    void Render(Text& text, std::string_view bytes, int pixelSize, bool bold, int wrapWidth,
                bool centred);
    // The pictures and advances of single characters at one size, for numbers.
    struct Glyphs {
        std::array<Text, 128> pictures;
        std::array<int, 128> advances;  // -1 until known
        int64_t lastUsed = 0;
    };
    Glyphs& GlyphsOf(int pixelSize, bool bold);
    SDL_Renderer* _renderer;
    Log& _log;
    // The font files' bytes: every opened size reads from them.
    std::string _regular;
    std::string _bold;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
    struct Key {
        std::string text;
        int pixelSize;
        bool bold;
        int wrapWidth;
        bool centred;
    };
    struct KeyView {
        std::string_view text;
        int pixelSize;
        bool bold;
        int wrapWidth;
        bool centred;
    };
    // Looks texts up by a view of their bytes: a lookup copies no string.
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::tie(a.pixelSize, a.bold, a.wrapWidth, a.centred) <
                       std::tie(b.pixelSize, b.bold, b.wrapWidth, b.centred) ||
                   (std::tie(a.pixelSize, a.bold, a.wrapWidth, a.centred) ==
                        std::tie(b.pixelSize, b.bold, b.wrapWidth, b.centred) &&
                    std::string_view(a.text) < std::string_view(b.text));
        }
    };
    std::map<Key, Entry, KeyLess> _texts;
    std::map<std::pair<int, bool>, Glyphs> _glyphs;
    int64_t _frame = 0;
    int64_t _rendered = 0;
    // Kept between calls so that drawing a line allocates nothing.
    std::vector<Span> _spans;
    std::vector<Run> _runs;
    std::vector<Run> _measured;
};

}  // namespace mj
