/*
 * Converts between an element's rectangle, stored by its top left corner with y down, and the
 * offset of its centre from the parent's centre with y up. Only the parent's width and height
 * enter the sums.
 */
#include "platform/AnchoredPosition.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace mj {

Rect ParentRect(const UiElement& element) {
    // Ancestors without a UiElement are skipped, so the nearest one that has it counts as the
    // parent.
    for (GameObject* p = element.gameObject().parent(); p; p = p->parent())
        if (auto* ui = p->GetComponent<UiElement>()) return ui->LayoutRect();
    Vector2 canvas = element.gameObject().engine().CanvasSize();
    return {0, 0, canvas.x, canvas.y};
}

Vector2 GetAnchoredPosition(const UiElement& element) {
    const Rect parent = ParentRect(element);
    const Rect& r = element.rect;
    return {(r.x + r.w / 2) - parent.w / 2, parent.h / 2 - (r.y + r.h / 2)};
}

void SetAnchoredPosition(UiElement& element, Vector2 position) {
    const Rect parent = ParentRect(element);
    element.rect.x = parent.w / 2 + position.x - element.rect.w / 2;
    element.rect.y = parent.h / 2 - position.y - element.rect.h / 2;
}

void SetSizeDelta(UiElement& element, Vector2 sizeDelta, bool stretchX, bool stretchY) {
    // Read before the size changes, because the centre depends on the old width and height.
    const Vector2 centre = GetAnchoredPosition(element);
    const Rect parent = ParentRect(element);
    element.rect.w = stretchX ? parent.w + sizeDelta.x : sizeDelta.x;
    element.rect.h = stretchY ? parent.h + sizeDelta.y : sizeDelta.y;
    SetAnchoredPosition(element, centre);
}

}  // namespace mj
