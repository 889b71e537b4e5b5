/*
 * Picks how the window is drawn by trying the accelerated renderer first and judging it by what it
 * turns out to be. The OpenGL driver's name can be read only once a context exists, so the
 * renderer is created, its driver string is checked, and it is replaced by the software one if
 * that string names a CPU rasteriser. A choice made through the environment skips this check.
 */
#include "platform/sdl/RendererChoice.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_opengl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"

namespace mj {

namespace {

// Goes through unsigned char because std::tolower is undefined for negative values, which bytes
// above 127 can be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

#ifndef __EMSCRIPTEN__
// The renderer string of the OpenGL context current now (the accelerated renderer's);
// empty when there is none.
std::string CurrentGlRenderer() {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // Without a current context glGetString has nothing to describe, so this must run while the
    // accelerated renderer is alive.
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    const GLubyte* name = getString(GL_RENDERER);
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}
#endif

SDL_Renderer* Software(SDL_Window* window, std::string& error) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) error = std::string("Cannot draw into the window: ") + SDL_GetError();
    return renderer;
}

}  // namespace

// Matches substrings in any letter case, so "Mesa LLVMpipe" counts; an empty string matches
// nothing, which keeps the accelerated renderer.
bool RasterisesOnCpu(const std::string& glRenderer) {
    const std::string name = Lower(glRenderer);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, Log& log, std::string& error) {
    const char* forced = std::getenv("MAHJONG_RENDERER");
    const std::string asked = forced ? Lower(forced) : std::string();
    if (!asked.empty() && asked != "software" && asked != "accelerated")
        log.Warning("MAHJONG_RENDERER is neither software nor accelerated: " +
                    log.Outside(asked, 40) + "; the game chooses");
    if (asked == "software") {
        log.Info("Renderer: software, as MAHJONG_RENDERER asks");
        return Software(window, error);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    // `error` stays untouched here and is set only if the software renderer fails too.
    if (!renderer) return Software(window, error);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const std::string name = info.name ? info.name : "";
    const char* byName = SDL_getenv("SDL_RENDER_DRIVER");
#ifndef __EMSCRIPTEN__
    // The prefix test takes in "opengles2" as well as "opengl".
    if (asked.empty() && !(byName && *byName) && name.rfind("opengl", 0) == 0) {
        const std::string gl = CurrentGlRenderer();
        if (RasterisesOnCpu(gl)) {
            log.Info("Renderer: software, since the OpenGL driver (" + gl +
                     ") draws on the CPU; MAHJONG_RENDERER=accelerated keeps OpenGL");
            // An SDL window holds one renderer at a time, so the old one goes before its
            // replacement is made.
            SDL_DestroyRenderer(renderer);
            return Software(window, error);
        }
        log.Info("Renderer: " + name + " on " + (gl.empty() ? std::string("?") : gl));
        return renderer;
    }
#endif
    log.Info("Renderer: " + name +
             (asked.empty() ? (byName && *byName ? ", as SDL_RENDER_DRIVER asks" : "")
                            : ", as MAHJONG_RENDERER asks"));
    return renderer;
}

}  // namespace mj
