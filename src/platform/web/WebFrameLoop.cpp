/*
 * Runs the app from browser callbacks. Display frames and timers are passed to the FrameSchedule,
 * which runs RunFrame through _frame and asks for the next callback through the FrameCallbacks
 * overrides. Queued SDL events wake the schedule, page visibility is turned into SDL app events,
 * and a restored graphics context has the renderer made anew. The constructor sets up the watches,
 * and Start then sets the schedule going.
 */
#include "platform/web/WebFrameLoop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cstdio>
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
    // SDL queues the sentinel itself while polling; counted as input, it would let the app's own
    // polling wake the loop.
    if (event->type != SDL_POLLSENTINEL) static_cast<WebFrameLoop*>(loop)->OnEventQueued();
    return 0;
}

// SDL_PushEvent copies the event, so one struct serves for both. Each push also passes through
// WakeOnEvent.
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
    // The lambda holds this, so the loop must stay at its address; the header rules out copies.
    _frame = [this] { return RunFrame(); };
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
    CancelTimer();
    CancelDisplayFrame();
}

void WebFrameLoop::Start() {
    _schedule.Start();
}

EM_BOOL WebFrameLoop::OnDisplayFrame(double, void* self) {
    auto* loop = static_cast<WebFrameLoop*>(self);
    // Cleared before the schedule runs: RequestDisplayFrame does nothing while an id is set, so a
    // stale one would block the next request and stall the loop.
    loop->_displayFrame = 0;
    loop->_schedule.DisplayFrameCame(loop->_frame);
    return EM_FALSE;
}

void WebFrameLoop::OnTimer(void* self) {
    auto* loop = static_cast<WebFrameLoop*>(self);
    loop->_timer = 0;
    loop->_schedule.TimerCame(loop->_frame);
}

FrameSchedule::FrameEnd WebFrameLoop::RunFrame() {
    FrameSchedule::FrameEnd end;
    // The app steps first, as the step may handle the very events that change the background state
    // read next.
    end.running = _app.Step();
    // A hidden page runs nothing until it is shown again.
    end.background = _app.InBackground();
    if (!end.running || end.background) return end;
    if (afterFrame) afterFrame();
    // Asked for last, so that it takes in what the step and afterFrame did.
    end.wait = _app.SecondsUntilNextFrame();
    return end;
}

void WebFrameLoop::RequestDisplayFrame() {
    // At most one request is outstanding, however often the schedule asks.
    if (!_displayFrame) _displayFrame = emscripten_request_animation_frame(OnDisplayFrame, this);
}

void WebFrameLoop::CancelDisplayFrame() {
    if (!_displayFrame) return;
    emscripten_cancel_animation_frame(_displayFrame);
    _displayFrame = 0;
}

void WebFrameLoop::StartTimer(int ms) {
    // A new timer replaces the one still running, so two never fire for one wait.
    CancelTimer();
    _timer = emscripten_set_timeout(OnTimer, ms, this);
}

void WebFrameLoop::CancelTimer() {
    if (!_timer) return;
    emscripten_clear_timeout(_timer);
    _timer = 0;
}

const char* WebFrameLoop::Pending() const {
    // Shared by all calls: a "timer 250" answer holds only until the next timer answer overwrites
    // it.
    static char text[32];
    switch (_schedule.pending()) {
        case FrameSchedule::Pending::DisplayFrame:
            return "display";
        case FrameSchedule::Pending::Timer:
            std::snprintf(text, sizeof text, "timer %d", _schedule.timerMs());
            return text;
        case FrameSchedule::Pending::None:
            break;
    }
    return "none";
}

void WebFrameLoop::OnEventQueued() {
    _schedule.Woken();
}

void WebFrameLoop::OnVisibility(bool hidden) {
    // A report of the state the app is already in pushes no second pair of events.
    if (hidden == _app.InBackground()) return;
    if (hidden) {
        PushAppEvents(SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND);
        // Handled at once: a hidden page may get no further frame callback.
        _schedule.RunNow(_frame);
    } else {
        PushAppEvents(SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND);
        _schedule.Shown();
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
    // Done even when the renderer could not be made, so that a later loss or restore is still
    // noticed.
    WatchContext();
    if (restored)
        mj_page_line("");
    else
        mj_page_line(("The graphics could not be restored: " + error).c_str());
    // Without this the schedule could sit out a long timer before the new renderer draws anything.
    _schedule.Woken();
}

}  // namespace mj
