#pragma once

#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace mj {

class Log;

// Whether an OpenGL renderer string names a driver that rasterises on the CPU (Mesa's
// llvmpipe, softpipe and swrast, SwiftShader): there SDL's own software renderer draws the
// same picture several times cheaper.
bool RasterisesOnCpu(const std::string& glRenderer);

// The renderer for the window. SDL's accelerated one, unless its OpenGL driver turns out to
// draw on the CPU: then SDL's software renderer. MAHJONG_RENDERER=software or =accelerated
// forces either, and so does SDL_RENDER_DRIVER (SDL's own choice by name). The choice and
// its reason go to the log. Null with `error` set when no renderer can be had.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, Log& log, std::string& error);

}  // namespace mj
