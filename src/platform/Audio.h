#pragma once

#include "platform/Component.h"
#include "platform/Texture.h"

namespace mj {

class AudioSource;

// The backend's sound output. It reads a source's clip, loop and mute flags.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    // Called when a source's mute flag changes, so a playing sound follows at once.
    virtual void MuteChanged(AudioSource& source) = 0;
    virtual bool IsPlaying(const AudioSource& source) const = 0;
    virtual void Forget(AudioSource& source) = 0;
};

class AudioSource : public ComponentBase<AudioSource> {
  public:
    AudioClipPtr clip;
    bool loop = false;
    // Long tracks are streamed instead of decoded whole.
    bool music = false;
    float volume = 1;

    bool mute() const { return _mute; }
    void SetMute(bool mute);
    void Play();
    void PlayOneShot(AudioClipPtr clip);
    void Stop();
    bool isPlaying() const;

    void OnDestroy() override;

  private:
    bool _mute = false;
};

}  // namespace mj
