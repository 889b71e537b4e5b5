#pragma once

#include "platform/Component.h"

namespace mj {

// A body the engine's physics moves while it is not kinematic: it falls under gravity
// (the engine's gravity vector) and spins as it goes.
class RigidBody : public ComponentBase<RigidBody> {
  public:
    // A kinematic body moves only as its object is moved; otherwise it falls and spins.
    bool IsKinematic() const { return _kinematic; }
    void SetKinematic(bool on) {
        _kinematic = on;
        if (!on) Wake();
    }
    Vector3 velocity;
    float angularVelocity = 0;  // degrees per second around the view axis

    void Update() override;

  private:
    bool _kinematic = true;
};

}  // namespace mj
