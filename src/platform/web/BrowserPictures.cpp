#include "platform/web/BrowserPictures.h"

#include <emscripten.h>

#include <algorithm>

namespace mj {

namespace {

// The browser's decodes, by number. Each one's bytes are copied out of the game's memory and
// handed to a worker of the page, where the browser decodes them, shrinks them to the kept
// size, draws them and reads their pixels back; the page's main thread only passes the
// bytes on and copies the small result into the game's memory when it is polled. (The
// browser's own createImageBitmap, called on the main thread, does part of its work
// there: measured, tens of milliseconds for a large picture.)
// clang-format off
// Makes the page's picture worker the first time; false where the page can have none.
EM_JS(int, mj_picture_decoder_ready, (), {
    if (typeof createImageBitmap !== "function" || typeof OffscreenCanvas !== "function" ||
        typeof Worker !== "function" || typeof Blob !== "function" || typeof URL !== "function")
        return 0;
    var decodes = globalThis.mahjongPictureDecodes;
    if (!decodes) {
        // One picture at a time on the worker, as on the desktop's thread: the browser's
        // decode memory is bounded by the largest picture, not by how many are asked for.
        decodes = globalThis.mahjongPictureDecodes =
            {next: 1, jobs: {}, worker: null, waiting: [], busy: false};
        decodes.pump = function() {
            while (!decodes.busy && decodes.waiting.length) {
                var next = decodes.waiting.shift();
                if (!decodes.jobs[next.id]) continue;  // dropped before it was sent
                decodes.busy = true;
                decodes.worker.postMessage(next, [next.bytes]);
            }
        };
        var source = "onmessage = function(m) {" +
            "  var d = m.data;" +
            "  var fail = function(e) {" +
            "    postMessage({id: d.id, error: String((e && e.message) || e || 'no picture')});" +
            "  };" +
            "  try {" +
            "    createImageBitmap(new Blob([d.bytes]), {resizeWidth: d.width," +
            "        resizeHeight: d.height, resizeQuality: 'high', premultiplyAlpha: 'none'," +
            "        colorSpaceConversion: 'none', imageOrientation: 'none'})" +
            "      .then(function(bitmap) {" +
            "        var canvas = new OffscreenCanvas(d.width, d.height);" +
            "        var context = canvas.getContext('2d', {willReadFrequently: true});" +
            "        if (!context) throw new Error('no canvas to read the picture from');" +
            "        context.drawImage(bitmap, 0, 0, d.width, d.height);" +
            "        bitmap.close();" +
            "        var pixels = context.getImageData(0, 0, d.width, d.height).data;" +
            "        postMessage({id: d.id, pixels: pixels}, [pixels.buffer]);" +
            "      }).catch(fail);" +
            "  } catch (e) { fail(e); }" +
            "};";
        try {
            var address = URL.createObjectURL(new Blob([source], {type: "text/javascript"}));
            decodes.worker = new Worker(address);
            URL.revokeObjectURL(address);
            decodes.worker.onmessage = function(m) {
                decodes.busy = false;
                var job = decodes.jobs[m.data.id];
                if (job && m.data.pixels) {
                    job.pixels = m.data.pixels;
                    job.state = 1;
                } else if (job) {
                    job.error = m.data.error;
                    job.state = 2;
                }
                decodes.pump();
            };
            decodes.worker.onerror = function(e) {
                decodes.busy = false;
                decodes.waiting = [];
                for (var id in decodes.jobs) {
                    if (decodes.jobs[id].state === 0) {
                        decodes.jobs[id].state = 2;
                        decodes.jobs[id].error = "the page's picture worker failed: " + e.message;
                    }
                }
            };
        } catch (e) {
            decodes.worker = null;
        }
    }
    return decodes.worker ? 1 : 0;
});

// Starts a decode on the page's picture worker (made by mj_picture_decoder_ready).
EM_JS(int, mj_picture_decode_start, (const unsigned char* bytes, int size, int width, int height), {
    var decodes = globalThis.mahjongPictureDecodes;
    var id = decodes.next++;
    decodes.jobs[id] = {state: 0, pixels: null, error: ""};
    var copy = HEAPU8.slice(bytes, bytes + size);
    decodes.waiting.push({id: id, bytes: copy.buffer, width: width, height: height});
    decodes.pump();
    return id;
});

// 0 while the browser works, 1 with pixels, 2 when it could not decode them.
EM_JS(int, mj_picture_decode_state, (int id), {
    var decodes = globalThis.mahjongPictureDecodes;
    var job = decodes && decodes.jobs[id];
    return job ? job.state : 2;
});

// Copies the pixels into `into` (size bytes); false when they are not of that size.
EM_JS(int, mj_picture_decode_take, (int id, unsigned char* into, int size), {
    var job = globalThis.mahjongPictureDecodes.jobs[id];
    if (!job || !job.pixels || job.pixels.length !== size) return 0;
    HEAPU8.set(job.pixels, into);
    return 1;
});

// Copies why the decode failed into `into` as UTF-8, at most size bytes; returns its length.
EM_JS(int, mj_picture_decode_error, (int id, char* into, int size), {
    var job = globalThis.mahjongPictureDecodes.jobs[id];
    var text = new TextEncoder().encode(job ? job.error : "").subarray(0, size);
    HEAPU8.set(text, into);
    return text.length;
});

EM_JS(void, mj_picture_decode_drop, (int id), {
    if (globalThis.mahjongPictureDecodes) delete globalThis.mahjongPictureDecodes.jobs[id];
});
// clang-format on

std::string DecodeError(int id) {
    std::string text(400, '\0');
    text.resize(static_cast<size_t>(mj_picture_decode_error(id, text.data(), 400)));
    return text.empty() ? std::string("the browser could not decode it") : text;
}

}  // namespace

// A picture the browser is decoding, or one refused before it was started.
class BrowserPictureDecode : public PictureDecode {
  public:
    // Refused by the check: done at once.
    BrowserPictureDecode(BrowserPictures& owner, const std::string& name, std::string error)
        : _owner(owner), _name(name), _error(std::move(error)) {}
    BrowserPictureDecode(BrowserPictures& owner, const std::string& name, const PictureFacts& facts,
                         PictureSize kept, const std::string& bytes)
        : _owner(owner), _name(name), _facts(facts), _kept(kept) {
        _id = mj_picture_decode_start(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()), kept.width, kept.height);
    }
    ~BrowserPictureDecode() override {
        if (_id) mj_picture_decode_drop(_id);
    }
    BrowserPictureDecode(const BrowserPictureDecode&) = delete;
    BrowserPictureDecode& operator=(const BrowserPictureDecode&) = delete;

    bool Poll() override {
        if (_picture) return true;
        if (_id) {
            const int state = mj_picture_decode_state(_id);
            if (state == 0) return false;
            if (state == 1)
                TakePixels();
            else
                _error =
                    std::string(PictureFormatName(_facts.format)) + " decoder: " + DecodeError(_id);
            mj_picture_decode_drop(_id);
            _id = 0;
        }
        _picture = _owner.Finish(_name, std::move(_pixels),
                                 static_cast<uint64_t>(_facts.width) * _facts.height);
        return true;
    }
    const TexturePtr& Picture() const override { return _picture; }
    const std::string& Error() const override { return _error; }

  private:
    void TakePixels() {
        Raster pixels(_kept.width, _kept.height);
        if (!mj_picture_decode_take(_id, pixels.rgba.data(),
                                    static_cast<int>(pixels.rgba.size()))) {
            _error = std::string(PictureFormatName(_facts.format)) +
                     " decoder made no picture of the " + std::to_string(_kept.width) + "x" +
                     std::to_string(_kept.height) + " asked";
            return;
        }
        _pixels = std::move(pixels);
    }

    BrowserPictures& _owner;
    std::string _name;
    PictureFacts _facts;
    PictureSize _kept;
    int _id = 0;
    Raster _pixels;
    TexturePtr _picture;
    std::string _error;
};

BrowserPictures::BrowserPictures(MakeTexture make, PictureLimits limits)
    : _make(make), _limits(limits), _inFrame(std::move(make), limits) {}

std::unique_ptr<PictureDecode> BrowserPictures::Decode(std::string bytes, const std::string& name,
                                                       PictureFit fit) {
    if (!mj_picture_decoder_ready()) return _inFrame.Decode(std::move(bytes), name, fit);
    const PictureFacts facts = CheckPicture(bytes, _limits);
    if (!facts.ok) return std::make_unique<BrowserPictureDecode>(*this, name, facts.error);
    const PictureSize kept = FitWithin(facts.width, facts.height, fit.maxWidth, fit.maxHeight);
    return std::make_unique<BrowserPictureDecode>(*this, name, facts, kept, bytes);
}

DownloadedPictureStats BrowserPictures::Stats() const {
    DownloadedPictureStats all = _inFrame.Stats();
    all.decoded += _stats.decoded;
    all.refused += _stats.refused;
    all.decodedPixels += _stats.decodedPixels;
    all.largestDecodePixels = std::max(all.largestDecodePixels, _stats.largestDecodePixels);
    all.keptPixels += _stats.keptPixels;
    return all;
}

// Counts a finished decode and makes its texture (a placeholder for no pixels).
TexturePtr BrowserPictures::Finish(const std::string& name, Raster pixels, uint64_t decodedPixels) {
    if (pixels.width <= 0) {
        ++_stats.refused;
        return _make(name, Raster());
    }
    ++_stats.decoded;
    _stats.decodedPixels += decodedPixels;
    _stats.largestDecodePixels = std::max(_stats.largestDecodePixels, decodedPixels);
    _stats.keptPixels += static_cast<uint64_t>(pixels.width) * pixels.height;
    return _make(name, std::move(pixels));
}

}  // namespace mj
