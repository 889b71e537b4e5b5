#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/Texture.h"
#include "platform/sdl/Raster.h"

namespace mj {

class Log;
class SdlTexture;

// Loads the game's resources by name from the asset folder: "Tiles/Numbers_Bamboo_7" is
// <assets>/Tiles/Numbers_Bamboo_7.png, "audio/music_1" is <assets>/audio/music_1.ogg.
// A picture that is missing or broken is logged with its path and drawn as a magenta and
// grey checker with a cross, never a crash.
class SdlResources : public ResourceLoader {
  public:
    SdlResources(std::string assetDir, Log& log);
    ~SdlResources() override;

    TexturePtr LoadTexture(const std::string& name) override;
    AudioClipPtr LoadAudio(const std::string& name) override;
    bool TextureExists(const std::string& name) override;
    TexturePtr TextureFromBytes(const std::string& bytes, const std::string& name) override;
    // rgba holds one pixel per value as 0xRRGGBBAA, row by row from the top.
    TexturePtr CreateTexture(const std::string& name, int width, int height,
                             const std::vector<uint32_t>& rgba) override;

    // Drops every renderer copy of the cached pictures (before the renderer goes).
    void ReleaseGpuTextures();
    const std::string& AssetDir() const { return _assetDir; }

    static Raster Placeholder(int width, int height);

  private:
    std::string PicturePath(const std::string& name) const {
        return _assetDir + "/" + name + ".png";
    }
    std::string _assetDir;
    Log& _log;
    std::map<std::string, std::shared_ptr<SdlTexture>> _cache;
};

// Decodes PNG or JPEG bytes into pixels; false when they are not a picture.
// Downloaded pictures larger than this on either side are refused before decoding.
constexpr uint32_t kMaxPictureSide = 4096;
bool DecodePicture(const std::string& bytes, Raster& out, std::string& error);
bool DecodePictureFile(const std::string& path, Raster& out, std::string& error);

}  // namespace mj
