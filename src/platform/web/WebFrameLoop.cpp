#include "platform/web/WebFrameLoop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/SdlApp.h"

namespace mj {

namespace {

constexpr const char* kCanvas = "#canvas";

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* loop) {
    static_cast<WebFrameLoop*>(loop)->OnVisibility(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnWebGlContextLost(int, const void*, void* loop) {
    static_cast<WebFrameLoop*>(loop)->OnContextLost();
    return EM_TRUE;  // the browser may then restore the context
}

EM_BOOL OnWebGlContextRestored(int, const void*, void* loop) {
    static_cast<WebFrameLoop*>(loop)->OnContextRestored();
    return EM_TRUE;
}

// Runs inside the browser's input handlers, as SDL queues each event.
int WakeOnEvent(void* loop, SDL_Event* event) {
    if (event->type != SDL_POLLSENTINEL) static_cast<WebFrameLoop*>(loop)->OnEventQueued();
    return 0;
}

void PushAppEvents(SDL_EventType will, SDL_EventType did) {
    SDL_Event event{};
    event.type = will;
    SDL_PushEvent(&event);
    event.type = did;
    SDL_PushEvent(&event);
}

// clang-format off
EM_JS(void, mj_page_line, (const char* text), {
    if (Module["showLine"]) Module["showLine"](UTF8ToString(text));
});
// clang-format on

}  // namespace

WebFrameLoop::WebFrameLoop(SdlApp& app) : _app(app) {
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibilityChange);
    WatchContext();
    SDL_AddEventWatch(WakeOnEvent, this);
}

void WebFrameLoop::WatchContext() {
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, OnWebGlContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, OnWebGlContextRestored);
}

WebFrameLoop::~WebFrameLoop() {
    SDL_DelEventWatch(WakeOnEvent, this);
}

void WebFrameLoop::Start() {
    // 0 frames per second: the browser's own frame callback paces the loop.
    emscripten_set_main_loop_arg(Frame, this, 0, EM_FALSE);
}

void WebFrameLoop::Frame(void* self) {
    static_cast<WebFrameLoop*>(self)->RunOnce();
}

void WebFrameLoop::RunOnce() {
    if (!_app.Step()) {
        emscripten_cancel_main_loop();
        return;
    }
    if (_app.InBackground()) {
        // Nothing runs until the page is shown again; that event resumes the loop.
        emscripten_pause_main_loop();
        return;
    }
    if (afterFrame) afterFrame();
    Pace(_app.SecondsUntilNextFrame());
}

// Frames with the display while the next one is due within about a frame; else one timer
// for when it is due, at most a second away (input and wakes end the wait sooner).
void WebFrameLoop::Pace(double wait) {
    if (wait <= SdlApp::kFrameSeconds * 1.5) {
        UseDisplayRate(true);
        return;
    }
    int ms = static_cast<int>(std::ceil(std::min(wait, kLongestWait) * 1000.0));
    if (!_displayRate && ms == _timerMs) return;
    _displayRate = false;
    _timerMs = ms;
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, ms);
}

void WebFrameLoop::UseDisplayRate(bool display) {
    if (display && _displayRate) return;
    if (!display) {
        Pace(_app.SecondsUntilNextFrame());
        return;
    }
    _displayRate = true;
    _timerMs = 0;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void WebFrameLoop::OnEventQueued() {
    UseDisplayRate(true);
}

void WebFrameLoop::OnVisibility(bool hidden) {
    if (hidden == _app.InBackground()) return;
    if (hidden) {
        PushAppEvents(SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND);
        // Handled at once: a hidden page may get no further frame callback.
        RunOnce();
    } else {
        PushAppEvents(SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND);
        UseDisplayRate(true);
        emscripten_resume_main_loop();
    }
}

void WebFrameLoop::OnContextLost() {
    if (_contextLost) return;
    _contextLost = true;
    mj_page_line("The graphics were lost; the game waits for the browser to restore them.");
}

void WebFrameLoop::OnContextRestored() {
    if (!_contextLost) return;
    _contextLost = false;
    // Emscripten drops every event handler of the canvas with its graphics context, SDL's
    // input among them: a new window brings SDL's back, and the loop watches again.
    std::string error;
    bool restored = _app.RecreateRenderer(true, error);
    WatchContext();
    if (restored)
        mj_page_line("");
    else
        mj_page_line(("The graphics could not be restored: " + error).c_str());
    UseDisplayRate(true);
}

}  // namespace mj
