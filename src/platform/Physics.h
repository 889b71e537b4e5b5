#pragma once

#include "platform/Component.h"

namespace mj {

// A body the engine's physics moves while it is not kinematic: it falls under gravity
// (the engine's gravity vector) and spins as it goes.
class RigidBody : public ComponentBase<RigidBody> {
  public:
    bool isKinematic = true;
    Vector3 velocity;
    float angularVelocity = 0;  // degrees per second around the view axis

    void Update() override;
};

}  // namespace mj
