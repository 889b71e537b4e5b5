#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Gui.h"
#include "platform/SystemShell.h"
#include "platform/Texture.h"

namespace mj {

class Log;

// Resources without drawing: a texture is its name and pixel size, read from the PNG
// header of the asset file when the asset folder has one. A missing file is logged and
// yields a placeholder of the given fallback size.
class HeadlessResources : public ResourceLoader {
  public:
    HeadlessResources(std::string assetDir, Log& log) : _assetDir(std::move(assetDir)), _log(log) {}
    TexturePtr LoadTexture(const std::string& name) override;
    AudioClipPtr LoadAudio(const std::string& name) override;
    bool TextureExists(const std::string& name) override;
    // Checks downloaded bytes as the real backend does and makes a texture of the size
    // the picture would be kept at, without pixels; done at the first poll.
    std::unique_ptr<PictureDecode> DecodeDownloaded(std::string bytes, const std::string& name,
                                                    PictureFit fit) override;
    TexturePtr PlaceholderPicture(const std::string& name) override {
        return std::make_shared<Texture>(name, 64, 64, true);
    }
    DownloadedPictureStats PictureStats() const override { return _pictureStats; }
    TexturePtr CreateTexture(const std::string& name, int width, int height,
                             PixelPainter) override {
        return std::make_shared<Texture>(name, width, height);
    }
    // When false, missing assets are not logged (the driver runs without assets).
    void SetReportMissing(bool report) { _reportMissing = report; }

  private:
    std::string _assetDir;
    Log& _log;
    bool _reportMissing = true;
    std::map<std::string, TexturePtr> _cache;
    DownloadedPictureStats _pictureStats;
};

// Remembers what played; a sound "plays" for its clip's length of game time.
class HeadlessAudio : public AudioDevice {
  public:
    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void MuteChanged(AudioSource&) override {}
    bool IsPlaying(const AudioSource& source) const override;
    void Forget(AudioSource& source) override { Stop(source); }

    struct Played {
        std::string clip;
        bool muted;
    };
    std::vector<Played> played;

  private:
    std::vector<const AudioSource*> _playing;
};

class HeadlessShell : public SystemShell {
  public:
    void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
    void Quit() override { quit = true; }
    bool QuitRequested() const override { return quit; }
    std::string AppIdentifier() const override { return appIdentifier; }
    std::string VersionName() const override { return versionName; }
    std::string DataFolder() const override { return dataFolder; }
    void KeepScreenOn(bool on) override { screenKeptOn = on; }
    bool IsEditor() const override { return editor; }

    std::vector<std::string> openedUrls;
    bool quit = false;
    bool screenKeptOn = false;
    bool editor = false;
    std::string appIdentifier = "com.example.mahjong";
    std::string versionName = "1.0";
    std::string dataFolder = "/tmp";
};

// Records the overlay's labels and boxes of one frame.
class HeadlessGui : public Gui {
  public:
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    void DrawLabel(Rect rect, const std::string& text, int fontSize, TextAlign,
                   Color color) override {
        labels.push_back({rect, text, fontSize, color});
    }
    void DrawBox(Rect rect, Color color) override { boxes.push_back({rect, color}); }
    struct DrawnBox {
        Rect rect;
        Color color;
    };
    std::vector<DrawnBox> boxes;
    struct DrawnLabel {
        Rect rect;
        std::string text;
        int fontSize;
        Color color;
    };
    int width = 1280;
    int height = 720;
    std::vector<DrawnLabel> labels;
};

}  // namespace mj
