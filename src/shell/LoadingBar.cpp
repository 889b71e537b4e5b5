/*
 * The press hides the control, shows the panel and starts a coroutine that copies the load's
 * progress to the bar once a frame.
 */
#include "shell/LoadingBar.h"

#include "platform/Engine.h"

namespace mj {

void LoadingBar::Start() {
    if (!ContinueBtn) return;
    if (auto* button = ContinueBtn->GetComponent<Button>())
        button->onClick.AddListener([this] { ContinueBtnPressed(); });
}

void LoadingBar::ContinueBtnPressed() {
    if (ContinueBtn) ContinueBtn->SetActive(false);
    if (ProgressBarPanel) ProgressBarPanel->SetActive(true);
    StartRoutine(LoadRoutine());
}

Routine LoadingBar::LoadRoutine() {
    // Gives the panel time to be drawn before the load begins.
    co_await WaitForSeconds(0.1f);
    std::shared_ptr<SceneLoad> load = engine().LoadSceneAsync(SceneName);
    while (!load->isDone) {
        if (loadingSlider) loadingSlider->fillAmount = load->progress;
        co_await NextFrame{};
    }
}

}  // namespace mj
