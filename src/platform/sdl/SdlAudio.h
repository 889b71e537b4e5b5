#pragma once

#include <map>
#include <string>

#include "platform/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace mj {

class Log;

// A sound file of the SDL backend, decoded on first play: whole as a chunk for effects
// and jingles, streamed as music for long tracks.
class SdlAudioClip : public AudioClip {
  public:
    SdlAudioClip(std::string name, std::string path)
        : AudioClip(std::move(name)), _path(std::move(path)) {}
    ~SdlAudioClip() override;
    SdlAudioClip(const SdlAudioClip&) = delete;
    SdlAudioClip& operator=(const SdlAudioClip&) = delete;

    // Null when the file cannot be read (logged once).
    Mix_Chunk* Chunk(Log& log);
    Mix_Music* Music(Log& log);

  private:
    std::string _path;
    Mix_Chunk* _chunk = nullptr;
    Mix_Music* _music = nullptr;
    bool _failed = false;
};

// Sound output through SDL2_mixer. When no audio device opens, the game plays silently:
// one log line says so and every call is quietly ignored.
class SdlAudioDevice : public AudioDevice {
  public:
    explicit SdlAudioDevice(Log& log);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const { return _open; }
    // Holds every sound where it is, and lets it go on.
    void SetPaused(bool paused);

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void MuteChanged(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Forget(AudioSource& source) override;

  private:
    struct Playing {
        int channel;
        Mix_Chunk* chunk;
    };
    int Volume(const AudioSource& source) const;
    // The mixer channel still playing this source's sound, or -1.
    int ChannelOf(const AudioSource& source) const;
    Log& _log;
    bool _open = false;
    std::map<const AudioSource*, Playing> _channels;  // effect sources and their mixer channel
    const AudioSource* _musicSource = nullptr;
};

}  // namespace mj
