#pragma once

#include <string>

#include "platform/Component.h"

namespace mj {

// A debug overlay with the smoothed frame time and frame rate in the screen's upper left
// corner. F3 shows and hides it; it starts hidden.
class FPSDisplay : public ComponentBase<FPSDisplay> {
  public:
    float deltaTime = 0;  // seconds, smoothed
    bool overlayShown = false;

    void Update() override;
    void OnGUI(Gui& gui) override;
    // "16.7 ms (60 fps)" for the current smoothed frame time.
    std::string Text() const;
};

}  // namespace mj
