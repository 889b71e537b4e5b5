#pragma once

#include <string>

#include "platform/Component.h"

namespace mj {

// A debug overlay with the smoothed frame time and frame rate in the screen's upper left
// corner, below the game's own bar, on a light backing that reads on any background. F3
// shows and hides it; it starts hidden.
class FPSDisplay : public ComponentBase<FPSDisplay> {
  public:
    float deltaTime = 0;  // seconds, smoothed
    bool overlayShown = false;
    float topInset = 0;  // canvas units kept free at the top of the screen (a bar's height)

    void Update() override;
    void OnGUI(Gui& gui) override;
    // "16.7 ms (60 fps)" for the current smoothed frame time.
    std::string Text() const;
};

}  // namespace mj
