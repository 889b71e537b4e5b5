#pragma once

namespace mj {

// How often the window's loop wakes for a frame. While anything on screen changes, or
// input arrives, frames come at the full rate; once the picture has stayed the same for
// a little while, the loop wakes at a lower rate. Every woken frame still runs the
// engine's whole frame with the real time that passed, so timers, routines and delayed
// calls go on, only seen less often; the first frame that shows a change, and any
// input, bring the full rate back at once.
class FramePacer {
public:
    static constexpr double kActivePeriod = 1.0 / 60.0;
    static constexpr double kIdlePeriod = 1.0 / 15.0;
    // Real seconds of an unchanged picture before the loop slows down.
    static constexpr double kQuietSeconds = 0.2;

    explicit FramePacer(bool enabled = true) : _enabled(enabled) {}

    // After a frame: whether its picture differed from the frame before.
    void FrameRan(bool changed, double frameSeconds) {
        _quiet = changed ? 0 : _quiet + frameSeconds;
    }
    // An input or window event arrived.
    void Woken() { _quiet = 0; }
    bool Idle() const { return _enabled && _quiet >= kQuietSeconds; }
    double Period() const { return Idle() ? kIdlePeriod : kActivePeriod; }

private:
    bool _enabled;
    double _quiet = 0;
};

}  // namespace mj
