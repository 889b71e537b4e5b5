#include "platform/Ui.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace mj {

Rect UiElement::CanvasRect() const {
    Rect r = rect;
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        if (auto* ui = p->GetComponent<UiElement>()) {
            r.x += ui->rect.x;
            r.y += ui->rect.y;
        }
    }
    return r;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    // Resized about its centre, so icons of different sizes stay lined up.
    if (auto* ui = gameObject().GetComponent<UiElement>()) {
        Vector2 centre = ui->rect.Center();
        ui->rect.w = static_cast<float>(sprite->Width());
        ui->rect.h = static_cast<float>(sprite->Height());
        ui->rect.x = centre.x - ui->rect.w / 2;
        ui->rect.y = centre.y - ui->rect.h / 2;
    }
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed = false;
    if (interactable) Click();
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    _isOn = on;
    if (on && group) group->NotifyOn(this);
    onValueChanged.Invoke(on);
}

void Toggle::Click() {
    if (!interactable) return;
    if (_isOn && group && !group->allowSwitchOff) return;
    SetIsOn(!_isOn);
}

void ToggleGroup::Register(Toggle* t) {
    toggles.push_back(t);
    t->group = this;
}

void ToggleGroup::NotifyOn(Toggle* t) {
    for (Toggle* other : toggles)
        if (other != t) other->SetIsOn(false);
}

bool ToggleGroup::AnyOn() const {
    for (Toggle* t : toggles)
        if (t->isOn()) return true;
    return false;
}

void ScreenCover::Awake() {
    engine().AddScreenCover(this);
}

void ScreenCover::OnDestroy() {
    StepBack();
    engine().RemoveScreenCover(this);
}

void ScreenCover::StandInFront() {
    _inFront = true;
    engine().input().HoldKeys(this);
}

void ScreenCover::StepBack() {
    if (!_inFront) return;
    _inFront = false;
    engine().input().ReleaseKeys(this);
}

}  // namespace mj
