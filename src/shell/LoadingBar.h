#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// A scene load started by a control: the control goes, a progress bar comes, and the named
// scene loads in the background while the bar fills with its progress.
class LoadingBar : public ComponentBase<LoadingBar> {
  public:
    Image* loadingSlider = nullptr;
    GameObject* ContinueBtn = nullptr;
    GameObject* ProgressBarPanel = nullptr;
    std::string SceneName;

    // Binds the continue control's click (when it is a button) to ContinueBtnPressed.
    void Start() override;
    void ContinueBtnPressed();

  private:
    Routine LoadRoutine();
};

}  // namespace mj
