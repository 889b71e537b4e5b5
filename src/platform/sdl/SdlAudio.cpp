#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/Log.h"

namespace mj {

namespace {
// The music is stored at this rate and mixed without converting it; the short effects
// are converted once when first loaded.
constexpr int kMixRate = 22050;
}  // namespace

SdlAudioClip::~SdlAudioClip() {
    if (_chunk) Mix_FreeChunk(_chunk);
    if (_music) Mix_FreeMusic(_music);
}

Mix_Chunk* SdlAudioClip::Chunk(Log& log) {
    if (!_chunk && !_failed) {
        _chunk = Mix_LoadWAV(_path.c_str());
        if (!_chunk) {
            _failed = true;
            log.Error("Cannot play sound " + _path + ": " + Mix_GetError());
        }
    }
    return _chunk;
}

Mix_Music* SdlAudioClip::Music(Log& log) {
    if (!_music && !_failed) {
        _music = Mix_LoadMUS(_path.c_str());
        if (!_music) {
            _failed = true;
            log.Error("Cannot play music " + _path + ": " + Mix_GetError());
        }
    }
    return _music;
}

SdlAudioDevice::SdlAudioDevice(Log& log) : _log(log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _log.Info(std::string("No audio device, the game plays silently: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kMixRate, AUDIO_S16SYS, 2, 1024) != 0) {
        _log.Info(std::string("No audio device, the game plays silently: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    _open = true;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (!_open) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

int SdlAudioDevice::Volume(const AudioSource& source) const {
    if (source.mute()) return 0;
    return static_cast<int>(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

void SdlAudioDevice::Play(AudioSource& source) {
    if (!_open || !source.clip) return;
    auto* clip = dynamic_cast<SdlAudioClip*>(source.clip.get());
    if (!clip) return;
    if (source.music) {
        Mix_Music* music = clip->Music(_log);
        if (!music) return;
        Mix_VolumeMusic(Volume(source));
        if (Mix_PlayMusic(music, source.loop ? -1 : 0) != 0) return;
        _musicSource = &source;
        // Muted music is held, not decoded into silence.
        if (source.mute()) Mix_PauseMusic();
        return;
    }
    Mix_Chunk* chunk = clip->Chunk(_log);
    if (!chunk) return;
    Stop(source);  // one sound per source, as a new clip replaces the old one
    int channel = Mix_PlayChannel(-1, chunk, source.loop ? -1 : 0);
    if (channel < 0) return;
    Mix_Volume(channel, Volume(source));
    _channels[&source] = {channel, chunk};
}

int SdlAudioDevice::ChannelOf(const AudioSource& source) const {
    auto it = _channels.find(&source);
    if (it == _channels.end()) return -1;
    // The channel may have finished and been taken by another sound since.
    int channel = it->second.channel;
    return Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk ? channel : -1;
}

void SdlAudioDevice::Stop(AudioSource& source) {
    if (!_open) return;
    if (_musicSource == &source) {
        Mix_HaltMusic();
        _musicSource = nullptr;
    }
    int channel = ChannelOf(source);
    if (channel >= 0) Mix_HaltChannel(channel);
    _channels.erase(&source);
}

void SdlAudioDevice::MuteChanged(AudioSource& source) {
    if (!_open) return;
    if (_musicSource == &source) {
        // Muted music stands still where it is, costing nothing, and goes on from there.
        Mix_VolumeMusic(Volume(source));
        if (source.mute())
            Mix_PauseMusic();
        else
            Mix_ResumeMusic();
    }
    int channel = ChannelOf(source);
    if (channel >= 0) Mix_Volume(channel, Volume(source));
}

bool SdlAudioDevice::IsPlaying(const AudioSource& source) const {
    if (!_open) return false;
    if (_musicSource == &source) return Mix_PlayingMusic() != 0;
    return ChannelOf(source) >= 0;
}

void SdlAudioDevice::Forget(AudioSource& source) {
    Stop(source);
}

}  // namespace mj
