/*
 * Turns strings into tinted textures on an SDL renderer, rasterising a text only when no picture
 * of it is kept. Draw measures a string through LayOut, which asks Split for its stretches and
 * takes each picture from one of two maps: whole texts, or single characters for numbers. Both
 * maps are filled on a miss by Render, which gets its face from Font. If the line is too wide for
 * its box, Draw lays it out again smaller or goes to Get for a wrapped picture. Lookups stamp
 * entries with the current frame number, and EndFrame advances that number and destroys what has
 * gone unused, so texture pointers handed out must not be held across it.
 */
#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace mj {

namespace {
constexpr int64_t kKeepFrames = 240;       // drawn frames a text stays cached unused
constexpr int64_t kSweepEvery = 60;        // drawn frames between looks for unused texts
// 8 << 20 is 8,388,608 bytes, which also keeps the later cast of the size to int within range.
constexpr Sint64 kMaxFontBytes = 8 << 20;  // a font file larger than this is not a font of ours

// The whole file, or empty (with the reason) when it cannot be read.
std::string ReadFile(const std::string& path, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error = SDL_GetError();
        return {};
    }
    std::string bytes;
    Sint64 size = SDL_RWsize(rw);
    // SDL_RWsize gives a negative number when the size is unknown, so this test must come before
    // the cast to size_t. Empty files are refused too, since callers take an empty string as
    // failure.
    if (size <= 0 || size > kMaxFontBytes) {
        error = "unexpected size " + std::to_string(size);
    } else {
        bytes.resize(static_cast<size_t>(size));
        if (SDL_RWread(rw, bytes.data(), 1, bytes.size()) != bytes.size()) {
            error = "cannot read it whole";
            bytes.clear();
        }
    }
    SDL_RWclose(rw);
    return bytes;
}
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontFolder, Log& log)
    : _renderer(renderer), _log(log) {
    // On this failure, or when the regular face cannot be read, _regular stays empty. Font then
    // returns null for every size, which turns Measure and Draw into no-ops.
    if (TTF_Init() != 0) {
        _log.Error(std::string("Text cannot be drawn: ") + TTF_GetError());
        return;
    }
    std::string error;
    _regular = ReadFile(fontFolder + "/DejaVuSans.ttf", error);
    if (_regular.empty()) {
        _log.Error("Font " + _log.Outside(fontFolder + "/DejaVuSans.ttf") + " cannot be read (" +
                   _log.Outside(error) + "); labels are not drawn");
        return;
    }
    _bold = ReadFile(fontFolder + "/DejaVuSans-Bold.ttf", error);
    if (_bold.empty()) {
        _log.Error("Font " + _log.Outside(fontFolder + "/DejaVuSans-Bold.ttf") +
                   " cannot be read (" + _log.Outside(error) +
                   "); bold labels are drawn in the regular face");
        _bold = _regular;
    }
}

// Needs the renderer still alive, since the textures belong to it. Fonts are closed before
// TTF_Quit, and while the byte strings they read from still exist, because members are destroyed
// only after this body.
TextCache::~TextCache() {
    for (auto& [key, entry] : _texts) SDL_DestroyTexture(entry.text.texture);
    for (auto& [key, glyphs] : _glyphs)
        for (Text& t : glyphs.pictures)
            if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    if (_regular.empty() || pixelSize <= 0) return nullptr;
    auto key = std::make_pair(pixelSize, bold);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    const std::string& bytes = bold ? _bold : _regular;
    // SDL_RWFromConstMem does not copy: the open font goes on reading from _regular or _bold, so
    // those strings must not change while a font is open. The argument 1 hands the stream to the
    // font, which frees it on closing.
    TTF_Font* font = TTF_OpenFontRW(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize);
    if (!font)
        _log.Error(std::string("Cannot open font: ") + TTF_GetError());
    else
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A null font is stored as well, so a size that fails to open is logged once and not tried
    // again.
    _fonts[key] = font;
    return font;
}

// The spans cover the text in order without gaps. "Time 0:13 left" gives [0,5) as text, [5,9) as a
// number and [9,14) as text; the spaces stay with the text stretches.
void TextCache::Split(const std::string& text, std::vector<Span>& out) {
    out.clear();
    if (text.empty()) return;
    // Broken texts are one stretch, laid out as the font engine lays them.
    if (text.find('\n') != std::string::npos) {
        out.push_back({0, text.size(), false});
        return;
    }
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    size_t start = 0;  // of the text not yet in a stretch
    for (size_t i = 0; i < text.size();) {
        // A number may start only at the beginning or after a space, so the 2 in "x2" stays part
        // of its word.
        if (!digit(i) || (i > 0 && text[i - 1] != ' ')) {
            ++i;
            continue;
        }
        // A number: digits, and separators (0:13, 1,000, 2.5) between digits.
        size_t end = i;
        // A separator counts only with a digit behind it: "2.5" is taken whole, while "5." stops
        // at the dot and is then rejected below. Reading text[end] at the very end is allowed, as
        // std::string yields a null character there.
        while (digit(end) ||
               ((text[end] == ':' || text[end] == '.' || text[end] == ',') && digit(end + 1)))
            ++end;
        // Only between spaces: a neighbouring letter may kern into it.
        if (end < text.size() && text[end] != ' ') {
            // start is left alone, so the rejected digits join the surrounding text: "3rd" comes
            // out as one stretch.
            i = end;
            continue;
        }
        if (i > start) out.push_back({start, i, false});
        out.push_back({i, end, true});
        start = i = end;
    }
    if (start < text.size()) out.push_back({start, text.size(), false});
}

// On failure the picture keeps a null texture, and callers leave that entry in the map, so the
// same text is not rendered again on each frame. The size is set even if only the texture could
// not be made, so layout still has a width to work with.
void TextCache::Render(Text& made, std::string_view text, int pixelSize, bool bold, int wrapWidth,
                       bool centred) {
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return;
    std::string bytes(text);  // the font engine reads a terminated string
    // Colour modulation multiplies, so white pixels take on exactly the tint given at draw time
    // and one picture serves every colour.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (wrapWidth > 0) {
        TTF_SetFontWrappedAlign(font, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, bytes.c_str(), white,
                                                 static_cast<Uint32>(wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(font, bytes.c_str(), white);
    }
    // Counted before the surface is checked, so failed attempts count too.
    ++_rendered;
    if (!surface) return;
    made.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    made.width = surface->w;
    made.height = surface->h;
    SDL_FreeSurface(surface);
    if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
}

TextCache::Entry& TextCache::Line(std::string_view text, int pixelSize, bool bold) {
    // Zero wrap width and false for centred are the fixed key of a single line, so Get without
    // wrapping and LayOut share the same entry.
    auto it = _texts.find(KeyView{text, pixelSize, bold, 0, false});
    if (it == _texts.end()) {
        it = _texts.emplace(Key{std::string(text), pixelSize, bold, 0, false}, Entry{}).first;
        Render(it->second.text, text, pixelSize, bold, 0, false);
    }
    it->second.lastUsed = _frame;
    return it->second;
}

TextCache::Glyphs& TextCache::GlyphsOf(int pixelSize, bool bold) {
    auto [it, made] = _glyphs.try_emplace({pixelSize, bold});
    // -1 marks a character as not yet rendered; 0 could not, being a possible advance.
    if (made) it->second.advances.fill(-1);
    it->second.lastUsed = _frame;
    return it->second;
}

// Returned runs point at textures owned by the maps. References to entries stay valid while later
// spans insert more, since std::map does not move its elements.
int TextCache::LayOut(const std::string& text, int pixelSize, bool bold, std::vector<Run>& runs) {
    runs.clear();
    Split(text, _spans);
    // The pen moves by a stretch's width, or by each glyph's advance; the line reaches as
    // far as the pen or the last picture, whichever is further.
    int pen = 0, reach = 0;
    Glyphs* glyphs = nullptr;
    for (const Span& span : _spans) {
        if (!span.number) {
            const Text& t = Line(std::string_view(text).substr(span.begin, span.end - span.begin),
                                 pixelSize, bold)
                                .text;
            runs.push_back({span.begin, span.end, pen, t.width, t.height, t.texture});
            pen += t.width;
            reach = std::max(reach, pen);
            continue;
        }
        if (!glyphs) glyphs = &GlyphsOf(pixelSize, bold);
        for (size_t i = span.begin; i < span.end; ++i) {
            // Number spans hold only ASCII digits, colons, dots and commas, so the value stays
            // below 128, the size of both arrays.
            auto c = static_cast<unsigned char>(text[i]);  // a digit or a separator
            Text& t = glyphs->pictures[c];
            int& advance = glyphs->advances[c];
            // Runs once per character and size, even if rendering fails, because the advance is
            // set to zero or more either way.
            if (advance < 0) {
                Render(t, std::string_view(text).substr(i, 1), pixelSize, bold, 0, false);
                int minX = 0, maxX = 0, minY = 0, maxY = 0;
                advance = t.width;
                if (TTF_Font* font = Font(pixelSize, bold))
                    if (TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) != 0)
                        advance = t.width;
            }
            runs.push_back({i, i + 1, pen, t.width, t.height, t.texture});
            // A glyph's picture can be wider than its advance. With the pen at 20, a width of 9
            // and an advance of 8, the line reaches 29 while the next glyph starts at 28.
            reach = std::max(reach, pen + t.width);
            pen += advance;
        }
    }
    return std::max(pen, reach);
}

int TextCache::Measure(const std::string& text, int pixelSize, bool bold) {
    if (text.empty() || !Font(pixelSize, bold)) return 0;
    // Uses its own run list, leaving the one Draw works from untouched. Measuring also renders and
    // stamps the pictures, so a following Draw finds them ready.
    return LayOut(text, pixelSize, bold, _measured);
}

TextCache::Text TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                               bool centred) {
    if (text.empty()) return {};
    if (wrapWidth <= 0) return Line(text, pixelSize, bold).text;
    auto it = _texts.find(KeyView{text, pixelSize, bold, wrapWidth, centred});
    if (it == _texts.end()) {
        it = _texts.emplace(Key{text, pixelSize, bold, wrapWidth, centred}, Entry{}).first;
        Render(it->second.text, text, pixelSize, bold, wrapWidth, centred);
    }
    it->second.lastUsed = _frame;
    return it->second.text;
}

void TextCache::Draw(const std::string& text, Rect box, int pixelSize, bool bold, TextAlign align,
                     Color color) {
    if (text.empty() || pixelSize <= 0 || !Font(pixelSize, bold)) return;
    bool centred = align == TextAlign::Center;
    int wrap = 0;
    int width = LayOut(text, pixelSize, bold, _runs);
    // A box without width sets no limit: the text keeps its size and stays on one line.
    if (width > static_cast<int>(box.w) && box.w > 0) {
        // Lines break where the box has room for two of them; elsewhere the text shrinks
        // to fit its box (down to two thirds of its size, then it breaks after all).
        int lineHeight = pixelSize * 6 / 5;
        int shrunk =
            static_cast<int>(static_cast<float>(pixelSize) * box.w / static_cast<float>(width));
        // At size 30 in a box 100 wide, a line of 120 shrinks to 25, as 75 >= 60, provided the box
        // is lower than 79.2 (2.2 times 36). A line of 160 would need 18, and 54 < 60, so it wraps
        // at 100 instead.
        if (box.h < 2.2f * static_cast<float>(lineHeight) && shrunk * 3 >= pixelSize * 2) {
            pixelSize = shrunk;
            // The runs still hold pictures of the old size, so they must be made anew along with
            // the width.
            width = LayOut(text, pixelSize, bold, _runs);
        } else {
            wrap = static_cast<int>(box.w);
        }
    }
    // Set before every copy, because a kept texture still carries the tint of whatever label used
    // it last.
    auto tinted = [&](SDL_Texture* texture) {
        SDL_SetTextureColorMod(texture, static_cast<Uint8>(color.r * 255),
                               static_cast<Uint8>(color.g * 255),
                               static_cast<Uint8>(color.b * 255));
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(color.a * 255));
    };
    // Only UpperLeft starts at the top of the box; the other alignments are centred vertically.
    // Text larger than its box gets a negative offset and spills over evenly where it is centred.
    auto place = [&](int w, int h) {
        float x = box.x, y = box.y;
        if (align == TextAlign::Center) x = box.x + (box.w - static_cast<float>(w)) / 2;
        if (align == TextAlign::Right) x = box.x + box.w - static_cast<float>(w);
        if (align != TextAlign::UpperLeft) y = box.y + (box.h - static_cast<float>(h)) / 2;
        return SDL_Point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    };
    if (wrap > 0) {
        Text t = Get(text, pixelSize, bold, wrap, centred);
        if (!t.texture) return;
        SDL_Point at = place(t.width, t.height);
        SDL_Rect to{at.x, at.y, t.width, t.height};
        tinted(t.texture);
        SDL_RenderCopy(_renderer, t.texture, nullptr, &to);
        return;
    }
    // The runs side by side, their tops in one row: the font's baseline lies as far below
    // the top of every picture it renders.
    int height = 0;
    for (const Run& r : _runs) height = std::max(height, r.height);
    // The line's origin is rounded once and the runs add whole pixels to it, so the gaps between
    // them do not vary with the box's position.
    SDL_Point at = place(width, height);
    for (const Run& r : _runs) {
        if (!r.texture) continue;
        SDL_Rect to{at.x + r.x, at.y, r.width, r.height};
        tinted(r.texture);
        SDL_RenderCopy(_renderer, r.texture, nullptr, &to);
    }
}

void TextCache::EndFrame() {
    // The sweep walks every kept text: a few times per lifetime is often enough.
    if (++_frame % kSweepEvery != 0) return;
    for (auto it = _texts.begin(); it != _texts.end();) {
        // A text last used in frame 10 survives the sweep at 240 (230 frames unused) and goes at
        // 300 (290). Its texture is destroyed first, as erasing the entry would lose the only
        // owning pointer. Open fonts are not swept.
        if (_frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.text.texture) SDL_DestroyTexture(it->second.text.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _glyphs.begin(); it != _glyphs.end();) {
        if (_frame - it->second.lastUsed > kKeepFrames) {
            for (Text& t : it->second.pictures)
                if (t.texture) SDL_DestroyTexture(t.texture);
            it = _glyphs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace mj
