#pragma once

#include <functional>

namespace mj {

class SdlApp;

// Runs the app on the browser's frame callback: one Step per call, nothing ever blocks.
// While something moves, frames come with the display (requestAnimationFrame); once the
// picture has stayed still the loop falls back to a slow timer, and any input event brings
// the display rate back at once. A hidden page runs no frames at all: the page's
// visibility becomes SDL's background and foreground events (the play clock and the sound
// pause), as a phone's home key does. A lost graphics context stops drawing until the
// browser restores it; the renderer is then made anew.
class WebFrameLoop {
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

  private:
    static void Frame(void* self);
    void RunOnce();
    void UseDisplayRate(bool display);
    void Pace(double wait);
    static constexpr double kLongestWait = 1.0;
    void WatchContext();

    SdlApp& _app;
    bool _displayRate = true;
    int _timerMs = 0;
    bool _contextLost = false;
};

}  // namespace mj
