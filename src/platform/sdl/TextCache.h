#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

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
    // wrapWidth > 0 breaks lines to fit that many pixels (centred lines when centred).
    Text Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, bool centred);
    // Pixel width of one line of text without rendering it.
    int Measure(const std::string& text, int pixelSize, bool bold);
    // Draws text into a rectangle of pixels with the label alignments.
    void Draw(const std::string& text, Rect box, int pixelSize, bool bold, TextAlign align,
              Color color);
    // Forgets texts not drawn for a while; call once per drawn frame.
    void EndFrame();
    bool HasFont() const { return !_regular.empty(); }

  private:
    TTF_Font* Font(int pixelSize, bool bold);
    SDL_Renderer* _renderer;
    Log& _log;
    // The font files' bytes: every opened size reads from them.
    std::string _regular;
    std::string _bold;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
    struct Entry {
        Text text;
        int64_t lastUsed;
    };
    using Key = std::tuple<std::string, int, bool, int, bool>;
    std::map<Key, Entry> _texts;
    int64_t _frame = 0;
};

}  // namespace mj
