#pragma once

#include "platform/Component.h"
#include "platform/Texture.h"
#include "platform/Ui.h"

namespace mj {

// A toggle whose icon follows its state: the image on the same object shows onIcon while
// the toggle is on and offIcon while it is off.
class ToggleButtonIcon : public ComponentBase<ToggleButtonIcon> {
  public:
    TexturePtr onIcon;
    TexturePtr offIcon;
    Toggle* toggleButton = nullptr;

    void Start() override;
    void SetIcon();
    // The toggle's state decides, not the value passed.
    void Click(bool newValue);
};

}  // namespace mj
