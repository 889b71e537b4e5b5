#include "platform/sdl/VorbisDecoder.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace mj {

namespace {

constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
constexpr int kFrameBytes = kMixChannels * static_cast<int>(sizeof(int16_t));

std::string OpenError(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis file";
        case OV_EBADHEADER:
            return "its headers are damaged";
        case OV_EVERSION:
            return "an unknown Vorbis version";
        case OV_EREAD:
            return "it cannot be read";
        default:
            return "it cannot be decoded (error " + std::to_string(code) + ")";
    }
}

}  // namespace

bool ReadSoundFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = SDL_GetError();
        return false;
    }
    Sint64 size = SDL_RWsize(file);
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) {
        error = size < 0 ? "its size is unknown"
                         : "it holds " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(maxBytes) + " a sound may";
        SDL_RWclose(file);
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    size_t read = size > 0 ? SDL_RWread(file, bytes.data(), 1, bytes.size()) : 0;
    SDL_RWclose(file);
    if (read != bytes.size()) {
        error = "it cannot be read whole";
        return false;
    }
    return true;
}

struct VorbisStream::State {
    std::string bytes;
    size_t at = 0;  // the decoder's read position in `bytes`
    OggVorbis_File file{};
    bool opened = false;
    int channels = 0;
    long rate = 0;
    int link = 0;
    double seconds = -1;
    // Converts a file of another rate or channel count into the mixer's format.
    SDL_AudioStream* convert = nullptr;
    bool flushed = false;
    int16_t scratch[4096];

    ~State() {
        if (opened) ov_clear(&file);
        if (convert) SDL_FreeAudioStream(convert);
    }

    static size_t ReadBytes(void* out, size_t size, size_t count, void* source) {
        auto* s = static_cast<State*>(source);
        if (size == 0) return 0;
        size_t n = std::min(size * count, s->bytes.size() - s->at) / size * size;
        std::memcpy(out, s->bytes.data() + s->at, n);
        s->at += n;
        return n / size;
    }
    static int Seek(void* source, ogg_int64_t offset, int whence) {
        auto* s = static_cast<State*>(source);
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                                : static_cast<ogg_int64_t>(s->bytes.size());
        ogg_int64_t to = base + offset;
        if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
        s->at = static_cast<size_t>(to);
        return 0;
    }
    static long Tell(void* source) { return static_cast<long>(static_cast<State*>(source)->at); }
};

VorbisStream::VorbisStream() : _state(std::make_unique<State>()) {}
VorbisStream::~VorbisStream() = default;

std::unique_ptr<VorbisStream> VorbisStream::Open(std::string bytes, std::string& error,
                                                 const SoundLimits& limits) {
    std::unique_ptr<VorbisStream> stream(new VorbisStream());
    State& s = *stream->_state;
    s.bytes = std::move(bytes);
    ov_callbacks callbacks{&State::ReadBytes, &State::Seek, nullptr, &State::Tell};
    int opened = ov_open_callbacks(&s, &s.file, nullptr, 0, callbacks);
    if (opened != 0) {
        error = OpenError(opened);
        return nullptr;
    }
    s.opened = true;
    const vorbis_info* info = ov_info(&s.file, -1);
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 192000) {
        error = "its sample format is unusable";
        return nullptr;
    }
    if (info->channels > limits.maxChannels) {
        error = "it has " + std::to_string(info->channels) + " channels; only mono and stereo " +
                "sounds play";
        return nullptr;
    }
    s.channels = info->channels;
    s.rate = info->rate;
    ogg_int64_t total = ov_pcm_total(&s.file, -1);
    if (total >= 0) s.seconds = static_cast<double>(total) / static_cast<double>(s.rate);
    if (s.channels != kMixChannels || s.rate != kMixRate) {
        s.convert =
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(s.channels),
                               static_cast<int>(s.rate), AUDIO_S16SYS, kMixChannels, kMixRate);
        if (!s.convert) {
            error = std::string("it cannot be converted: ") + SDL_GetError();
            return nullptr;
        }
    }
    return stream;
}

int VorbisStream::ReadNative(int16_t* out, int frames) {
    State& s = *_state;
    if (_damaged || frames <= 0) return 0;
    const int frameBytes = s.channels * static_cast<int>(sizeof(int16_t));
    int link = s.link;
    long got = ov_read(&s.file, reinterpret_cast<char*>(out), frames * frameBytes, kBigEndian, 2, 1,
                       &link);
    // A hole (lost or garbled pages) counts as damage too: what follows it is not trusted.
    if (got < 0) {
        _damaged = true;
        return 0;
    }
    if (got > 0 && link != s.link) {
        // A chained file whose next part has another format is not played on.
        const vorbis_info* info = ov_info(&s.file, link);
        if (!info || info->channels != s.channels || info->rate != s.rate) {
            _damaged = true;
            return 0;
        }
        s.link = link;
    }
    return static_cast<int>(got / frameBytes);
}

int VorbisStream::Read(int16_t* out, int frames) {
    State& s = *_state;
    int done = 0;
    if (!s.convert) {
        while (done < frames) {
            int got = ReadNative(out + done * kMixChannels, frames - done);
            if (got <= 0) break;
            done += got;
        }
    } else {
        while (done < frames) {
            int ready = SDL_AudioStreamAvailable(s.convert) / kFrameBytes;
            if (ready > 0) {
                int take = std::min(ready, frames - done);
                int got =
                    SDL_AudioStreamGet(s.convert, out + done * kMixChannels, take * kFrameBytes);
                if (got <= 0) break;
                done += got / kFrameBytes;
                continue;
            }
            if (s.flushed) break;
            int got = ReadNative(s.scratch, static_cast<int>(std::size(s.scratch)) / s.channels);
            if (got > 0) {
                if (SDL_AudioStreamPut(s.convert, s.scratch,
                                       got * s.channels * static_cast<int>(sizeof(int16_t))) != 0)
                    _damaged = true;
            } else {
                SDL_AudioStreamFlush(s.convert);
                s.flushed = true;
            }
        }
    }
    _position += done;
    return done;
}

bool VorbisStream::Rewind() {
    State& s = *_state;
    _position = 0;
    if (_damaged) return false;
    if (s.convert) {
        SDL_AudioStreamClear(s.convert);
        s.flushed = false;
    }
    if (ov_pcm_seek(&s.file, 0) != 0) {
        _damaged = true;
        return false;
    }
    return true;
}

double VorbisStream::Seconds() const {
    return _state->seconds;
}

std::shared_ptr<const PcmClip> DecodeWhole(const std::string& bytes, std::string& error,
                                           const SoundLimits& limits) {
    std::unique_ptr<VorbisStream> stream = VorbisStream::Open(bytes, error, limits);
    if (!stream) return nullptr;
    auto tooLong = [&] {
        error = "it lasts longer than the " +
                std::to_string(static_cast<int>(limits.maxEffectSeconds)) +
                " s a sound decoded whole may";
        return nullptr;
    };
    if (stream->Seconds() > limits.maxEffectSeconds) return tooLong();
    // The file's own length may lie: decoding stops at the limit all the same.
    const size_t maxFrames = static_cast<size_t>(limits.maxEffectSeconds * kMixRate) + kMixRate;
    auto clip = std::make_shared<PcmClip>();
    if (stream->Seconds() > 0)
        clip->samples.reserve(static_cast<size_t>(stream->Seconds() * kMixRate + 64) *
                              kMixChannels);
    int16_t chunk[2048 * kMixChannels];
    for (;;) {
        int got = stream->Read(chunk, 2048);
        if (got <= 0) break;
        clip->samples.insert(clip->samples.end(), chunk, chunk + got * kMixChannels);
        if (clip->Frames() > maxFrames) return tooLong();
    }
    if (stream->Damaged()) {
        error = "its audio data are damaged";
        return nullptr;
    }
    if (clip->samples.empty()) {
        error = "it holds no sound";
        return nullptr;
    }
    clip->samples.shrink_to_fit();
    return clip;
}

}  // namespace mj
