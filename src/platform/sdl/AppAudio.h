#pragma once

#include "platform/Audio.h"

union SDL_Event;

namespace mj {

// The sound output an SdlApp drives: the engine's audio device, which the app also pauses
// while it is in the background and hands the SDL events that are the device's own.
class AppAudio : public AudioDevice {
  public:
    // Holds every sound where it is, and lets it go on.
    virtual void SetPaused(bool paused) = 0;
    // True when the event was the device's (and was taken).
    virtual bool HandleEvent(const SDL_Event& event) = 0;
};

}  // namespace mj
