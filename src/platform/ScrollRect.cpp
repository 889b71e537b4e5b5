/*
 * Turns drag events into content movement and, after release, into a decaying glide. The drag
 * handlers set the position from where the drag began, while Update derives the velocity from how
 * far the content moved between frames. Releasing leaves that velocity in place for later Updates
 * to spend. Without content, nothing moves, but drag events still reach the sibling components.
 */
#include "platform/ScrollRect.h"

#include <cmath>

#include "platform/AnchoredPosition.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace mj {

namespace {
constexpr float kRestingSpeed = 1.0f;  // units per second below which the content stops
}

Vector2 ScrollRect::ContentPosition() const {
    return content ? GetAnchoredPosition(*content) : Vector2{};
}

void ScrollRect::SetContentPosition(Vector2 position) {
    if (content) SetAnchoredPosition(*content, position);
}

template <class Handler>
void ScrollRect::PassOn(Handler handler, const PointerEvent& e) {
    // A listener may add components: walk by index.
    const auto& components = gameObject().components();
    // The size is read again each turn, so a component added by a listener also gets this event.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c != this) (c->*handler)(e);
    }
}

void ScrollRect::OnDragBegin(const PointerEvent& e) {
    _dragging = true;
    _pointerStart = e.position;
    _contentStart = _previousPosition = ContentPosition();
    velocity = {0, 0};
    PassOn(&Component::OnDragBegin, e);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    if (_dragging && content) {
        // Canvas y grows downwards, anchored y upwards; the content follows the finger at
        // the size the view is drawn at.
        auto* view = gameObject().GetComponent<UiElement>();
        float scale = view ? view->CanvasScale() : 1.0f;
        // At a scale of 2, a finger moving 100 canvas units shifts the content by 50.
        Vector2 moved =
            Vector2{e.position.x - _pointerStart.x, _pointerStart.y - e.position.y} * (1 / scale);
        Vector2 target = _contentStart + moved;
        Vector2 now = ContentPosition();
        if (!horizontal) target.x = now.x;
        if (!vertical) target.y = now.y;
        SetContentPosition(target);
    }
    PassOn(&Component::OnDrag, e);
}

void ScrollRect::OnDragEnd(const PointerEvent& e) {
    _dragging = false;
    PassOn(&Component::OnDragEnd, e);
}

void ScrollRect::Update() {
    const float dt = engine().time().motionDeltaTime;
    // Also guards the division by dt below.
    if (!content || dt <= 0) return;
    Vector2 position = ContentPosition();
    if (_dragging) {
        // The speed of the finger, smoothed over a few frames.
        Vector2 frameVelocity = (position - _previousPosition) * (1.0f / dt);
        // A 0.02 s frame closes a fifth of the gap to the newest speed; from 0.1 s on it is taken
        // whole.
        velocity = velocity + (frameVelocity - velocity) * Clamp01(dt * 10);
    } else if (inertia && velocity.SqrMagnitude() > 0) {
        // The power makes the decay independent of frame rate.
        velocity = velocity * std::pow(decelerationRate, dt);
        if (velocity.SqrMagnitude() < kRestingSpeed * kRestingSpeed) velocity = {0, 0};
        if (!horizontal) velocity.x = 0;
        if (!vertical) velocity.y = 0;
        position = position + velocity * dt;
        SetContentPosition(position);
        engine().WakeWithin(0);
    } else {
        velocity = {0, 0};
    }
    _previousPosition = position;
}

}  // namespace mj
