#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// The downloaded pictures of the SDL backend: decoded one at a time on a worker thread of
// their own and handed back to the main thread as textures when polled. Where no thread can
// be had, a poll decodes in the frame instead. Counts what the pictures cost.
class DownloadedPictures {
  public:
    // Makes the texture of decoded pixels, or a placeholder (empty raster), on the main thread.
    using MakeTexture = std::function<TexturePtr(const std::string& name, Raster pixels)>;

    DownloadedPictures(MakeTexture make, PictureLimits limits = {});
    ~DownloadedPictures();
    DownloadedPictures(const DownloadedPictures&) = delete;
    DownloadedPictures& operator=(const DownloadedPictures&) = delete;

    std::unique_ptr<PictureDecode> Decode(std::string bytes, const std::string& name,
                                          PictureFit fit);
    const DownloadedPictureStats& Stats() const { return _stats; }

    struct Job;

  private:
    friend class DownloadedPictureDecode;
    void Run();
    void Work(Job& job) const;
    // Main thread: counts a finished job and makes its texture.
    TexturePtr Finish(Job& job, const std::string& name);
    bool StartWorker();

    MakeTexture _make;
    const PictureLimits _limits;
    DownloadedPictureStats _stats;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _queue;
    bool _stopping = false;
    bool _workerTried = false;
    bool _haveWorker = false;
    std::thread _worker;
};

}  // namespace mj
