/*
 * Plays the game's sounds by joining clips, a mixer and an SDL device that is opened and closed on
 * demand. A play request loads or reuses the clip's data, hands it to the mixer under a lock, and
 * then opens the device if the mixer has work. From then on SDL's audio thread pulls samples
 * through the callback, so the main thread touches the mixer only under that lock or while no
 * device is open. Closing the device leaves the mixer's state alone, which lets a later opening
 * carry on from it.
 */
#include "platform/sdl/SdlAudio.h"

#include <cmath>

#include "platform/Log.h"

namespace mj {

namespace {
// Frames per callback: some 93 ms at the mixer's rate. Each callback wakes the audio thread;
// half this doubles what playing costs while adding little a player would hear.
constexpr Uint16 kDeviceFrames = 2048;

Uint32 QuietEventType() {
    // Registered once per process, so devices share the type and are told apart by the pointer in
    // the event. SDL answers -1 when no types are left; the 0 returned then means no quiet notice
    // is set up.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type == static_cast<Uint32>(-1) ? 0 : type;
}
}  // namespace

void SdlAudioClip::Fail(Log& log, const char* what, const std::string& why) {
    // Effect and Music share this flag, so a file that failed one way is not read again the other
    // way.
    _failed = true;
    log.Error(std::string("Cannot play ") + what + " " + log.Outside(_path) + ": " +
              log.Outside(why));
}

std::shared_ptr<const PcmClip> SdlAudioClip::Effect(Log& log) {
    if (_effect || _failed) return _effect;
    SoundLimits limits;
    std::string bytes, error;
    // The error text comes from whichever step failed, reading or decoding.
    if (ReadSoundFile(_path, limits.maxFileBytes, bytes, error))
        _effect = DecodeWhole(bytes, error, limits);
    if (!_effect) Fail(log, "sound", error);
    return _effect;
}

std::shared_ptr<VorbisStream> SdlAudioClip::Music(Log& log) {
    if (_music || _failed) return _music;
    SoundLimits limits;
    std::string bytes, error;
    if (ReadSoundFile(_path, limits.maxFileBytes, bytes, error))
        _music = VorbisStream::Open(std::move(bytes), error, limits);
    if (!_music) Fail(log, "music", error);
    return _music;
}

void SdlAudioClip::MusicDamaged(Log& log) {
    if (_failed) return;
    Fail(log, "music", "its audio data are damaged");
    // Music returns a kept stream even after a failure, so the damaged one must go for later plays
    // to get null.
    _music.reset();
}

// Holds the callback off while the mixer changes; nothing to hold while the device is closed.
class SdlAudioDevice::Lock {
  public:
    // The id is copied, so the destructor unlocks the device that was locked. End the lock's scope
    // before calling Close, which would leave that id stale.
    explicit Lock(const SdlAudioDevice& device) : _device(device._device) {
        if (_device) SDL_LockAudioDevice(_device);
    }
    ~Lock() {
        if (_device) SDL_UnlockAudioDevice(_device);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    SDL_AudioDeviceID _device;
};

SdlAudioDevice::SdlAudioDevice(Log& log, double graceSeconds)
    : _log(log), _mixer(std::llround(std::max(0.0, graceSeconds) * kMixRate)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _log.Info(std::string("No audio device, the game plays silently: ") + SDL_GetError());
        return;
    }
    _subsystem = true;
    _available = true;
    _quietEvent = QuietEventType();
    if (_quietEvent) _mixer.SetQuietNotice(&SdlAudioDevice::QuietNotice, this);
}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

void SdlAudioDevice::Callback(void* mixer, Uint8* stream, int length) {
    // SDL counts in bytes and the mixer in frames of 16-bit samples: with two channels, 8192 bytes
    // are 2048 frames.
    static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<int16_t*>(stream),
                                         length / (kMixChannels * 2));
}

void SdlAudioDevice::QuietNotice(void* device) {
    // On the audio thread: the main thread closes the device when it takes this.
    SDL_Event event{};
    event.type = static_cast<SdlAudioDevice*>(device)->_quietEvent;
    event.user.data1 = device;
    SDL_PushEvent(&event);
}

bool SdlAudioDevice::Open() {
    if (_device) return true;
    if (!_available) return false;
    const char* failed = nullptr;
    if (!_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            _subsystem = true;
        else
            failed = SDL_GetError();
    }
    if (_subsystem) {
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = kMixChannels;
        want.samples = kDeviceFrames;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = &_mixer;
        SDL_AudioSpec got{};
        // No changes allowed: SDL converts to what the hardware takes, if it must.
        _device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (!_device) failed = SDL_GetError();
    }
    if (!_device) {
        _log.Info(std::string("No audio device, the game plays silently: ") +
                  (failed ? failed : "?"));
        // Nothing sets this back to true, so one failed opening silences the game for the rest of
        // this object's life.
        _available = false;
        Close();
        return false;
    }
    // SDL opens a device paused, so the callback cannot run yet and no lock is needed here.
    _mixer.ResetQuiet();
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (_device) {
        SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    // The subsystem goes too: its drivers keep threads of their own (device watchers).
    if (_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
    }
}

void SdlAudioDevice::OpenIfBusy() {
    // The device test comes first: with no device there is no callback, and the mixer can be read
    // unlocked.
    if (!_device && _available && _mixer.Busy()) Open();
}

void SdlAudioDevice::CheckMusic() {
    bool damaged;
    {
        Lock lock(*this);
        damaged = _mixer.TakeMusicDamage();
    }
    // Logged after the lock is released, so that writing the line does not hold up the callback.
    if (damaged && _musicClip) _musicClip->MusicDamaged(_log);
}

void SdlAudioDevice::CloseIfQuiet() {
    if (!_device) return;
    CheckMusic();
    bool quiet;
    {
        Lock lock(*this);
        quiet = _mixer.QuietLongEnough();
    }
    if (quiet) Close();
}

bool SdlAudioDevice::HandleEvent(const SDL_Event& event) {
    if (!_quietEvent || event.type != _quietEvent) return false;
    // The pointer is only compared, never followed. The mixer is asked again because a sound may
    // have started since the event was queued.
    if (event.user.data1 == this) CloseIfQuiet();
    return true;
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (!_available) return;
    {
        Lock lock(*this);
        _mixer.SetPaused(paused);
    }
    // In the background nothing plays for a long while: no need to wait for the grace.
    if (paused)
        Close();
    else
        OpenIfBusy();
}

void SdlAudioDevice::Play(AudioSource& source) {
    if (!_available || !source.clip) return;
    auto clip = std::dynamic_pointer_cast<SdlAudioClip>(source.clip);
    if (!clip) return;
    // Must come before the clip is loaded and _musicClip replaced: damage is charged to the music
    // that was playing, and replaying that same clip then gets no stream.
    CheckMusic();
    if (source.music) {
        std::shared_ptr<VorbisStream> stream = clip->Music(_log);
        if (!stream) return;
        {
            Lock lock(*this);
            _mixer.PlayMusic(&source, std::move(stream), source.volume, source.mute(), source.loop);
        }
        _musicSource = &source;
        _musicClip = std::move(clip);
    } else {
        // Reading and decoding happen before the lock is taken, as they could otherwise starve the
        // audio thread.
        std::shared_ptr<const PcmClip> pcm = clip->Effect(_log);
        if (!pcm) return;
        Lock lock(*this);
        _mixer.PlayEffect(&source, std::move(pcm), source.volume, source.mute(), source.loop);
    }
    OpenIfBusy();
}

void SdlAudioDevice::Stop(AudioSource& source) {
    if (!_available) return;
    {
        Lock lock(*this);
        _mixer.Stop(&source);
    }
    if (_musicSource == &source) {
        _musicSource = nullptr;
        _musicClip.reset();
    }
}

void SdlAudioDevice::MuteChanged(AudioSource& source) {
    if (!_available) return;
    {
        // Muted music stands still where it is, costing nothing, and goes on from there.
        Lock lock(*this);
        _mixer.SetLevel(&source, source.volume, source.mute());
    }
    OpenIfBusy();
}

bool SdlAudioDevice::IsPlaying(const AudioSource& source) const {
    if (!_available) return false;
    Lock lock(*this);
    return _mixer.IsPlaying(&source);
}

void SdlAudioDevice::Forget(AudioSource& source) {
    // The mixer and _musicSource hold the source by address, so this has to run before the source
    // is destroyed.
    Stop(source);
}

}  // namespace mj
