#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace mj {

class Engine;
class GameObject;
class Gui;
struct RoutineState;

// A pointer event in canvas coordinates (the 1280x720 reference canvas, y down).
struct PointerEvent {
    Vector2 position;
    Vector2 delta;
};

// A handle to a running routine: it can be stopped, and tells whether it still runs.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}
    bool Running() const;
    void Stop();

  private:
    std::shared_ptr<RoutineState> _state;
};

// A behaviour attached to a scene object. The frame loop calls the entry points:
// Awake when created, Start once before its first frame, Update every frame while the
// object is active, the touch and drag handlers on input, OnGUI for the immediate-mode
// overlay. A component reaches the engine through its object.
class Component {
  public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *_object; }
    Engine& engine() const;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTouch(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnDragBegin(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnDragEnd(const PointerEvent&) {}
    virtual void OnGUI(Gui&) {}
    virtual void OnDestroy() {}
    // True for components that want drag events (the pager); a press on them starts a drag.
    virtual bool HandlesDrag() const { return false; }
    // True for components that react to a press (buttons, toggles, tiles).
    virtual bool HandlesTouch() const { return false; }

    // Starts a routine owned by this component; its first step runs before this returns.
    RoutineHandle StartRoutine(Routine routine);
    // Calls fn after the given seconds of game time, unless this component is destroyed first.
    void Invoke(std::function<void()> fn, float delaySeconds);

    // A component whose Update has nothing to do in its present state (a tile lying still,
    // an animation not playing) rests: the frames pass it by until whatever changes that
    // state wakes it, in time for its Update in that very frame.
    void Rest() { SetResting(true); }
    void Wake() { SetResting(false); }
    bool Resting() const { return _resting; }

    bool started = false;
    bool awoken = false;

    // Makes a copy for a cloned object (null for components that are never cloned);
    // references to other objects are the clone's to fix.
    virtual std::unique_ptr<Component> Clone() const = 0;

  private:
    friend class Engine;
    friend class GameObject;
    void SetResting(bool resting);
    GameObject* _object = nullptr;
    // Whether the kind overrides Update, and OnGUI (told by AddComponent; a copy keeps
    // them): the frame's walks call only those.
    bool _updates = true;
    bool _draws = true;
    bool _resting = false;
    int32_t _walkIndex = -1;  // of its entry in the engine's update walk, when it has one
};

// Implements Clone through the copy constructor.
template <class Derived>
class ComponentBase : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        copy->started = false;
        copy->awoken = false;
        return copy;
    }
};

}  // namespace mj
