#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/sdl/AppAudio.h"
#include "platform/sdl/AudioMixer.h"
#include "platform/sdl/VorbisDecoder.h"

namespace mj {

class Log;

// A sound file of the SDL backend, read on first play: decoded whole (and kept) for effects
// and jingles, or kept compressed and decoded as it plays for music.
class SdlAudioClip : public AudioClip {
  public:
    SdlAudioClip(std::string name, std::string path)
        : AudioClip(std::move(name)), _path(std::move(path)) {}

    // Null when the file cannot be played (logged once).
    std::shared_ptr<const PcmClip> Effect(Log& log);
    std::shared_ptr<VorbisStream> Music(Log& log);
    // The music stopped on damaged data: logged once, and it is not played again.
    void MusicDamaged(Log& log);
    const std::string& Path() const { return _path; }

  private:
    void Fail(Log& log, const char* what, const std::string& why);
    std::string _path;
    std::shared_ptr<const PcmClip> _effect;
    std::shared_ptr<VorbisStream> _music;
    bool _failed = false;
};

// Sound output: the game's own mixer (AudioMixer) on an SDL audio device. The device is open
// only while there is something to hear: once nothing has played for `graceSeconds` (music
// absent, muted or paused, no effect running) it is closed and the audio subsystem with it,
// so no audio thread runs; the next sound opens it again, and music goes on where it was.
// The mixer tells the main thread through an SDL event, which HandleEvent takes.
//
// When no audio device opens, the game plays silently: one log line says so and every call
// is quietly ignored.
class SdlAudioDevice : public AppAudio {
  public:
    static constexpr double kGraceSeconds = 1.5;

    explicit SdlAudioDevice(Log& log, double graceSeconds = kGraceSeconds);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // False once no device could be had: the game plays silently.
    bool IsAvailable() const { return _available; }
    // Whether a device is open now.
    bool IsOpen() const { return _device != 0; }
    // Holds every sound where it is (and closes the device), and lets it go on.
    void SetPaused(bool paused) override;
    // Takes the mixer's "quiet" event: closes the device if nothing has played since. True
    // when the event was this device's.
    bool HandleEvent(const SDL_Event& event) override;
    // Closes the device when the mixer has been quiet for the grace period.
    void CloseIfQuiet();

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void MuteChanged(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Forget(AudioSource& source) override;

    // The mixer, for tests: read it only while the device is closed or locked.
    const AudioMixer& Mixer() const { return _mixer; }

  private:
    class Lock;
    bool Open();
    void Close();
    // Opens the device when the mixer has something to play.
    void OpenIfBusy();
    // Logs the music's damage, once, if the mixer stopped it for that.
    void CheckMusic();
    static void Callback(void* mixer, Uint8* stream, int length);
    static void QuietNotice(void* device);

    Log& _log;
    bool _available = false;
    bool _subsystem = false;  // the audio subsystem is initialised
    SDL_AudioDeviceID _device = 0;
    Uint32 _quietEvent = 0;
    AudioMixer _mixer;
    const AudioSource* _musicSource = nullptr;
    std::shared_ptr<SdlAudioClip> _musicClip;
};

}  // namespace mj
