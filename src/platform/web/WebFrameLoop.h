#pragma once

#include <functional>

#include "platform/FrameSchedule.h"

namespace mj {

class SdlApp;

// Runs the app on the browser's own callbacks: one Step per call, nothing ever blocks.
// While something moves, frames come with the display (requestAnimationFrame); once the
// picture has stayed still the loop sets one timer for when the next frame is due (the
// clock's next second, say), and any input event cancels that timer and takes the next
// display frame (FrameSchedule decides which, and keeps one pending at all times). A hidden
// page runs no frames at all: the page's visibility becomes SDL's background and
// foreground events (the play clock and the sound pause), as a phone's home key does. A
// lost graphics context stops drawing until the browser restores it; the renderer is then
// made anew.
class WebFrameLoop : private FrameCallbacks {
  public:
    explicit WebFrameLoop(SdlApp& app);
    ~WebFrameLoop();
    WebFrameLoop(const WebFrameLoop&) = delete;
    WebFrameLoop& operator=(const WebFrameLoop&) = delete;

    // Hands the loop to the browser and returns; the app lives on after main() ends.
    void Start();

    // Called after every frame the loop ran.
    std::function<void()> afterFrame;

    // Browser callbacks (C entry points forward to these).
    void OnVisibility(bool hidden);
    void OnContextLost();
    void OnContextRestored();
    void OnEventQueued();

    // The schedule's state, for the page's tests: "display", "timer MS" or "none".
    const char* Pending() const;

  private:
    static int OnDisplayFrame(double time, void* self);
    static void OnTimer(void* self);
    FrameSchedule::FrameEnd RunFrame();
    void RequestDisplayFrame() override;
    void CancelDisplayFrame() override;
    void StartTimer(int ms) override;
    void CancelTimer() override;
    void WatchContext();

    SdlApp& _app;
    FrameSchedule _schedule{*this};
    FrameSchedule::Frame _frame;
    long _displayFrame = 0;
    long _timer = 0;
    bool _contextLost = false;
};

}  // namespace mj
