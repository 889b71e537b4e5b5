#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/PictureCheck.h"
#include "platform/Texture.h"
#include "platform/sdl/Raster.h"

namespace mj {

// Decodes bytes from outside into pixels: checked first (CheckPicture), then decoded only by
// the decoder of the format they were taken as, never by one that guesses the format, and
// shrunk to `fit` (proportions kept). False with the reason when they give no picture.
// `decodedPixels` is what the decoder made before any shrinking.
bool DecodeDownloadedPicture(const std::string& bytes, Raster& out, std::string& error,
                             PictureFit fit = {}, const PictureLimits& limits = {},
                             uint64_t* decodedPixels = nullptr);

// Where the SDL backend's downloaded pictures are decoded: on a thread of the game's
// (DownloadedPictures), or by the browser's own decoder (the web build's BrowserPictures).
class DownloadedPictureDecoder {
  public:
    // Makes the texture of decoded pixels, or a placeholder (empty raster), on the main thread.
    using MakeTexture = std::function<TexturePtr(const std::string& name, Raster pixels)>;

    virtual ~DownloadedPictureDecoder() = default;
    // Checks the bytes and starts their decode; the picture, shrunk to `fit`, comes through
    // the decode's Poll() in a later frame.
    virtual std::unique_ptr<PictureDecode> Decode(std::string bytes, const std::string& name,
                                                  PictureFit fit) = 0;
    virtual DownloadedPictureStats Stats() const = 0;
};

// Makes a decoder of downloaded pictures that hands them over through `make`.
using MakePictureDecoder = std::function<std::unique_ptr<DownloadedPictureDecoder>(
    DownloadedPictureDecoder::MakeTexture make)>;

// The downloaded pictures of the SDL backend: decoded one at a time on a worker thread of
// their own and handed back to the main thread as textures when polled. Where no thread can
// be had, a poll decodes in the frame instead. Counts what the pictures cost. Going away
// never waits for a decode: one that is running is left to finish on its thread, which then
// ends by itself, so a quit takes no longer than a frame whatever is being decoded.
class DownloadedPictures : public DownloadedPictureDecoder {
  public:
    DownloadedPictures(MakeTexture make, PictureLimits limits = {});
    ~DownloadedPictures() override;
    DownloadedPictures(const DownloadedPictures&) = delete;
    DownloadedPictures& operator=(const DownloadedPictures&) = delete;

    std::unique_ptr<PictureDecode> Decode(std::string bytes, const std::string& name,
                                          PictureFit fit) override;
    DownloadedPictureStats Stats() const override { return _stats; }

    // Decodes running on worker threads now, of every instance (those left running too).
    static int DecodesRunning();

    struct Job;
    struct Queue;

  private:
    friend class DownloadedPictureDecode;
    // Main thread: counts a finished job and makes its texture.
    TexturePtr Finish(Job& job, const std::string& name);
    bool StartWorker();

    MakeTexture _make;
    const PictureLimits _limits;
    DownloadedPictureStats _stats;
    // Shared with the worker thread, which may outlive this object.
    std::shared_ptr<Queue> _queue;
    bool _workerTried = false;
    bool _haveWorker = false;
};

}  // namespace mj
