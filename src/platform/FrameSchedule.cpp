#include "platform/FrameSchedule.h"

#include <algorithm>
#include <cmath>

namespace mj {

void FrameSchedule::Start() {
    if (_stopped) return;
    AskDisplayFrame();
}

void FrameSchedule::DisplayFrameCame(const Frame& frame) {
    if (_pending == Pending::DisplayFrame) _pending = Pending::None;
    Run(frame, Pending::DisplayFrame);
}

void FrameSchedule::TimerCame(const Frame& frame) {
    if (_pending == Pending::Timer) _pending = Pending::None;
    Run(frame, Pending::Timer);
}

void FrameSchedule::RunNow(const Frame& frame) {
    Run(frame, Pending::DisplayFrame);
}

void FrameSchedule::Run(const Frame& frame, Pending fallback) {
    if (_stopped) return;
    // The loop's next callback exists before any of the frame's work: nothing the frame
    // does can leave the game without one.
    if (_pending == Pending::None) {
        if (fallback == Pending::Timer)
            AskTimer(static_cast<int>(std::ceil(kDisplayFrameSeconds * 1000.0)));
        else
            AskDisplayFrame();
    }
    _inFrame = true;
    _wokenInFrame = false;
    struct FrameOver {
        bool& inFrame;
        ~FrameOver() { inFrame = false; }
    } over{_inFrame};
    const FrameEnd end = frame();
    _inFrame = false;
    if (!end.running) {
        _stopped = true;
        CancelPending();
        return;
    }
    if (end.background) {
        CancelPending();
        return;
    }
    Pace(_wokenInFrame ? 0.0 : end.wait);
}

// The display's rate while the next frame is due within about a frame; else one timer for
// when it is due, counted from now (after the frame's work), so it never ends early.
void FrameSchedule::Pace(double wait) {
    if (!(wait > kDisplayFrameSeconds * 1.5)) {
        if (_pending == Pending::Timer) CancelPending();
        AskDisplayFrame();
        return;
    }
    CancelPending();
    AskTimer(static_cast<int>(std::ceil(std::min(wait, kLongestWaitSeconds) * 1000.0)));
}

void FrameSchedule::Woken() {
    if (_stopped) return;
    if (_inFrame) _wokenInFrame = true;
    if (_pending == Pending::Timer) CancelPending();
    AskDisplayFrame();
}

void FrameSchedule::Shown() {
    Woken();
}

void FrameSchedule::AskDisplayFrame() {
    if (_pending == Pending::DisplayFrame) return;
    _pending = Pending::DisplayFrame;
    _callbacks.RequestDisplayFrame();
}

void FrameSchedule::AskTimer(int ms) {
    _pending = Pending::Timer;
    _timerMs = ms;
    _callbacks.StartTimer(ms);
}

void FrameSchedule::CancelPending() {
    if (_pending == Pending::DisplayFrame) _callbacks.CancelDisplayFrame();
    if (_pending == Pending::Timer) _callbacks.CancelTimer();
    _pending = Pending::None;
    _timerMs = 0;
}

}  // namespace mj
