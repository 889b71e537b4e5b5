/*
 * Turns Ogg Vorbis bytes held in memory into the mixer's stereo 16-bit samples, either a piece at
 * a time (VorbisStream) or whole (DecodeWhole, which drives a stream to its end). Open picks one
 * of three paths for the stream's life: UpsampleFilter, SDL's converter, or straight decoding when
 * the format already matches. Read follows that path, pulling decoded frames through ReadNative or
 * ReadNativeFloat, and asks GoRound what to do when they run dry. The paths share State and the
 * _damaged flag, which once set stays set and ends all further decoding.
 */
#include "platform/sdl/VorbisDecoder.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace mj {

namespace {

// Passed to ov_read so that samples come out in the machine's own byte order, which AUDIO_S16SYS
// and int16_t both expect.
constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
// Four bytes, for the mixer's format only: a native mono frame takes two, so ReadNative works out
// its own size.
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

// Four floats at once, as the compiler's vector extension (SIMD where the target has it).
typedef float Float4 __attribute__((vector_size(16)));

// Copying puts no alignment demand on the source. Take needs that, since its window starts at any
// stereo frame, often 8 bytes off a 16-byte boundary.
Float4 Load4(const float* from) {
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// Scaled +-1 floats into 16-bit samples, rounded to the nearest and held within range.
void ToSamples(const float* from, int16_t* to, int count) {
    // Shared by both loops: the scalar one finishes what the eight-wide one leaves, or does
    // everything where SSE2 is absent.
    int i = 0;
#if defined(__SSE2__)
    // Four at a time: clamped first (a NaN becomes the top), so the conversion cannot overflow.
    const __m128 scale = _mm_set1_ps(32768.0f), low = _mm_set1_ps(-32768.0f),
                 high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(from + i), scale);
        __m128 b = _mm_mul_ps(_mm_loadu_ps(from + i + 4), scale);
        // The operand order matters: _mm_min_ps gives its second operand when either is a NaN, so
        // `high` must come second. Swapped, the NaN would pass through to the conversion.
        a = _mm_max_ps(_mm_min_ps(a, high), low);
        b = _mm_max_ps(_mm_min_ps(b, high), low);
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), packed);
    }
#endif
    for (; i < count; ++i) {
        // An offset makes it positive, so truncation floors.
        float scaled = std::clamp(from[i] * 32768.0f, -32768.0f, 32767.0f);
        // Adding 32768.5 is the offset plus a half for rounding: -1.7 becomes 32766.8, truncates
        // to 32766 and ends as -2. The clamp keeps the sum between 0.5 and 65535.5, so the result
        // spans exactly -32768 to 32767.
        to[i] = static_cast<int16_t>(static_cast<int>(scaled + 32768.5f) - 32768);
    }
}

// The modified Bessel function I0, for the Kaiser window.
double BesselI0(double x) {
    // Sums the power series, each term made from the last by a factor of (x / 2k) squared. For the
    // arguments used here, at most kBeta = 6, the terms are vanishingly small long before k
    // reaches 40.
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

// Reduces the two rates by their greatest common divisor. 14700 to 22050 shares 7350, giving up =
// 3 and down = 2; 16000 to 22050 shares only 50, so up would be 441 and it is refused. Equal or
// falling rates are refused too, and `up` and `down` are then left untouched.
bool UpsampleFilter::Fits(long from, long to, int& up, int& down) {
    if (from <= 0 || to <= from) return false;
    long common = std::gcd(from, to);
    if (to / common > kMaxUp) return false;
    up = static_cast<int>(to / common);
    down = static_cast<int>(from / common);
    return true;
}

UpsampleFilter::UpsampleFilter(int channels, int up, int down)
    : _channels(std::clamp(channels, 1, 2)), _up(up), _down(down) {
    // A sinc cut at the input's Nyquist frequency under a Kaiser window (some 60 dB down past
    // the band), sampled at each phase's offset and scaled to pass a steady level unchanged.
    constexpr double kBeta = 6.0;
    constexpr double kPi = 3.14159265358979323846;
    _coefficients.resize(static_cast<size_t>(_up) * kTaps * 2);
    // Phase p serves outputs lying p / _up of a frame after the held frame _at. Tap k weighs frame
    // _at - kBack + k, so t runs from just under 8 down to -8, where the window closes. In phase 0
    // each t is a whole number and the sinc vanishes except at k = 7, which is why Take can copy
    // that sample.
    for (int p = 0; p < _up; ++p) {
        double c[kTaps], sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            double t = static_cast<double>(p) / _up + kBack - k;  // input frames from the tap
            double sinc = t == 0 ? 1 : std::sin(kPi * t) / (kPi * t);
            double edge = t / (kTaps / 2.0);
            double window =
                BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - edge * edge))) / BesselI0(kBeta);
            c[k] = sinc * window;
            sum += c[k];
        }
        float* to = &_coefficients[static_cast<size_t>(p) * kTaps * 2];
        // Dividing by the phase's own sum makes its taps add up to 1. Without it the phases would
        // differ slightly in gain and a steady level would ripple.
        for (int k = 0; k < kTaps; ++k) to[2 * k] = to[2 * k + 1] = static_cast<float>(c[k] / sum);
    }
    _held.assign(static_cast<size_t>(kHold) * 2, 0.0f);
    _mixed.resize(256 * 2);
    Reset();
}

// The kBack = 7 silent frames let the first output, at held frame 7, reach back to index 0 without
// a special case in Take.
void UpsampleFilter::Reset() {
    std::fill(_held.begin(), _held.end(), 0.0f);
    _count = kBack;  // silence before the start
    _at = kBack;
    _phase = 0;
}

// Keeps the kBack frames before _at, which the next output still weighs. With _at = 1000 and
// _count = 1500, 993 frames go, leaving _count = 507 and _at = 7. The ranges may overlap, hence
// memmove.
void UpsampleFilter::Compact() {
    int drop = _at - kBack;
    if (drop <= 0) return;
    std::memmove(_held.data(), _held.data() + 2 * drop,
                 static_cast<size_t>(_count - drop) * 2 * sizeof(float));
    _count -= drop;
    _at -= drop;
}

// Counts the space as it would be after Compact, without moving anything: 2041 frames just after
// Reset. Put and Finish compact only when the tail of the buffer is too short.
int UpsampleFilter::Room() const {
    return kHold - (_count - std::max(0, _at - kBack));
}

// Frames beyond Room() are dropped, so callers ask for no more than that. The arrays are copied at
// once and may be reused after the call.
void UpsampleFilter::Put(const float* const* in, int frames) {
    frames = std::clamp(frames, 0, Room());
    if (frames == 0) return;
    if (_count + frames > kHold) Compact();
    // Taken after Compact, which lowers _count.
    float* to = _held.data() + 2 * _count;
    const float* left = in[0];
    // For mono this is in[0] again, so both sides get the same samples and Take needs no mono
    // case.
    const float* right = in[_channels - 1];
    for (int i = 0; i < frames; ++i) {
        to[2 * i] = left[i];
        to[2 * i + 1] = right[i];
    }
    _count += frames;
}

// Call it once, after Take has drained the filter: that leaves at most 15 frames to keep, so
// Compact surely makes room for the 8 silent ones. A second call would add more silence to the
// output.
void UpsampleFilter::Finish() {
    // An output needs kTaps / 2 frames after its point: silence stands in for them.
    constexpr int kAhead = kTaps / 2;
    if (_count + kAhead > kHold) Compact();
    std::fill(_held.begin() + 2 * _count, _held.begin() + 2 * (_count + kAhead), 0.0f);
    _count += kAhead;
}

// Produces outputs while the kTaps / 2 frames after the current point are held, and returns fewer
// than asked when input runs short. The position is written back at the end, so the next call
// continues in mid-phase.
int UpsampleFilter::Take(int16_t* out, int frames) {
    static_assert(kTaps % 2 == 0);
    int done = 0;
    const float* held = _held.data();
    int at = _at, phase = _phase;
    while (done < frames && at + kTaps / 2 < _count) {
        // A run of outputs as floats, then all of them into samples at once.
        int run = std::min(frames - done, static_cast<int>(_mixed.size() / 2));
        float* mixed = _mixed.data();
        int n = 0;
        for (; n < run && at + kTaps / 2 < _count; ++n) {
            if (phase == 0) {
                mixed[2 * n] = held[2 * at];
                mixed[2 * n + 1] = held[2 * at + 1];
            } else {
                // Two frames (four samples) a step: left and right are summed apart.
                const float* x = held + 2 * (at - kBack);
                const float* c = &_coefficients[static_cast<size_t>(phase) * kTaps * 2];
                Float4 sum = Load4(c) * Load4(x);
                // The other seven of eight vectors; kTaps must be even for the 32 coefficients to
                // split into whole frame pairs.
                for (int k = 4; k < kTaps * 2; k += 4) sum += Load4(c + k) * Load4(x + k);
                // The lanes hold left, right, left, right. Adding the vector with its halves
                // swapped puts the full left and right sums in the first two lanes, the only ones
                // copied out.
                Float4 halves = sum + Float4{sum[2], sum[3], sum[0], sum[1]};
                std::memcpy(mixed + 2 * n, &halves, 2 * sizeof(float));
            }
            // Each output moves _down / _up of a frame. At 3/2 the phases run 0, 2, 1 and back to
            // 0, having used two input frames for three outputs.
            phase += _down;
            while (phase >= _up) {
                phase -= _up;
                ++at;
            }
        }
        ToSamples(mixed, out, 2 * n);
        out += 2 * n;
        done += n;
    }
    _at = at;
    _phase = phase;
    return done;
}

bool ReadSoundFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = SDL_GetError();
        return false;
    }
    Sint64 size = SDL_RWsize(file);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory. An
    // empty file passes and yields empty `bytes`.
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

// Lives on the heap behind VorbisStream because the decoder keeps its address as the data source
// for the callbacks below; it must not move or be copied once opened.
struct VorbisStream::State {
    std::string bytes;
    size_t at = 0;  // the decoder's read position in `bytes`
    OggVorbis_File file{};
    bool opened = false;
    int channels = 0;
    long rate = 0;
    // The part of a chained file last accepted by NextLinkFits.
    int link = 0;
    double seconds = -1;
    // Brings a file at a small fraction of the mixer's rate up to it.
    std::unique_ptr<UpsampleFilter> filter;
    // Converts a file of any other rate or channel count into the mixer's format.
    SDL_AudioStream* convert = nullptr;
    // Set once the end has been passed on to the filter or the converter. From then on only their
    // remaining output is handed out, until Rewind clears it.
    bool flushed = false;
    // Frames the decoder gave since the start or since the stream last went round.
    int64_t sinceStart = 0;
    int16_t scratch[4096];

    ~State() {
        // Only a successful open leaves something for ov_clear to free. It runs here, while
        // `bytes` still exists, as members are destroyed after this body.
        if (opened) ov_clear(&file);
        if (convert) SDL_FreeAudioStream(convert);
    }

    // Keeps fread's contract: only whole items are copied and their number is returned, 0 at the
    // end of the bytes.
    static size_t ReadBytes(void* out, size_t size, size_t count, void* source) {
        auto* s = static_cast<State*>(source);
        if (size == 0) return 0;
        size_t n = std::min(size * count, s->bytes.size() - s->at) / size * size;
        std::memcpy(out, s->bytes.data() + s->at, n);
        s->at += n;
        return n / size;
    }
    // Like fseek, it accepts the position just past the last byte, which is how the decoder finds
    // the length. A target outside the bytes gives -1 and leaves the position alone.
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
    // No close callback: the bytes belong to State and go with it.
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
    // A negative total is an error code, so `seconds` then stays at -1.
    if (total >= 0) s.seconds = static_cast<double>(total) / static_cast<double>(s.rate);
    int up = 0, down = 0;
    // Stereo or mono at 14700 Hz takes the filter; 44100 Hz, 16000 Hz or mono at 22050 Hz takes
    // the converter. Stereo at 22050 Hz sets up neither, and Read decodes straight into the
    // caller's buffer.
    if (UpsampleFilter::Fits(s.rate, kMixRate, up, down)) {
        s.filter = std::make_unique<UpsampleFilter>(s.channels, up, down);
    } else if (s.channels != kMixChannels || s.rate != kMixRate) {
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

bool VorbisStream::NextLinkFits(int link) {
    State& s = *_state;
    if (link == s.link) return true;
    // A chained file whose next part has another format is not played on.
    const vorbis_info* info = ov_info(&s.file, link);
    if (!info || info->channels != s.channels || info->rate != s.rate) {
        _damaged = true;
        return false;
    }
    s.link = link;
    return true;
}

int VorbisStream::ReadNative(int16_t* out, int frames) {
    State& s = *_state;
    if (_damaged || frames <= 0) return 0;
    const int frameBytes = s.channels * static_cast<int>(sizeof(int16_t));
    int link = s.link;
    // Asks for signed 16-bit words. ov_read often gives fewer frames than requested, so callers
    // loop and take only 0 for the end.
    long got = ov_read(&s.file, reinterpret_cast<char*>(out), frames * frameBytes, kBigEndian, 2, 1,
                       &link);
    // A hole (lost or garbled pages) counts as damage too: what follows it is not trusted.
    if (got < 0) {
        _damaged = true;
        return 0;
    }
    // The frames just decoded already belong to the new part, so they are discarded when its
    // format differs.
    if (got > 0 && !NextLinkFits(link)) return 0;
    s.sinceStart += got / frameBytes;
    return static_cast<int>(got / frameBytes);
}

int VorbisStream::ReadNativeFloat(float**& pcm, int frames) {
    State& s = *_state;
    if (_damaged || frames <= 0) return 0;
    int link = s.link;
    // Unlike ov_read this counts frames, not bytes, and sets `pcm` to the decoder's own arrays,
    // which ReadFiltered copies into the filter before decoding again.
    long got = ov_read_float(&s.file, &pcm, frames, &link);
    if (got < 0) {
        _damaged = true;
        return 0;
    }
    if (got > 0 && !NextLinkFits(link)) return 0;
    s.sinceStart += got;
    return static_cast<int>(got);
}

bool VorbisStream::GoRound() {
    State& s = *_state;
    // A stream that gave nothing since it last went round would go round for ever.
    if (!_looping || _damaged || s.sinceStart == 0) return false;
    // Only the decoder goes back. The filter and converter keep what they hold, so the end of the
    // sound runs into its start; Rewind, by contrast, empties them.
    if (ov_pcm_seek(&s.file, 0) != 0) {
        _damaged = true;
        return false;
    }
    s.sinceStart = 0;
    _position = 0;
    return true;
}

int VorbisStream::ReadFiltered(int16_t* out, int frames) {
    State& s = *_state;
    int done = 0;
    while (done < frames) {
        // Taking before feeding drains the filter, so Room() below is well above zero. A request
        // for 0 frames would look like the end of the file.
        int got = s.filter->Take(out + done * kMixChannels, frames - done);
        done += got;
        _position += got;
        // After Finish, one more pass collects the tail. If the caller's buffer fills first, the
        // rest waits in the filter for the next Read.
        if (done == frames || s.flushed) break;
        float** pcm = nullptr;
        if (int read = ReadNativeFloat(pcm, s.filter->Room()); read > 0) {
            s.filter->Put(pcm, read);
        } else if (!GoRound()) {
            // The end (or damage): what the filter holds comes out, then no more.
            s.filter->Finish();
            s.flushed = true;
        }
    }
    return done;
}

int VorbisStream::ReadConverted(int16_t* out, int frames) {
    State& s = *_state;
    int done = 0;
    while (done < frames) {
        // Converted output is handed out before the `flushed` test, so the tail freed by the flush
        // still comes out, over several calls if need be.
        int ready = SDL_AudioStreamAvailable(s.convert) / kFrameBytes;
        if (ready > 0) {
            int take = std::min(ready, frames - done);
            int got = SDL_AudioStreamGet(s.convert, out + done * kMixChannels, take * kFrameBytes);
            if (got <= 0) break;
            done += got / kFrameBytes;
            _position += got / kFrameBytes;
            continue;
        }
        if (s.flushed) break;
        // Scratch holds 4096 samples: 2048 stereo frames or 4096 mono ones.
        int got = ReadNative(s.scratch, static_cast<int>(std::size(s.scratch)) / s.channels);
        if (got > 0) {
            if (SDL_AudioStreamPut(s.convert, s.scratch,
                                   got * s.channels * static_cast<int>(sizeof(int16_t))) != 0)
                _damaged = true;
        } else if (!GoRound()) {
            // The converter may hold back its last input while waiting for more; the flush makes
            // it give that up.
            SDL_AudioStreamFlush(s.convert);
            s.flushed = true;
        }
    }
    return done;
}

int VorbisStream::Read(int16_t* out, int frames) {
    State& s = *_state;
    if (s.filter) return ReadFiltered(out, frames);
    if (s.convert) return ReadConverted(out, frames);
    int done = 0;
    while (done < frames) {
        // Writes native frames directly to `out`, which is right only because this path has the
        // mixer's rate and channel count.
        int got = ReadNative(out + done * kMixChannels, frames - done);
        if (got > 0) {
            done += got;
            _position += got;
        } else if (!GoRound()) {
            break;
        }
    }
    return done;
}

bool VorbisStream::Rewind() {
    State& s = *_state;
    _position = 0;
    if (_damaged) return false;
    // Leftovers from the old position would otherwise sound before the first sample.
    if (s.filter) s.filter->Reset();
    if (s.convert) SDL_AudioStreamClear(s.convert);
    s.flushed = false;
    if (ov_pcm_seek(&s.file, 0) != 0) {
        _damaged = true;
        return false;
    }
    s.sinceStart = 0;
    return true;
}

double VorbisStream::Seconds() const {
    return _state->seconds;
}

std::shared_ptr<const PcmClip> DecodeWhole(const std::string& bytes, std::string& error,
                                           const SoundLimits& limits) {
    // Open takes its bytes by value, so the stream works on a copy and the caller's stay as they
    // are.
    std::unique_ptr<VorbisStream> stream = VorbisStream::Open(bytes, error, limits);
    if (!stream) return nullptr;
    auto tooLong = [&] {
        error = "it lasts longer than the " +
                std::to_string(static_cast<int>(limits.maxEffectSeconds)) +
                " s a sound decoded whole may";
        return nullptr;
    };
    // An unknown length is negative and passes; the frame count in the loop then sets the limit.
    // This test also bounds the reserve below.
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
        // The stream is not looping, so this is reached at the end or at damage; the two are told
        // apart after the loop.
        if (got <= 0) break;
        clip->samples.insert(clip->samples.end(), chunk, chunk + got * kMixChannels);
        // With the default 30 s the bound is 683550 frames, one second of slack included. It is
        // tested after each chunk, so at most 2048 frames go past it.
        if (clip->Frames() > maxFrames) return tooLong();
    }
    // Tested before emptiness, so that damage at the very start is reported as such. A partly
    // decoded clip is thrown away, not returned short.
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
