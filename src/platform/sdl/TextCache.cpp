#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

#include "platform/Log.h"

namespace mj {

namespace {
constexpr int64_t kKeepFrames = 240;       // drawn frames a text stays cached unused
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
    if (TTF_Init() != 0) {
        _log.Error(std::string("Text cannot be drawn: ") + TTF_GetError());
        return;
    }
    std::string error;
    _regular = ReadFile(fontFolder + "/DejaVuSans.ttf", error);
    if (_regular.empty()) {
        _log.Error("Font " + fontFolder + "/DejaVuSans.ttf cannot be read (" + error +
                   "); labels are not drawn");
        return;
    }
    _bold = ReadFile(fontFolder + "/DejaVuSans-Bold.ttf", error);
    if (_bold.empty()) {
        _log.Error("Font " + fontFolder + "/DejaVuSans-Bold.ttf cannot be read (" + error +
                   "); bold labels are drawn in the regular face");
        _bold = _regular;
    }
}

TextCache::~TextCache() {
    for (auto& [key, entry] : _texts) SDL_DestroyTexture(entry.text.texture);
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    if (_regular.empty() || pixelSize <= 0) return nullptr;
    auto key = std::make_pair(pixelSize, bold);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    const std::string& bytes = bold ? _bold : _regular;
    TTF_Font* font = TTF_OpenFontRW(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize);
    if (!font)
        _log.Error(std::string("Cannot open font: ") + TTF_GetError());
    else
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    _fonts[key] = font;
    return font;
}

int TextCache::Measure(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* font = Font(pixelSize, bold);
    int w = 0, h = 0;
    if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

TextCache::Text TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                               bool centred) {
    if (text.empty()) return {};
    Key key{text, pixelSize, bold, wrapWidth, centred};
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        it->second.lastUsed = _frame;
        return it->second.text;
    }
    Text made;
    if (TTF_Font* font = Font(pixelSize, bold)) {
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = nullptr;
        if (wrapWidth > 0) {
            TTF_SetFontWrappedAlign(font,
                                    centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
            surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                     static_cast<Uint32>(wrapWidth));
        } else {
            surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
        }
        if (surface) {
            made.texture = SDL_CreateTextureFromSurface(_renderer, surface);
            made.width = surface->w;
            made.height = surface->h;
            SDL_FreeSurface(surface);
            if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        }
    }
    _texts[key] = {made, _frame};
    return made;
}

void TextCache::Draw(const std::string& text, Rect box, int pixelSize, bool bold, TextAlign align,
                     Color color) {
    if (text.empty() || pixelSize <= 0) return;
    bool centred = align == TextAlign::Center;
    int wrap = 0;
    int width = Measure(text, pixelSize, bold);
    if (width > static_cast<int>(box.w) && box.w > 0) {
        // Lines break where the box has room for two of them; elsewhere the text shrinks
        // to fit its box (down to two thirds of its size, then it breaks after all).
        int lineHeight = pixelSize * 6 / 5;
        int shrunk =
            static_cast<int>(static_cast<float>(pixelSize) * box.w / static_cast<float>(width));
        if (box.h < 2.2f * static_cast<float>(lineHeight) && shrunk * 3 >= pixelSize * 2)
            pixelSize = shrunk;
        else
            wrap = static_cast<int>(box.w);
    }
    Text t = Get(text, pixelSize, bold, wrap, centred);
    if (!t.texture) return;
    float x = box.x, y = box.y;
    if (align == TextAlign::Center) x = box.x + (box.w - static_cast<float>(t.width)) / 2;
    if (align == TextAlign::Right) x = box.x + box.w - static_cast<float>(t.width);
    if (align != TextAlign::UpperLeft) y = box.y + (box.h - static_cast<float>(t.height)) / 2;
    SDL_Rect to{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), t.width,
                t.height};
    SDL_SetTextureColorMod(t.texture, static_cast<Uint8>(color.r * 255),
                           static_cast<Uint8>(color.g * 255), static_cast<Uint8>(color.b * 255));
    SDL_SetTextureAlphaMod(t.texture, static_cast<Uint8>(color.a * 255));
    SDL_RenderCopy(_renderer, t.texture, nullptr, &to);
}

void TextCache::EndFrame() {
    ++_frame;
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (_frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.text.texture) SDL_DestroyTexture(it->second.text.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace mj
