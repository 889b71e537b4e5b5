/*
 * Passes a component's requests to the engine, reached through the object it is attached to, and
 * lets routine handles share the state of their routine.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace mj {

bool RoutineHandle::Running() const {
    return _state && !_state->stopped;
}

void RoutineHandle::Stop() {
    if (_state) _state->Stop();
}

Engine& Component::engine() const {
    return _object->engine();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return engine().StartRoutine(this, std::move(routine));
}

void Component::SetResting(bool resting) {
    if (resting == _resting) return;
    _resting = resting;
    // Before attachment only the flag changes; the update walk copies it when built.
    if (_object) _object->engine().NoteResting(*this);
}

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
    engine().Invoke(this, std::move(fn), delaySeconds);
}

}  // namespace mj
