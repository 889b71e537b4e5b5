// The engine's scheduler: routines, what each one waits for, and delayed calls.
#include <algorithm>

#include "platform/Engine.h"
#include "platform/WebClient.h"

namespace mj {

// The state is queued before its first step, so a routine may start others or end inside this
// call. Its start frame bars the ordinary pass from resuming it this frame, but an EndOfFrame wait
// can still come due in the same frame.
RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->routine = std::move(routine);
    state->owner = owner;
    state->startFrame = _time.frameCount;
    _routines.push_back(state);
    Resume(*state);  // the first step runs inside the starting call
    return RoutineHandle(state);
}

// Runs one step and stores what the routine waits for next. An exception ends this routine with a
// log line and goes no further, so the other routines still run.
void Engine::Resume(RoutineState& state) {
    state.running = true;
    bool more = state.routine.Step();
    state.running = false;
    if (auto error = state.routine.Error()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            _log.Error("A routine failed: " + _log.Outside(e.what()));
        } catch (...) {
            _log.Error("A routine failed");
        }
        more = false;
    }
    // A step may stop its own routine, so the flag is read after the step returns, when running is
    // already false.
    if (!more || state.stopped) {
        state.Stop();
        return;
    }
    state.wait = state.routine.CurrentWait();
    // Time past the due point is not carried over: a 1 s wait with 0.4 s frames reaches 1.2 on the
    // third, and the next wait starts from 0.
    state.waited = 0;
}

void Engine::RunRoutines(bool endOfFrame) {
    // Steps can add to _routines, so the loop walks a copy whose shared pointers also keep every
    // state alive. Routines added meanwhile are not visited in this pass.
    auto snapshot = _routines;
    for (auto& r : snapshot) {
        if (r->stopped) continue;
        bool due = false;
        if (endOfFrame) {
            due = r->wait.kind == WaitKind::EndOfFrame;
        } else if (r->startFrame != _time.frameCount) {
            // A routine started in this frame waits at least until the next one.
            if (r->wait.kind == WaitKind::NextFrame || r->wait.kind == WaitKind::None) {
                due = true;
            } else if (r->wait.kind == WaitKind::Seconds) {
                r->waited += _time.deltaTime;
                due = r->waited >= r->wait.seconds;
            } else if (r->wait.kind == WaitKind::Reply) {
                r->waited += _time.deltaTime;
                // No request means nothing to wait for; otherwise the reply or the timeout resumes
                // the routine, whichever comes first.
                due = !r->wait.request || r->wait.request->Poll() || r->waited >= r->wait.seconds;
            }
        }
        if (due) {
            r->startFrame = -1;
            Resume(*r);
        }
    }
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](const auto& r) { return r->stopped && !r->running; }),
                    _routines.end());
}

void Engine::Invoke(Component* owner, std::function<void()> fn, float delaySeconds) {
    _delayed.push_back({owner, std::move(fn), delaySeconds, _time.frameCount});
}

// Due calls are moved out and run only after the list is compacted, so a call may use Invoke
// without upsetting the iteration. A call queued in frame 7 with zero delay runs in frame 8.
void Engine::RunDelayedCalls() {
    std::vector<std::function<void()>> due;
    for (auto& d : _delayed) {
        if (!d.fn || d.startFrame == _time.frameCount) continue;
        d.left -= _time.deltaTime;
        if (d.left <= 0) {
            due.push_back(std::move(d.fn));
            d.fn = nullptr;
        }
    }
    _delayed.erase(std::remove_if(_delayed.begin(), _delayed.end(),
                                  [](const DelayedCall& d) { return !d.fn; }),
                   _delayed.end());
    for (auto& fn : due) fn();
}

// How long the loop may sleep, where 0 means run a frame now. With _wakeWithin at 1, a 3 s wait
// that has used 2.5 gives 0.5, and a delayed call with 0.25 left lowers that to 0.25.
double Engine::SecondsUntilDue() const {
    if (_startsPending || !_pendingAwake.empty() || !_pendingScene.empty() || _asyncLoad) return 0;
    double due = _wakeWithin;
    for (const auto& r : _routines) {
        if (r->stopped) continue;
        // A reply wakes the loop itself when there is a waker; without one it is polled.
        bool timed =
            r->wait.kind == WaitKind::Seconds || (r->wait.kind == WaitKind::Reply && _waker);
        if (!timed) return 0;
        due = std::min(due, std::max(0.0, static_cast<double>(r->wait.seconds - r->waited)));
    }
    for (const auto& d : _delayed)
        if (d.fn) due = std::min(due, std::max(0.0, static_cast<double>(d.left)));
    return due;
}

int Engine::RunningRoutineCount() const {
    return static_cast<int>(std::count_if(_routines.begin(), _routines.end(),
                                          [](const auto& r) { return !r->stopped; }));
}

}  // namespace mj
