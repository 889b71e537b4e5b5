#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace mj {

class UiElement;

// A scroll view: its content (a child rectangle) follows the finger along the enabled
// directions and, once let go, runs on with a decaying velocity. Positions are anchored
// positions (see AnchoredPosition.h). The scroll view takes the drag events of its area and
// passes each on to the other components of its object after moving the content, so a
// component beside it (the pager) reads the content where the finger has put it.
class ScrollRect : public ComponentBase<ScrollRect> {
  public:
    UiElement* content = nullptr;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the velocity left after one second
    Vector2 velocity;

    bool dragging() const { return _dragging; }
    Vector2 ContentPosition() const;
    void SetContentPosition(Vector2 position);

    bool HandlesDrag() const override { return true; }
    void OnDragBegin(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnDragEnd(const PointerEvent& e) override;
    void Update() override;

  private:
    template <class Handler>
    void PassOn(Handler handler, const PointerEvent& e);

    bool _dragging = false;
    Vector2 _pointerStart;
    Vector2 _contentStart;
    Vector2 _previousPosition;
};

}  // namespace mj
