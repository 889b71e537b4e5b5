#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/sdl/VorbisDecoder.h"

namespace mj {

// The game's mixer: up to kVoices effects decoded whole and one music stream decoded as it
// plays, summed into the mixer's format (VorbisDecoder.h) with clipping. One sound per owner
// (an audio source): a new one replaces the owner's old one.
//
// Mix runs on the audio thread; everything else runs on the main thread while the audio
// device is locked (or closed). Mix allocates and frees nothing: a voice that ends keeps its
// clip until the main thread reuses or clears it.
//
// It also says when it has nothing to do: no music playing unmuted and no effect running (a
// muted effect runs on silently to its end), or everything paused. Once Mix has produced
// `quietFrames` frames of that in a row it calls the quiet notice once, from the audio
// thread, so the device can be closed.
class AudioMixer {
  public:
    static constexpr int kVoices = 16;
    // The music is decoded this many frames ahead at a time (some 1.5 s, 128 KiB): a decoder
    // woken for every short device buffer costs several times what one burst does, and a
    // burst of 0.37 s still cost a third more than this one (the decoder's tables go cold
    // between bursts).
    static constexpr int kMusicAhead = 32768;
    using Owner = const void*;
    using Notice = void (*)(void* data);

    explicit AudioMixer(int64_t quietFrames) : _quietLimit(quietFrames) {}
    void SetQuietNotice(Notice notice, void* data) {
        _notice = notice;
        _noticeData = data;
    }

    // False when every voice is busy: the sound is dropped.
    bool PlayEffect(Owner owner, std::shared_ptr<const PcmClip> clip, float volume, bool muted,
                    bool loop);
    // From the stream's start. Replaces any music playing. Muted music is held where it is.
    void PlayMusic(Owner owner, std::shared_ptr<VorbisStream> stream, float volume, bool muted,
                   bool loop);
    void Stop(Owner owner);
    void SetLevel(Owner owner, float volume, bool muted);
    // Held (paused, muted) sounds count as playing; ended ones do not.
    bool IsPlaying(Owner owner) const;
    // Holds every sound where it is, and lets it go on.
    void SetPaused(bool paused) { _paused = paused; }

    // Whether the mixer has anything to play now.
    bool Busy() const;
    // Not busy for `quietFrames` mixed frames in a row.
    bool QuietLongEnough() const { return !Busy() && _quietRun >= _quietLimit; }
    // Starts the count of quiet frames again (the device was opened).
    void ResetQuiet() {
        _quietRun = 0;
        _noticed = false;
    }
    // Whether the music stopped on damaged data since last asked.
    bool TakeMusicDamage();
    const VorbisStream* Music() const { return _music.stream.get(); }
    // Frames of the music mixed since it started (held music does not count on).
    int64_t MusicFrames() const { return _music.played; }

    // The audio thread: `frames` stereo frames into `out`.
    void Mix(int16_t* out, int frames);

  private:
    struct Voice {
        Owner owner = nullptr;
        std::shared_ptr<const PcmClip> clip;
        size_t at = 0;  // next frame
        int gain = 0;   // 0..256
        bool loop = false;
        bool active = false;
        bool muted = false;
    };
    struct MusicSlot {
        Owner owner = nullptr;
        std::shared_ptr<VorbisStream> stream;
        int gain = 0;
        bool loop = false;
        bool active = false;
        bool muted = false;
        bool damaged = false;
        // The stream has nothing more after what is decoded ahead (its end, or damage).
        bool ending = false;
        bool endsDamaged = false;
        int64_t played = 0;
    };
    static int Gain(float volume, bool muted);
    // Hands `add` the music's next decoded frames, run by run, with their place in the
    // `frames` asked for: (samples, at, count, gain). The frames handed, fewer if it ended.
    template <typename Add>
    int MusicRun(int frames, Add add);
    void MixMusic(int32_t* sum, int frames);
    // The music alone into `out`: the frames written, fewer if it ended.
    int MixMusicAlone(int16_t* out, int frames);
    // Decodes the next frames of the music into `_ahead`.
    void DecodeAhead();
    void MixVoices(int32_t* sum, int frames);
    std::array<Voice, kVoices> _voices;
    MusicSlot _music;
    std::array<int16_t, kMusicAhead * kMixChannels> _ahead{};
    int _aheadAt = 0;  // next frame of `_ahead` to mix
    int _aheadCount = 0;
    bool _paused = false;
    int64_t _quietLimit;
    int64_t _quietRun = 0;
    bool _noticed = false;
    Notice _notice = nullptr;
    void* _noticeData = nullptr;
};

}  // namespace mj
