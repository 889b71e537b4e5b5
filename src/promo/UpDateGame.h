#pragma once

#include "platform/Component.h"

namespace mj {

// The update prompt: shown at start when the version last published in the catalogue is
// not, character for character, the running one.
class UpDateGame : public ComponentBase<UpDateGame> {
  public:
    GameObject* upgradePopUp = nullptr;
    bool restrictUpdate = false;

    bool isUpdateRequire() const;
    void Start() override;
    // Opens this app's store page; the prompt stays.
    void btnUpdate();
    // Hides the prompt unless the update is compulsory.
    void btnCancel();
};

}  // namespace mj
