#pragma once

#include "platform/Math.h"
#include "platform/Ui.h"

namespace mj {

// Layout code that slides things around (the scroll view, the more-games pager) measures a
// UI element from the centre of its parent's rectangle to its own centre, with x to the
// right and y up. These helpers read and write the element's rectangle in those terms; an
// element without a UI parent is measured against the canvas.
Rect ParentRect(const UiElement& element);
Vector2 GetAnchoredPosition(const UiElement& element);
void SetAnchoredPosition(UiElement& element, Vector2 position);

// The size relative to the anchors: along an axis the element stretches over, the parent's
// size plus the given value; along the others the value itself. The centre stays put.
void SetSizeDelta(UiElement& element, Vector2 sizeDelta, bool stretchX, bool stretchY);

}  // namespace mj
