#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mj {

// The mixer's format: interleaved stereo 16-bit samples at 22.05 kHz. Effects are converted
// to it once, when decoded whole; music stored at a lower rate that is a small fraction of it
// (the game's is at two thirds) is brought up as it plays by a short filter of our own
// (UpsampleFilter), which costs far less than decoding the extra samples would.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 2;

// A sound decoded whole, in the mixer's format.
struct PcmClip {
    std::vector<int16_t> samples;  // left, right, left, right, …
    size_t Frames() const { return samples.size() / kMixChannels; }
};

// What a sound file may cost before it is refused.
struct SoundLimits {
    size_t maxFileBytes = 16u << 20;
    // An effect is decoded whole and kept: longer ones are refused.
    double maxEffectSeconds = 30;
    int maxChannels = 2;
};

// The whole file at `path`, read through SDL_RWops. False with the reason when it cannot be
// read or is larger than `maxBytes`.
bool ReadSoundFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error);

// Decodes a whole Ogg Vorbis file into the mixer's format. Null with the reason when the
// bytes are not Ogg Vorbis, are damaged, have more channels or last longer than `limits`
// allow.
std::shared_ptr<const PcmClip> DecodeWhole(const std::string& bytes, std::string& error,
                                           const SoundLimits& limits = {});

// Raises interleaved audio by a small ratio `up`/`down` (up > down, up at most kMaxUp): a
// windowed-sinc filter cut at the input's Nyquist frequency, in `up` phases of kTaps taps each.
// Every up-th output falls on an input sample and is that sample. Feed input frames, take the
// output frames they allow; Finish pads the end with silence so the last input frames come
// out too. Allocates only when made.
class UpsampleFilter {
  public:
    static constexpr int kTaps = 16;
    static constexpr int kMaxUp = 8;
    // Whether `from` Hz goes to `to` Hz by a ratio this filter takes; its terms if so.
    static bool Fits(long from, long to, int& up, int& down);

    UpsampleFilter(int channels, int up, int down);
    // Back to the start: silence before the first frame.
    void Reset();
    // Input frames it takes now.
    int Room() const;
    // Takes `frames` frames (at most Room()) of the channel arrays `in`, scaled to +-1.
    void Put(const float* const* in, int frames);
    // Once no input is left: pads with silence as far as the last frame put reaches, so
    // that `frames put * up / down` frames (rounded up) come out in all.
    void Finish();
    // Up to `frames` output frames, as stereo 16-bit samples (a mono input on both sides).
    int Take(int16_t* out, int frames);

  private:
    static constexpr int kHold = 2048;           // input frames held, the taps' reach back included
    static constexpr int kBack = kTaps / 2 - 1;  // frames the taps reach before their point
    // Drops the held frames no output needs any more.
    void Compact();
    int _channels, _up, _down;
    // Each phase's kTaps coefficients, each twice (for the left and the right sample), phase 0
    // first.
    std::vector<float> _coefficients;
    std::vector<float> _held;   // the input as stereo frames (a mono one on both sides)
    std::vector<float> _mixed;  // outputs before they become samples
    int _count = 0;             // frames held
    int _at = 0;                // the held frame the next output lies at, or just after
    int _phase = 0;             // and how far after it: _phase / _up of a frame
};

// An Ogg Vorbis file decoded as it plays, from its bytes held in memory. Read and Rewind run
// on the audio thread; after Open they allocate nothing of their own (the decoder reuses its
// buffers once the first packets are through).
class VorbisStream {
  public:
    // Null with the reason when the bytes cannot be played.
    static std::unique_ptr<VorbisStream> Open(std::string bytes, std::string& error,
                                              const SoundLimits& limits = {});
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Decodes up to `frames` frames in the mixer's format into `out`. Fewer only at the end
    // of the stream or at damage the decoder cannot pass (then Damaged() is true). A looping
    // stream has no end: it goes on from its first sample, without a seam (the filter of a
    // converted stream runs on across it).
    int Read(int16_t* out, int frames);
    // Back to the first sample, as from Open. False when the stream cannot seek (damaged).
    bool Rewind();
    // Whether Read goes round at the end. Off after Open.
    void SetLooping(bool loop) { _looping = loop; }
    bool Damaged() const { return _damaged; }
    // The length the file gives for itself, in seconds; negative when it gives none.
    double Seconds() const;
    // Frames in the mixer's format handed out since the start (the last Rewind, or the last
    // time a loop went round).
    int64_t Position() const { return _position; }

  private:
    struct State;
    VorbisStream();
    // Decodes what the file holds at its own rate and channels: frames, 0 at the end.
    int ReadNative(int16_t* out, int frames);
    // The same as floats (channel arrays the decoder owns until its next call).
    int ReadNativeFloat(float**& pcm, int frames);
    // False (damage) when a chained file's next part has another format.
    bool NextLinkFits(int link);
    // Decodes through the stream's own UpsampleFilter or SDL's converter.
    int ReadFiltered(int16_t* out, int frames);
    int ReadConverted(int16_t* out, int frames);
    // At the file's end: back to its start for a loop, false when there is none to go round.
    bool GoRound();
    std::unique_ptr<State> _state;
    bool _damaged = false;
    bool _looping = false;
    int64_t _position = 0;
};

}  // namespace mj
