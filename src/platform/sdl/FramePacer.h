#pragma once

namespace mj {

// How often the window's loop wakes for a frame. While anything on screen changes, or
// input arrives, frames come at the full rate; once the picture has stayed the same for
// a little while, the loop wakes at a lower rate. Every woken frame still runs the
// engine's whole frame with the real time that passed, so timers, routines and delayed
// calls go on, only seen less often. Input brings the full rate back at once, and so do
// two changed frames in a row (something moves); a lone change while idle, such as the
// clock's next second, is drawn without waking the loop up.
class FramePacer {
  public:
    static constexpr double kActivePeriod = 1.0 / 60.0;
    static constexpr double kIdlePeriod = 1.0 / 10.0;
    // Real seconds of an unchanged picture before the loop slows down.
    static constexpr double kQuietSeconds = 0.2;

    explicit FramePacer(bool enabled = true) : _enabled(enabled) {}

    // After a frame: whether its picture differed from the frame before.
    void FrameRan(bool changed, double frameSeconds) {
        if (!changed) {
            _quiet += frameSeconds;
            _changedWhileIdle = false;
        } else if (Idle() && !_changedWhileIdle) {
            _changedWhileIdle = true;  // one change alone: stay idle
        } else {
            _quiet = 0;
            _changedWhileIdle = false;
        }
    }
    // An input or window event arrived.
    void Woken() {
        _quiet = 0;
        _changedWhileIdle = false;
    }
    bool Idle() const { return _enabled && _quiet >= kQuietSeconds; }
    double Period() const { return Idle() ? kIdlePeriod : kActivePeriod; }

  private:
    bool _enabled;
    double _quiet = 0;
    bool _changedWhileIdle = false;
};

}  // namespace mj
