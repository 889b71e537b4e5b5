#pragma once

#include "platform/Component.h"

namespace mj {

// Screen set-up: keeps the screen from sleeping, and gives the main camera the 16:9 shape
// whatever the screen's own (the backend letterboxes the canvas).
class multiRez : public ComponentBase<multiRez> {
  public:
    static constexpr float kAspect = 16.0f / 9.0f;
    void Awake() override;
    void Start() override;
};

}  // namespace mj
