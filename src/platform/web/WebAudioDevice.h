#pragma once

#include <map>
#include <memory>
#include <set>

#include "platform/sdl/AppAudio.h"

namespace mj {

class Log;
class SdlAudioDevice;

// Sound output through the browser's own audio (Web Audio): each sound file is decoded once
// by the browser (decodeAudioData) and played by its audio thread (a buffer source through a
// gain at the source's volume), so nothing is mixed on the page's main thread and a still
// table with music on costs no more than a silent one. Muted music stands still where it is
// and goes on from there; a muted effect runs on silently to its end, as in the game's mixer.
//
// A sound not among the packed assets (the music, fetched after the first screens) is fetched
// from the site once the page allows it (Module.lateFiles); it plays from its start when it
// arrives, if it is still wanted. A sound the browser cannot decode is played by the game's
// own decoder and mixer on SDL's audio device instead (one log line says so).
class WebAudioDevice : public AppAudio {
  public:
    // Null where the browser has no Web Audio.
    static std::unique_ptr<WebAudioDevice> Create(Log& log);
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void MuteChanged(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Forget(AudioSource& source) override;
    void SetPaused(bool paused) override;
    bool HandleEvent(const SDL_Event& event) override;

    // The browser could not decode the sound of voice `voice`: the game's decoder takes it.
    void DecodeFailed(int voice);

  private:
    explicit WebAudioDevice(Log& log);
    int VoiceOf(const AudioSource& source);
    SdlAudioDevice& Fallback();

    Log& _log;
    std::map<const AudioSource*, int> _voices;
    std::set<const AudioSource*> _onFallback;
    std::unique_ptr<SdlAudioDevice> _fallback;
    int _nextVoice = 1;
    bool _paused = false;
};

}  // namespace mj
