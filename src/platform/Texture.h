#pragma once

#include <cstdint>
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

// Loads named resources ("Tiles/Numbers_Bamboo_7"). A missing resource is logged by the
// loader and comes back as a visible placeholder, never as a crash.
class ResourceLoader {
  public:
    virtual ~ResourceLoader() = default;
    virtual TexturePtr LoadTexture(const std::string& name) = 0;
    virtual AudioClipPtr LoadAudio(const std::string& name) = 0;
    virtual bool TextureExists(const std::string& name) = 0;
    // Decodes a picture from bytes (a downloaded image); a placeholder when they are not one.
    virtual TexturePtr TextureFromBytes(const std::string& bytes, const std::string& name) = 0;
    // Makes a texture from pixels drawn by the game (RGBA, 8 bits each, row by row).
    virtual TexturePtr CreateTexture(const std::string& name, int width, int height,
                                     const std::vector<uint32_t>& rgba) = 0;
};

}  // namespace mj
