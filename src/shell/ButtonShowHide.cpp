/*
 * Each click flips one flag and applies it to the whole group, skipping null entries.
 */
#include "shell/ButtonShowHide.h"

#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace mj {

void ButtonShowHide::Start() {
    if (auto* button = gameObject().GetComponent<Button>())
        button->onClick.AddListener([this] { Click(); });
    // Applied at once, so the group matches the flag before the first click.
    show = startShowGroup;
    ShowHideUpdate();
}

void ButtonShowHide::ShowHideUpdate() {
    for (GameObject* o : showHideGroup)
        if (o) o->SetActive(show);
}

void ButtonShowHide::Click() {
    show = !show;
    ShowHideUpdate();
}

}  // namespace mj
