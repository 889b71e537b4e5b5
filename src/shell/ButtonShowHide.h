#pragma once

#include <vector>

#include "platform/Component.h"

namespace mj {

// A button that shows or hides a group of objects, flipping with each click.
class ButtonShowHide : public ComponentBase<ButtonShowHide> {
  public:
    bool startShowGroup = false;
    std::vector<GameObject*> showHideGroup;
    bool show = false;

    void Start() override;
    void ShowHideUpdate();
    void Click();
};

}  // namespace mj
