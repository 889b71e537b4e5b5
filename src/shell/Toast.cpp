#include "shell/Toast.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace mj {

void Toast::Show(const std::string& message) {
    if (text) text->text = message;
    // A message that replaces another gets the full time again.
    _left = seconds;
    gameObject().SetActive(true);
    Place();
}

void Toast::Place() {
    // Centred across the screen, whatever its width.
    auto* box = gameObject().GetComponent<UiElement>();
    if (!box) return;
    float width = engine().CanvasSize().x;
    if (GameObject* parent = gameObject().parent())
        if (auto* p = parent->GetComponent<UiElement>()) width = p->LayoutRect().w;
    // As wide as designed, or as the screen less a margin (a phone held upright).
    box->rect.w = std::min(kWidth, width - 24);
    if (auto* line = text ? text->gameObject().GetComponent<UiElement>() : nullptr)
        line->rect.w = box->rect.w - 32;
    box->rect.x = (width - box->rect.w) / 2;
    box->rect.y = topInset;
}

void Toast::Update() {
    Place();
    _left -= engine().time().deltaTime;
    if (_left <= 0) gameObject().SetActive(false);
}

}  // namespace mj
