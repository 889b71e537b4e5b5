#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace mj {

// When the window's loop runs its next frame. While anything on screen changes, or input
// arrives, frames come at the full rate. Once the picture has stayed the same for a
// little while the table is still, and the loop sleeps until the engine next has
// something due (a routine's wait, a delayed call, the clock's next second, a component
// that asked for frames) or input or a wake arrives; with nothing due it sleeps until
// then. Something that asks for every frame while the picture stays the same gets the
// low rate only. Input brings the full rate back at once, and so do two changed frames in
// a row within the quiet time (something moves); a lone change while still, such as the
// clock's next second, is drawn without leaving the still state.
class FramePacer {
  public:
    static constexpr double kActivePeriod = 1.0 / 60.0;
    static constexpr double kIdlePeriod = 1.0 / 10.0;
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    // Real seconds of an unchanged picture before the loop slows down.
    static constexpr double kQuietSeconds = 0.2;
    // A frame may start this much before it is due: a wait that ends a little early is not
    // worth a second wait. The frame after it keeps the schedule.
    static constexpr double kEarlySeconds = 0.0005;

    explicit FramePacer(bool enabled = true) : _enabled(enabled) {}

    // After a frame: whether its picture differed from the frame before.
    void FrameRan(bool changed, double frameSeconds) {
        if (!changed) {
            _quiet += frameSeconds;
            _changedWhileIdle = false;
        } else if (Idle() && (!_changedWhileIdle || frameSeconds >= kQuietSeconds)) {
            // One change alone, or changes far apart (the clock's seconds): still.
            _changedWhileIdle = true;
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

    // The time of the frame after one that was due at `scheduled`, began at `start` and
    // ended at `done`, when the engine has something due `engineDue` seconds after `start`
    // (infinity: nothing). Infinity means: sleep until input or a wake.
    double NextFrameAt(double scheduled, double start, double done, double engineDue) {
        const bool asksNextFrame = engineDue <= 0;
        if (asksNextFrame && !_askedNextFrame && Idle()) Woken();
        _askedNextFrame = asksNextFrame;
        double next;
        if (!Idle()) {
            next = scheduled + kActivePeriod;  // a steady rate, not drifting with frame lengths
        } else if (asksNextFrame) {
            next = start + kIdlePeriod;
        } else if (std::isinf(engineDue)) {
            return kNever;
        } else {
            next = start + std::max(engineDue, kActivePeriod);
        }
        // A late frame does not cause a burst of frames to catch up.
        return next < done ? done + kActivePeriod * 0.5 : next;
    }

  private:
    bool _enabled;
    double _quiet = 0;
    bool _changedWhileIdle = false;
    // The frame before asked for the very next one.
    bool _askedNextFrame = false;
};

}  // namespace mj
