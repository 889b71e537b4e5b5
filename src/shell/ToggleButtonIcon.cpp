/*
 * Start sets the icon at once, and later changes reach the same SetIcon through Click; it does
 * nothing unless both image and toggle are there.
 */
#include "shell/ToggleButtonIcon.h"

#include "platform/GameObject.h"

namespace mj {

void ToggleButtonIcon::Start() {
    toggleButton = gameObject().GetComponent<Toggle>();
    if (toggleButton) toggleButton->onValueChanged.AddListener([this](bool v) { Click(v); });
    SetIcon();
}

void ToggleButtonIcon::SetIcon() {
    auto* image = gameObject().GetComponent<Image>();
    if (!image || !toggleButton) return;
    image->sprite = toggleButton->isOn() ? onIcon : offIcon;
}

void ToggleButtonIcon::Click(bool) {
    SetIcon();
}

}  // namespace mj
