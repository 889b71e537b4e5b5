#pragma once

#include <functional>

namespace mj {

// The two ways a browser calls a page back, as a frame loop uses them: the next display
// frame (requestAnimationFrame) and a timer. One of each may be pending at a time; the
// owner keeps their handles.
class FrameCallbacks {
  public:
    virtual ~FrameCallbacks() = default;
    virtual void RequestDisplayFrame() = 0;
    virtual void CancelDisplayFrame() = 0;
    virtual void StartTimer(int ms) = 0;
    virtual void CancelTimer() = 0;
};

// When a page's frame loop runs its next frame. While the game runs, exactly one callback
// is pending at every moment: the next one is asked for before a frame's work begins (the
// same kind as the one that brought the frame), so a frame that never returns (a script
// error from the page, an exception) still leaves the loop going. When the frame ends, its
// wait chooses: the next display frame while something moves, else one timer counted from
// now for when the next frame is due, at most kLongestWaitSeconds away. Input or a wake
// between frames cancels the timer and takes the next display frame; one that comes during
// a frame, which that frame may not have seen, sends the next frame to the display rate.
// A hidden page or a finished game has nothing pending; showing the page asks for a frame.
class FrameSchedule {
  public:
    static constexpr double kDisplayFrameSeconds = 1.0 / 60.0;
    // A still page with nothing due still looks this often.
    static constexpr double kLongestWaitSeconds = 1.0;

    enum class Pending { None, DisplayFrame, Timer };

    // What a frame found.
    struct FrameEnd {
        bool running = true;      // false: the game has ended
        bool background = false;  // the game sleeps until the page is shown again
        double wait = 0;          // seconds until the next frame is due
    };
    using Frame = std::function<FrameEnd()>;

    explicit FrameSchedule(FrameCallbacks& callbacks) : _callbacks(callbacks) {}

    // The first frame comes with the display.
    void Start();
    // The browser called back: runs one frame.
    void DisplayFrameCame(const Frame& frame);
    void TimerCame(const Frame& frame);
    // Runs a frame at once, outside the browser's callbacks (the page being hidden).
    void RunNow(const Frame& frame);
    // Input, or a wake from outside the game's frame.
    void Woken();
    void Shown();

    Pending pending() const { return _pending; }
    int timerMs() const { return _timerMs; }
    bool stopped() const { return _stopped; }

  private:
    void Run(const Frame& frame, Pending fallback);
    void Pace(double wait);
    void AskDisplayFrame();
    void AskTimer(int ms);
    void CancelPending();

    FrameCallbacks& _callbacks;
    Pending _pending = Pending::None;
    int _timerMs = 0;
    bool _stopped = false;
    bool _inFrame = false;
    bool _wokenInFrame = false;
};

}  // namespace mj
