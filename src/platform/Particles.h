#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// Fireworks over the canvas: bursts of sparks that rise, spread and fade for `duration`
// seconds after the object turns active; then the last sparks burn out and the screen is
// still. The backend only draws the sparks.
class Fireworks : public ComponentBase<Fireworks> {
  public:
    struct Spark {
        Vector2 position;
        Vector2 velocity;
        Color color;
        float life;  // seconds left
        float size;
    };

    Rect area{0, 0, 1280, 720};  // canvas units; the object's UI rectangle when it has one
    float burstInterval = 0.45f;
    float duration = 5.0f;  // seconds of bursts each time the object is shown
    const std::vector<Spark>& Sparks() const { return _sparks; }

    void Update() override;

  private:
    void Burst();
    std::vector<Spark> _sparks;
    float _untilBurst = 0;
    float _shown = 0;  // seconds since the object turned active
    int64_t _lastFrame = -2;
};

}  // namespace mj
