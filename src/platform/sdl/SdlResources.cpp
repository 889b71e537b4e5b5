/*
 * Finds pictures and sounds by name in the asset folder and wraps them as textures and clips for
 * the engine. Loading a picture reads just its header, enough to give the texture its size; the
 * pixels come later, from a decoder closure the texture runs when they are asked for. Downloaded
 * and painted pictures end in the same kind of texture, by way of ready pixels or a painter.
 * Pictures loaded by name are kept in a cache, and where pixels cannot be had a checkered
 * placeholder takes their place.
 */
#include "platform/sdl/SdlResources.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "platform/sdl/PngCodec.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlTexture.h"

namespace mj {

namespace {
// Files are read through SDL's streams, so that a packed web file system or an app package
// serves them as well as a folder does.
bool FileExists(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

// Width and height from a PNG header, without decoding the picture.
bool PngSize(const std::string& path, int& w, int& h) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    // A PNG opens with 8 signature bytes, then the header chunk's length and type (4 bytes each),
    // so the width lies at byte 16 and the height at byte 20: 24 bytes are enough.
    unsigned char head[24] = {};
    size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    if (got != sizeof head) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, kSignature, 8) != 0) return false;
    auto be32 = [&](int at) {
        return (static_cast<uint32_t>(head[at]) << 24) |
               (static_cast<uint32_t>(head[at + 1]) << 16) |
               (static_cast<uint32_t>(head[at + 2]) << 8) | static_cast<uint32_t>(head[at + 3]);
    };
    w = static_cast<int>(be32(16));
    h = static_cast<int>(be32(20));
    // A number with its top bit set turns negative in the cast and is refused here too. The
    // caller's w and h are already overwritten by then, so they mean something only when this
    // returns true.
    return w > 0 && h > 0 && w < 16384 && h < 16384;
}

// Pixels decoded already (the web page's, by the browser's own decoder): "RGBA", the width
// and the height as little-endian 32-bit numbers, then the rows, 4 bytes a pixel. The size
// from the header; false unless the file holds exactly those pixels.
constexpr size_t kPixelFileHead = 12;

// The file's length must match the header exactly: a picture of 2 by 3 pixels takes 12 + 2 * 3 * 4
// = 36 bytes. The length is tested before the head is read, so a shorter buffer is not overrun,
// and w and h are written only on success.
bool PixelFileFacts(const unsigned char* head, uint64_t fileSize, int& w, int& h) {
    if (fileSize < kPixelFileHead || std::memcmp(head, "RGBA", 4) != 0) return false;
    auto le32 = [&](int at) {
        return static_cast<uint32_t>(head[at]) | (static_cast<uint32_t>(head[at + 1]) << 8) |
               (static_cast<uint32_t>(head[at + 2]) << 16) |
               (static_cast<uint32_t>(head[at + 3]) << 24);
    };
    const uint32_t width = le32(4), height = le32(8);
    if (width == 0 || height == 0 || width >= 16384 || height >= 16384) return false;
    if (uint64_t{width} * height > kMaxPngPixels) return false;
    if (fileSize != kPixelFileHead + uint64_t{width} * height * 4) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

bool PixelFileSize(const std::string& path, int& w, int& h) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    unsigned char head[kPixelFileHead] = {};
    const bool read = SDL_RWread(rw, head, 1, sizeof head) == sizeof head;
    const Sint64 size = SDL_RWsize(rw);
    SDL_RWclose(rw);
    // A stream that cannot tell its size gives a negative number, which must be refused before the
    // cast makes it a huge one.
    return read && size > 0 && PixelFileFacts(head, static_cast<uint64_t>(size), w, h);
}

// A file's bytes, read through SDL's streams; at most `limit` bytes.
bool ReadFile(const std::string& path, size_t limit, std::string& out, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    // The size is checked against the limit before the buffer grows, so an oversized file costs no
    // memory.
    Sint64 size = SDL_RWsize(rw);
    bool ok = size >= 0 && static_cast<uint64_t>(size) <= limit;
    if (!ok) {
        error =
            size < 0 ? std::string(SDL_GetError()) : "the file is past the size a picture may have";
    } else {
        out.resize(static_cast<size_t>(size));
        ok = SDL_RWread(rw, out.data(), 1, out.size()) == out.size();
        if (!ok) error = "the file could not be read whole";
    }
    SDL_RWclose(rw);
    return ok;
}
}  // namespace

bool DecodePictureFile(const std::string& path, Raster& out, std::string& error) {
    // A PNG holds at most a few bytes more than its pixels.
    constexpr size_t kMaxFileBytes = kMaxPngPixels * 4 + (size_t{1} << 20);
    std::string bytes;
    if (!ReadFile(path, kMaxFileBytes, bytes, error)) return false;
    // A PNG starts with the byte 0x89, so the two kinds cannot be confused. Content shorter than
    // four bytes compares unequal and is left to the PNG decoder to refuse.
    if (bytes.compare(0, 4, "RGBA") != 0) return DecodePng(bytes, out, error);
    int w = 0, h = 0;
    if (!PixelFileFacts(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), w, h)) {
        error = "not a file of pixels";
        return false;
    }
    out = Raster(w, h);
    // PixelFileFacts has shown that exactly w * h * 4 bytes follow the header, so the copy stays
    // inside the file's bytes.
    std::memcpy(out.rgba.data(), bytes.data() + kPixelFileHead, out.rgba.size());
    return true;
}

// Decoded pixels win over a PNG of the same name, and a .rgba file with a bad header or length
// falls through to the PNG. With an empty result, w and h are not to be used.
std::string SdlResources::PicturePath(const std::string& name, int& w, int& h) const {
    std::string decoded = _assetDir + "/" + name + ".rgba";
    if (PixelFileSize(decoded, w, h)) return decoded;
    std::string png = _assetDir + "/" + name + ".png";
    return PngSize(png, w, h) ? png : std::string();
}

Raster SdlResources::Placeholder(int width, int height) {
    Raster r(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Squares of 8 pixels: (0, 0) sums to 0 and is magenta, (8, 0) sums to 1 and is grey,
            // (8, 8) sums to 2 and is magenta again.
            bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = r.At(x, y);
            p[0] = magenta ? 230 : 150, p[1] = magenta ? 40 : 150, p[2] = magenta ? 200 : 150,
            p[3] = 255;
        }
    // A dark cross makes it plain that a picture is missing.
    float fw = static_cast<float>(width), fh = static_cast<float>(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = static_cast<float>(x) / fw, v = static_cast<float>(y) / fh;
            // Both diagonals are measured in fractions of the size, so the cross reaches the
            // corners of any shape. In the top row of a picture 128 wide it darkens x 0 to 5 and
            // 123 to 127.
            if (std::abs(u - v) < 0.04f || std::abs(u + v - 1) < 0.04f) {
                uint8_t* p = r.At(x, y);
                p[0] = 40, p[1] = 0, p[2] = 40;
            }
        }
    return r;
}

namespace {

std::unique_ptr<DownloadedPictureDecoder> OwnDecoder(DownloadedPictureDecoder::MakeTexture make) {
    return std::make_unique<DownloadedPictures>(std::move(make));
}

}  // namespace

// The callback holds `this`, and _downloaded is the last member declared: it is made after the
// members the callback may use and destroyed before them. Keep it last.
SdlResources::SdlResources(std::string assetDir, Log& log, std::vector<std::string> lateSounds,
                           const MakePictureDecoder& makeDecoder)
    : _assetDir(std::move(assetDir)),
      _log(log),
      _lateSounds(std::move(lateSounds)),
      _downloaded((makeDecoder ? makeDecoder : MakePictureDecoder(OwnDecoder))(
          [this](const std::string& name, Raster pixels) {
              return PictureFromPixels(name, std::move(pixels));
          })) {}

SdlResources::~SdlResources() = default;

TexturePtr SdlResources::LoadTexture(const std::string& name) {
    auto it = _cache.find(name);
    if (it != _cache.end()) return it->second;
    int w = 0, h = 0;
    std::string path = PicturePath(name, w, h);
    std::shared_ptr<SdlTexture> texture;
    if (!path.empty()) {
        Log* log = &_log;
        // The closure holds copies and the log's pointer, not `this`, because a caller may keep
        // the texture longer than this object; the log must outlive both. The final `true` marks
        // the picture as reloadable: its pixels may be dropped after upload and decoded from the
        // file again.
        texture = std::make_shared<SdlTexture>(
            name, w, h, false,
            [path, w, h, log](Raster& into) {
                std::string error;
                // The file is opened anew here, perhaps long after its header was read. The
                // texture has already announced w by h, so another size counts as broken and the
                // placeholder takes the announced size.
                if (DecodePictureFile(path, into, error) && into.width == w && into.height == h)
                    return;
                log->Error("Broken picture " + log->Outside(path) + ": " +
                           (error.empty() ? "unexpected size" : log->Outside(error)));
                into = Placeholder(w, h);
            },
            true);
    } else {
        _log.Error("Missing texture: " + _log.Outside(_assetDir + "/" + name + ".png"));
        texture = std::make_shared<SdlTexture>(name, 128, 160, true,
                                               [](Raster& into) { into = Placeholder(128, 160); });
    }
    // Placeholders are cached as well: a missing picture is logged once, and a file that appears
    // later under that name is not picked up.
    _cache[name] = texture;
    return texture;
}

// Looks at the files and not at the cache, by the same header checks LoadTexture makes.
bool SdlResources::TextureExists(const std::string& name) {
    int w = 0, h = 0;
    return !PicturePath(name, w, h).empty();
}

AudioClipPtr SdlResources::LoadAudio(const std::string& name) {
    for (const char* extension : {".ogg", ".wav"}) {
        std::string path = _assetDir + "/" + name + extension;
        if (FileExists(path)) return std::make_shared<SdlAudioClip>(name, path);
    }
    // A late sound differs only in not being logged. Either way the caller gets a clip, never
    // null, that points at the .ogg path.
    bool late = std::find(_lateSounds.begin(), _lateSounds.end(), name) != _lateSounds.end();
    if (!late) _log.Error("Missing sound: " + _log.Outside(_assetDir + "/" + name + ".ogg"));
    return std::make_shared<SdlAudioClip>(name, _assetDir + "/" + name + ".ogg");
}

std::unique_ptr<PictureDecode> SdlResources::DecodeDownloaded(std::string bytes,
                                                              const std::string& name,
                                                              PictureFit fit) {
    return _downloaded->Decode(std::move(bytes), name, fit);
}

TexturePtr SdlResources::PlaceholderPicture(const std::string& name) {
    return std::make_shared<SdlTexture>(name, 64, 64, true,
                                        [](Raster& into) { into = Placeholder(64, 64); });
}

TexturePtr SdlResources::PictureFromPixels(const std::string& name, Raster pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return PlaceholderPicture(name);
    // The size is taken before the pixels are moved away on the next line.
    const int w = pixels.width, h = pixels.height;
    auto shared = std::make_shared<Raster>(std::move(pixels));
    // Moving out of the shared raster avoids a copy but works only once, so this texture must not
    // be made reloadable as the file pictures are.
    return std::make_shared<SdlTexture>(name, w, h, false,
                                        [shared](Raster& into) { into = std::move(*shared); });
}

TexturePtr SdlResources::CreateTexture(const std::string& name, int width, int height,
                                       PixelPainter paint) {
    if (width <= 0 || height <= 0 || !paint) {
        _log.Error("Texture " + name + " has no size or no painter; a placeholder is drawn");
        return std::make_shared<SdlTexture>(name, 64, 64, true,
                                            [](Raster& into) { into = Placeholder(64, 64); });
    }
    Log* log = &_log;
    return std::make_shared<SdlTexture>(
        name, width, height, false,
        [name, width, height, paint = std::move(paint), log](Raster& into) {
            // The texture is reloadable, so the painter may run again after its pixels are
            // dropped. It must give the same picture each time, and whatever it refers to must
            // live as long as the texture.
            const std::vector<uint32_t> rgba = paint();
            if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
                log->Error("Texture " + name + " was painted without pixels of its size; a " +
                           "placeholder is drawn");
                into = Placeholder(width, height);
                return;
            }
            Raster pixels(width, height);
            for (size_t i = 0; i < rgba.size(); ++i) {
                // Each number holds red in its highest byte and alpha in its lowest: 0x112233FF
                // becomes the bytes 11, 22, 33, FF. Shifting gives this order on any machine.
                uint32_t v = rgba[i];
                uint8_t* p = &pixels.rgba[i * 4];
                p[0] = static_cast<uint8_t>(v >> 24), p[1] = static_cast<uint8_t>(v >> 16);
                p[2] = static_cast<uint8_t>(v >> 8), p[3] = static_cast<uint8_t>(v);
            }
            into = std::move(pixels);
        },
        true);
}

void SdlResources::ReleaseGpuTextures() {
    // Reaches only textures from LoadTexture; painted and downloaded ones are not in the cache.
    // The entries stay, and a texture uploads itself again when next asked for its renderer copy.
    for (auto& [name, texture] : _cache) texture->ReleaseGpu();
}

}  // namespace mj
