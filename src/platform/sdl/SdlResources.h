#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Texture.h"
#include "platform/sdl/DownloadedPictures.h"
#include "platform/sdl/Raster.h"

namespace mj {

class Log;
class SdlTexture;

// Loads the game's resources by name from the asset folder: "Tiles/Numbers_Bamboo_7" is
// <assets>/Tiles/Numbers_Bamboo_7.png (or .rgba, the pixels the web page decoded), "audio/music_1"
// is <assets>/audio/music_1.ogg.
// A picture that is missing or broken is logged with its path and drawn as a magenta and
// grey checker with a cross, never a crash.
class SdlResources : public ResourceLoader {
  public:
    // `lateSounds`: sounds that are not there yet but will be (SdlAppConfig::lateSounds);
    // downloaded pictures are decoded by the decoder `makeDecoder` makes (none: the game's
    // own, on a worker thread).
    SdlResources(std::string assetDir, Log& log, std::vector<std::string> lateSounds = {},
                 const MakePictureDecoder& makeDecoder = {});
    ~SdlResources() override;

    TexturePtr LoadTexture(const std::string& name) override;
    AudioClipPtr LoadAudio(const std::string& name) override;
    bool TextureExists(const std::string& name) override;
    std::unique_ptr<PictureDecode> DecodeDownloaded(std::string bytes, const std::string& name,
                                                    PictureFit fit) override;
    TexturePtr PlaceholderPicture(const std::string& name) override;
    DownloadedPictureStats PictureStats() const override { return _downloaded->Stats(); }
    TexturePtr CreateTexture(const std::string& name, int width, int height,
                             PixelPainter paint) override;

    // Drops every renderer copy of the cached pictures (before the renderer goes).
    void ReleaseGpuTextures();

    static Raster Placeholder(int width, int height);

  private:
    // The file of a picture with its size: <name>.rgba (pixels decoded already), else
    // <name>.png; empty when neither is there.
    std::string PicturePath(const std::string& name, int& w, int& h) const;
    TexturePtr PictureFromPixels(const std::string& name, Raster pixels);

    std::string _assetDir;
    Log& _log;
    std::vector<std::string> _lateSounds;
    std::map<std::string, std::shared_ptr<SdlTexture>> _cache;
    std::unique_ptr<DownloadedPictureDecoder> _downloaded;
};

// Decodes one of the game's own picture files (a PNG, or a file of pixels decoded already).
bool DecodePictureFile(const std::string& path, Raster& out, std::string& error);

}  // namespace mj
