#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// Fireworks over the canvas: bursts of sparks that rise, spread and fade for as long as
// the object is active. The backend only draws the sparks, each where it is and where it
// was the frame before, so a frame redraws the patches they cover and not the screen.
class Fireworks : public ComponentBase<Fireworks> {
  public:
    struct Spark {
        Vector2 position;
        Vector2 previous;  // where it was drawn the frame before
        Vector2 velocity;
        Color color;
        float life;  // seconds left
        float size;
    };

    Rect area{0, 0, 1280, 720};  // canvas units; the object's UI rectangle when it has one
    float burstInterval = 0.45f;
    const std::vector<Spark>& Sparks() const { return _sparks; }

    void Update() override;

  private:
    void Burst();
    std::vector<Spark> _sparks;
    float _untilBurst = 0;
    int64_t _lastFrame = -2;
};

}  // namespace mj
