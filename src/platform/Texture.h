#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mj {

// A picture the backend can draw. The backend subclasses it to hold its own data.
class Texture {
  public:
    Texture(std::string name, int width, int height, bool placeholder = false)
        : _name(std::move(name)), _width(width), _height(height), _placeholder(placeholder) {}
    virtual ~Texture() = default;

    const std::string& Name() const { return _name; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // True when the picture could not be loaded and a visible stand-in is drawn instead.
    bool IsPlaceholder() const { return _placeholder; }

  private:
    std::string _name;
    int _width;
    int _height;
    bool _placeholder;
};

using TexturePtr = std::shared_ptr<Texture>;

// A sound the audio device can play.
class AudioClip {
  public:
    explicit AudioClip(std::string name, float lengthSeconds = 0)
        : _name(std::move(name)), _length(lengthSeconds) {}
    virtual ~AudioClip() = default;
    const std::string& Name() const { return _name; }
    float Length() const { return _length; }

  private:
    std::string _name;
    float _length;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// How large a downloaded picture is kept: a larger one is shrunk to fit, proportions kept,
// when it is decoded.
struct PictureFit {
    int maxWidth = 4096;
    int maxHeight = 4096;
};

// A downloaded picture being decoded off the frame's path. Polled on the main thread once
// per frame; the texture is made there when the decoder is done.
class PictureDecode {
  public:
    virtual ~PictureDecode() = default;
    // Picks up the decoder's progress; returns true once done.
    virtual bool Poll() = 0;
    // Once done: the picture, or a visible placeholder when the bytes are none.
    virtual const TexturePtr& Picture() const = 0;
    // Once done: empty, or why the bytes gave no picture.
    virtual const std::string& Error() const = 0;
};

// What downloaded pictures have cost so far: the game's own counters for its memory bound.
struct DownloadedPictureStats {
    int decoded = 0;                   // pictures decoded
    int refused = 0;                   // byte strings that gave no picture
    uint64_t decodedPixels = 0;        // pixels the decoders made, all pictures together
    uint64_t largestDecodePixels = 0;  // the most one decode made
    uint64_t keptPixels = 0;           // pixels of the pictures kept from them, all together
    int decodedOnMainThread = 0;       // decodes that ran in a frame (no worker thread)
};

// Loads named resources ("Tiles/Numbers_Bamboo_7"). A missing resource is logged by the
// loader and comes back as a visible placeholder, never as a crash.
class ResourceLoader {
  public:
    virtual ~ResourceLoader() = default;
    virtual TexturePtr LoadTexture(const std::string& name) = 0;
    virtual AudioClipPtr LoadAudio(const std::string& name) = 0;
    virtual bool TextureExists(const std::string& name) = 0;
    // Starts decoding downloaded bytes: only as the PNG, JPEG or GIF they are, only when
    // their real size is within the picture limits, shrunk to `fit`. Nothing is logged:
    // the caller knows where the bytes came from.
    virtual std::unique_ptr<PictureDecode> DecodeDownloaded(std::string bytes,
                                                            const std::string& name,
                                                            PictureFit fit) = 0;
    // The visible stand-in for a picture that could not be had.
    virtual TexturePtr PlaceholderPicture(const std::string& name) = 0;
    virtual DownloadedPictureStats PictureStats() const = 0;
    // Paints a picture of the game's own: width x height pixels, 0xRRGGBBAA, row by row.
    using PixelPainter = std::function<std::vector<uint32_t>()>;
    // Makes a texture the game paints. It is painted when first drawn (a picture never shown
    // costs nothing), and again should it be needed once its pixels went to the renderer.
    virtual TexturePtr CreateTexture(const std::string& name, int width, int height,
                                     PixelPainter paint) = 0;
};

}  // namespace mj
