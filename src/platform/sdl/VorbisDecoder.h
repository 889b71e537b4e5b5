#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mj {

// The mixer's format: interleaved stereo 16-bit samples at the music's own rate, so music
// plays as it is stored and only the short effects are converted, once.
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
    // of the stream or at damage the decoder cannot pass (then Damaged() is true).
    int Read(int16_t* out, int frames);
    // Back to the first sample. False when the stream cannot seek (damaged).
    bool Rewind();
    bool Damaged() const { return _damaged; }
    // The length the file gives for itself, in seconds; negative when it gives none.
    double Seconds() const;
    // Frames in the mixer's format handed out since the start (or the last Rewind).
    int64_t Position() const { return _position; }

  private:
    struct State;
    VorbisStream();
    // Decodes what the file holds at its own rate and channels: frames, 0 at the end.
    int ReadNative(int16_t* out, int frames);
    std::unique_ptr<State> _state;
    bool _damaged = false;
    int64_t _position = 0;
};

}  // namespace mj
