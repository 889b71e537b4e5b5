#pragma once

#include <string>

#include "platform/Component.h"

namespace mj {

class Label;
class UiElement;

// A short message in a dark box near the top of the screen that goes away by itself: what
// just happened, where the player would not otherwise see it. The object it sits on is
// the box; it is shown by Show and hidden again after `seconds`.
class Toast : public ComponentBase<Toast> {
  public:
    Label* text = nullptr;
    float topInset = 76;  // canvas units from the top of the screen to the box
    float seconds = 4;
    static constexpr float kWidth = 640;  // the box's width where the screen has room

    void Show(const std::string& message);
    void Update() override;

  private:
    void Place();
    float _left = 0;
};

}  // namespace mj
