#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/Raster.h"

namespace mj::testing {

// The SDL tests draw with the software renderer on the window-less dummy video driver and
// play into the dummy audio driver, so they need no display and no sound card.
inline void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

inline const uint8_t* PixelAt(const Raster& r, int x, int y) {
    return r.At(x, y);
}

}  // namespace mj::testing
