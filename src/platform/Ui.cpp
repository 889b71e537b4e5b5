/*
 * Works out where UI elements stand on the canvas, and carries out presses on buttons and toggles
 * and the key hold of screen covers. Layout is computed afresh on each call and nothing is stored:
 * LayoutRect gives a rectangle in the parent's units, OwnScale its shrink, and CanvasRect combines
 * both along the chain of parents. Sizes are asked upwards through ParentSize, stack heights
 * downwards through StackedAt. Toggles and their group call each other, and SetIsOn's check for an
 * unchanged value keeps that exchange finite.
 */
#include "platform/Ui.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace mj {

const UiElement* UiElement::ParentElement() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* ui = p->GetComponent<UiElement>()) return ui;
    return nullptr;
}

Vector2 UiElement::ParentSize() const {
    if (const UiElement* parent = ParentElement()) {
        Rect r = parent->LayoutRect();
        return {r.w, r.h};
    }
    return gameObject().engine().CanvasSize();
}

bool UiElement::TakesRoom() const {
    if (!gameObject().activeSelf()) return false;
    if (!collapseWhenEmpty) return true;
    for (GameObject* c : gameObject().children())
        if (c->activeSelf() && c->GetComponent<UiElement>()) return true;
    return false;
}

float UiElement::Height() const {
    // Asks the children for Height, not LayoutRect: a filling or centred child's LayoutRect asks
    // for this element's size and would recurse without end.
    return stackChildren && fitHeight ? StackedY(nullptr) + stackBottom : rect.h;
}

float UiElement::StackedY(const UiElement* child) const {
    return StackedAt(child).y;
}

Vector2 UiElement::StackedAt(const UiElement* child) const {
    float x = 0, y = 0, tallest = 0;
    bool first = true;
    for (GameObject* c : gameObject().children()) {
        auto* e = c->GetComponent<UiElement>();
        // A hidden child is skipped unless it is the one asked about, so it still gets the place
        // it would take.
        if (!e || (!e->TakesRoom() && e != child)) continue;
        if (columnWidth > 0 && e->newColumn && !first) {
            tallest = std::max(tallest, y);
            x += columnWidth;
            y = 0;
        }
        first = false;
        // Children with gaps 10 and 5 and heights 40 and 20 stand at 10 and 55; a null child
        // matches none, so the loop runs through and gives the height, 75.
        y += e->rect.y;
        if (e == child) return {x, y};
        y += e->Height();
    }
    return {x, std::max(tallest, y)};
}

Rect UiElement::LayoutRect() const {
    if (fit == UiFit::Fill) {
        Vector2 parent = ParentSize();
        return {0, 0, parent.x, parent.y};
    }
    Rect r = rect;
    r.h = Height();
    if (fit == UiFit::Centre) {
        Vector2 parent = ParentSize();
        return {(parent.x - r.w) / 2, (parent.y - r.h) / 2, r.w, r.h};
    }
    if (const UiElement* parent = ParentElement(); parent && parent->stackChildren) {
        Vector2 at = parent->StackedAt(this);
        r.x += at.x;
        // Replaced, not added to, because StackedAt has already counted rect.y as the gap.
        r.y = at.y;
    }
    return r;
}

float UiElement::OwnScale() const {
    float h = Height();
    if (fit != UiFit::Centre || rect.w <= 0 || h <= 0) return scale;
    Vector2 parent = ParentSize();
    // In a 720 x 1280 parent with margin 12, an 800 x 600 element gets min(696/800, 1256/600) =
    // 0.87. The clamp below means fitting never enlarges.
    float room = std::min((parent.x - 2 * fitMargin) / rect.w, (parent.y - 2 * fitMargin) / h);
    return scale * std::clamp(room, 0.05f, 1.0f);
}

float UiElement::CanvasScale() const {
    float s = 1;
    for (const UiElement* e = this; e; e = e->ParentElement()) s *= e->OwnScale();
    return s;
}

Rect UiElement::CanvasRect() const {
    // From the root down: a parent's content maps to the canvas as origin + point * scale,
    // and each element is scaled about its own centre within its parent.
    constexpr int kDeepest = 32;
    const UiElement* chain[kDeepest];
    int n = 0;
    for (const UiElement* e = this; e && n < kDeepest; e = e->ParentElement()) chain[n++] = e;
    Vector2 origin{0, 0};
    float factor = 1;
    Rect r;
    for (int i = n - 1; i >= 0; --i) {
        r = chain[i]->LayoutRect();
        float own = factor * chain[i]->OwnScale();
        Vector2 centre = origin + r.Center() * factor;
        // A root 720 wide at x 0 with scale 0.5 keeps its centre at 360, so its left edge moves to
        // 180.
        origin = {centre.x - r.w * own / 2, centre.y - r.h * own / 2};
        factor = own;
    }
    return {origin.x, origin.y, r.w * factor, r.h * factor};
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
    // Cleared even when the button was disabled during the press, so it is not left drawn as held.
    pressed = false;
    if (interactable) Click();
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    // Stored before the group and listeners are told, so they already see the new value.
    _isOn = on;
    if (on && group) group->NotifyOn(this);
    onValueChanged.Invoke(on);
}

void Toggle::Click() {
    if (!interactable) return;
    // Only presses are held to this rule; SetIsOn(false) from code still switches the last one
    // off.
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

void ScreenCover::Awake() {
    engine().AddScreenCover(this);
}

void ScreenCover::OnDestroy() {
    // Needed before removal, so that a cover destroyed while in front does not keep the keys.
    StepBack();
    engine().RemoveScreenCover(this);
}

void ScreenCover::StandInFront() {
    _inFront = true;
    engine().input().HoldKeys(this);
}

void ScreenCover::StepBack() {
    // Makes a second call harmless, as when OnDestroy follows an explicit StepBack.
    if (!_inFront) return;
    _inFront = false;
    engine().input().ReleaseKeys(this);
}

}  // namespace mj
