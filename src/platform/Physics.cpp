/*
 * Moves and spins a free body by one frame's motion time; a kinematic one rests.
 */
#include "platform/Physics.h"

#include "platform/Engine.h"

namespace mj {

void RigidBody::Update() {
    if (_kinematic) {
        Rest();  // until it is set free
        return;
    }
    engine().WakeWithin(0);
    float dt = engine().time().motionDeltaTime;
    // Velocity changes first, so this frame's move already includes its gravity.
    velocity = velocity + engine().gravity * dt;
    GameObject& o = gameObject();
    o.localPosition = o.localPosition + velocity * dt;
    o.localEulerAngles.z += angularVelocity * dt;
}

}  // namespace mj
