#include "platform/sdl/DownloadedPictures.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef MAHJONG_SDL_IMAGE_ON_DEMAND
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/sdl/PngCodec.h"
#include "platform/sdl/SurfacePixels.h"

namespace mj {

namespace {

// SDL_image decodes the JPEG and GIF pictures. On the desktop it is loaded with the first of
// them, not at start: it brings the TIFF, WebP and JPEG libraries along, which a start that
// shows no downloaded picture has no use for. The browser build links it.
struct JpegGifDecoders {
    SDL_Surface* (*loadJpg)(SDL_RWops*) = nullptr;
    SDL_Surface* (*loadGif)(SDL_RWops*) = nullptr;
    std::string error;  // why they are missing; empty when both are there
};

JpegGifDecoders LoadJpegGifDecoders() {
    JpegGifDecoders d;
#ifdef MAHJONG_SDL_IMAGE_ON_DEMAND
    // Kept loaded for the rest of the process.
    void* library = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Read once into a variable: dlerror clears its message, so a second call would give null.
        const char* why = dlerror();
        d.error = std::string("SDL_image could not be loaded: ") + (why ? why : "not found");
        return d;
    }
    d.loadJpg = reinterpret_cast<SDL_Surface* (*)(SDL_RWops*)>(dlsym(library, "IMG_LoadJPG_RW"));
    d.loadGif = reinterpret_cast<SDL_Surface* (*)(SDL_RWops*)>(dlsym(library, "IMG_LoadGIF_RW"));
    if (auto init = reinterpret_cast<int (*)(int)>(dlsym(library, "IMG_Init"))) init(IMG_INIT_JPG);
    if (!d.loadJpg || !d.loadGif) d.error = "SDL_image has no JPEG or GIF decoder";
#else
    IMG_Init(IMG_INIT_JPG);
    d.loadJpg = IMG_LoadJPG_RW;
    d.loadGif = IMG_LoadGIF_RW;
#endif
    return d;
}

// Loaded by the first caller; thread-safe. Never destroyed: a decode left running at quit
// may still use it while the process ends.
const JpegGifDecoders& Decoders() {
    static const JpegGifDecoders* decoders = new JpegGifDecoders(LoadJpegGifDecoders());
    return *decoders;
}

std::atomic<int> g_decodesRunning{0};

// Only the decoder of the format the bytes were taken as: a loader that guessed the format
// again might pick another decoder (SVG, TIFF, ...).
bool DecodeAs(PictureFormat format, const std::string& bytes, Raster& out, std::string& error) {
    // PNG returns before Decoders() is reached, so a run that shows PNG pictures alone never loads
    // SDL_image.
    if (format == PictureFormat::Png) return DecodePng(bytes, out, error);
    const JpegGifDecoders& decoders = Decoders();
    if (!decoders.error.empty()) {
        error = decoders.error;
        return false;
    }
    // The stream reads straight from `bytes` without copying them, so the string must stay
    // unchanged until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* decoded =
        format == PictureFormat::Jpeg ? decoders.loadJpg(rw) : decoders.loadGif(rw);
    SDL_RWclose(rw);
    if (!decoded) {
        error = SDL_GetError();
        return false;
    }
    return SurfaceToRaster(decoded, out, error);
}

}  // namespace

bool DecodeDownloadedPicture(const std::string& bytes, Raster& out, std::string& error,
                             PictureFit fit, const PictureLimits& limits, uint64_t* decodedPixels) {
    // Zeroed first, so a picture the check refuses reports no decoding cost.
    if (decodedPixels) *decodedPixels = 0;
    const PictureFacts facts = CheckPicture(bytes, limits);
    if (!facts.ok) {
        error = facts.error;
        return false;
    }
    Raster full;
    std::string why;
    if (!DecodeAs(facts.format, bytes, full, why)) {
        error = std::string(PictureFormatName(facts.format)) + " decoder: " + why;
        return false;
    }
    // Set before the size comparison: a picture refused there has still been decoded in full, and
    // Finish counts that cost.
    if (decodedPixels) *decodedPixels = static_cast<uint64_t>(full.width) * full.height;
    // The decoder must have made what the check found; anything else is refused too.
    if (static_cast<uint32_t>(full.width) != facts.width ||
        static_cast<uint32_t>(full.height) != facts.height) {
        error = std::string(PictureFormatName(facts.format)) + " decoder made " +
                std::to_string(full.width) + "x" + std::to_string(full.height) + ", not the " +
                std::to_string(facts.width) + "x" + std::to_string(facts.height) + " checked";
        return false;
    }
    const PictureSize kept = FitWithin(facts.width, facts.height, fit.maxWidth, fit.maxHeight);
    // Already at its final size: the raster is handed over as it is, with no resampling and no
    // second buffer.
    if (kept.width == full.width && kept.height == full.height) {
        out = std::move(full);
        return true;
    }
    out = Raster(kept.width, kept.height);
    DrawScaled(out, full, {0, 0, static_cast<float>(kept.width), static_cast<float>(kept.height)},
               0);
    return true;
}

// One picture on its way from Decode to Finish, owned jointly by the handle and the queue or
// worker, so either side may let go first. The mutex guards every field but the constant `fit`.
// Once a handle has seen `done` under the lock it may read the results without it, because Work
// returns at once from a finished job.
struct DownloadedPictures::Job {
    Job(std::string b, PictureFit f) : bytes(std::move(b)), fit(f) {}
    std::string bytes;
    const PictureFit fit;
    std::mutex mutex;
    bool done = false;
    bool abandoned = false;
    bool ok = false;
    Raster pixels;
    std::string error;
    uint64_t decodedPixels = 0;
};

// The jobs waiting for the worker thread, and what it needs to decode them.
struct DownloadedPictures::Queue {
    explicit Queue(const PictureLimits& l) : limits(l) {}
    const PictureLimits limits;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    bool stopping = false;
};

namespace {

// Decodes a job's bytes unless it was dropped; on either thread.
void Work(DownloadedPictures::Job& job, const PictureLimits& limits) {
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        if (job.done) return;
        if (job.abandoned) {
            job.done = true;
            return;
        }
        bytes = std::move(job.bytes);
    }
    Raster pixels;
    std::string error;
    uint64_t decoded = 0;
    const bool ok = DecodeDownloadedPicture(bytes, pixels, error, job.fit, limits, &decoded);
    std::lock_guard<std::mutex> lock(job.mutex);
    job.ok = ok;
    job.pixels = std::move(pixels);
    job.error = std::move(error);
    job.decodedPixels = decoded;
    job.done = true;
}

// The worker thread: holds the queue itself, so it may go on after its owner has gone.
void RunWorker(std::shared_ptr<DownloadedPictures::Queue> queue) {
    while (true) {
        std::shared_ptr<DownloadedPictures::Job> job;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
            if (queue->stopping) break;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        ++g_decodesRunning;
        Work(*job, queue->limits);
        --g_decodesRunning;
    }
    // SDL keeps its error texts per thread; a thread it did not start must free them itself.
    SDL_TLSCleanup();
}

}  // namespace

// The main thread's view of one picture being decoded.
class DownloadedPictureDecode : public PictureDecode {
  public:
    DownloadedPictureDecode(DownloadedPictures& owner, std::shared_ptr<DownloadedPictures::Job> job,
                            std::string name)
        : _owner(owner), _job(std::move(job)), _name(std::move(name)) {}
    ~DownloadedPictureDecode() override {
        if (!_job) return;
        // A job still waiting is then skipped by Work. If the worker has already taken the bytes,
        // the decode runs to its end and its result goes away with the last reference to the job.
        std::lock_guard<std::mutex> lock(_job->mutex);
        _job->abandoned = true;
        _job->bytes.clear();
    }
    DownloadedPictureDecode(const DownloadedPictureDecode&) = delete;
    DownloadedPictureDecode& operator=(const DownloadedPictureDecode&) = delete;

    bool Poll() override {
        if (!_job) return true;
        if (!_owner._haveWorker) {
            Work(*_job, _owner._limits);  // no worker thread: decode in this frame
            ++_owner._stats.decodedOnMainThread;
        }
        {
            std::lock_guard<std::mutex> lock(_job->mutex);
            if (!_job->done) return false;
        }
        _error = _job->error;
        _picture = _owner.Finish(*_job, _name);
        _job.reset();
        return true;
    }
    const TexturePtr& Picture() const override { return _picture; }
    const std::string& Error() const override { return _error; }

  private:
    DownloadedPictures& _owner;
    std::shared_ptr<DownloadedPictures::Job> _job;
    std::string _name;
    TexturePtr _picture;
    std::string _error;
};

DownloadedPictures::DownloadedPictures(MakeTexture make, PictureLimits limits)
    : _make(std::move(make)), _limits(limits), _queue(std::make_shared<Queue>(limits)) {}

DownloadedPictures::~DownloadedPictures() {
    {
        std::lock_guard<std::mutex> lock(_queue->mutex);
        _queue->stopping = true;
        _queue->jobs.clear();
    }
    _queue->wake.notify_all();
}

int DownloadedPictures::DecodesRunning() {
    return g_decodesRunning.load();
}

bool DownloadedPictures::StartWorker() {
    if (_workerTried) return _haveWorker;
    _workerTried = true;
    try {
        std::thread(RunWorker, _queue).detach();
        _haveWorker = true;
    } catch (const std::system_error&) {
        _haveWorker = false;
    }
    return _haveWorker;
}

std::unique_ptr<PictureDecode> DownloadedPictures::Decode(std::string bytes,
                                                          const std::string& name, PictureFit fit) {
    auto job = std::make_shared<Job>(std::move(bytes), fit);
    if (StartWorker()) {
        {
            std::lock_guard<std::mutex> lock(_queue->mutex);
            _queue->jobs.push_back(job);
        }
        _queue->wake.notify_one();
    }
    return std::make_unique<DownloadedPictureDecode>(*this, std::move(job), name);
}

TexturePtr DownloadedPictures::Finish(Job& job, const std::string& name) {
    // Refused pictures count here too if their decoder made pixels. A 4000x3000 picture kept at
    // 400x300 adds 12,000,000 to decodedPixels but 120,000 to keptPixels.
    if (job.decodedPixels > 0) {
        _stats.decodedPixels += job.decodedPixels;
        _stats.largestDecodePixels = std::max(_stats.largestDecodePixels, job.decodedPixels);
    }
    if (!job.ok) {
        ++_stats.refused;
        return _make(name, Raster());
    }
    ++_stats.decoded;
    _stats.keptPixels += static_cast<uint64_t>(job.pixels.width) * job.pixels.height;
    return _make(name, std::move(job.pixels));
}

}  // namespace mj
