// Input routing: a press, its drag and its release, to the component that takes them.
#include "platform/Engine.h"
#include "platform/Ui.h"

namespace mj {

namespace {
constexpr float kDragThreshold = 8.0f;  // canvas units a press moves before it is a drag
}  // namespace

void Engine::RouteInput() {
    auto& queue = _input.PendingPointer();
    bool any = !queue.empty();
    while (!queue.empty()) {
        PointerInput p = queue.front();
        queue.pop_front();
        _input.lastPointer = p.position;
        switch (p.phase) {
            case PointerPhase::Down:
                PressAt(p.position);
                break;
            case PointerPhase::Move:
                MoveTo(p.position);
                break;
            case PointerPhase::Up:
                ReleaseAt(p.position);
                break;
        }
    }
    UpdateHover(any);
}

void Engine::PressAt(Vector2 p) {
    Hit hit = HitTest(p);
    _press = {};
    _press.active = true;
    _press.start = _press.last = p;
    _press.object = hit.object;
    _press.handler = hit.handler;
    if (!hit.object) return;
    PointerEvent e{p, {0, 0}};
    if (hit.ui) {
        if (hit.handler && hit.handler->HandlesTouch()) hit.handler->OnTouch(e);
        return;
    }
    // A scene object: every component of it hears the press.
    for (size_t i = 0; i < hit.object->_components.size(); ++i)
        hit.object->_components[i]->OnTouch(e);
}

void Engine::MoveTo(Vector2 p) {
    if (!_press.active) return;
    PointerEvent e{p, p - _press.last};
    _press.last = p;
    Component* h = _press.handler;
    if (!h || !h->HandlesDrag()) return;
    if (!_press.dragging) {
        if ((p - _press.start).SqrMagnitude() < kDragThreshold * kDragThreshold) return;
        _press.dragging = true;
        h->OnDragBegin(e);
    }
    h->OnDrag(e);
}

void Engine::ReleaseAt(Vector2 p) {
    if (!_press.active) return;
    Press press = _press;
    _press = {};
    PointerEvent e{p, p - press.last};
    Component* h = press.handler;
    if (!h) return;
    if (press.dragging) {
        h->OnDragEnd(e);
        return;
    }
    // A click counts when the release is still over the element that was pressed.
    Hit hit = HitTest(p);
    if (hit.handler == h)
        h->OnPointerUp(e);
    else if (auto* b = dynamic_cast<Button*>(h))
        b->pressed = false;
}

void Engine::SetHovered(Component* c, bool on) {
    if (auto* b = dynamic_cast<Button*>(c)) b->hovered = on;
    if (auto* t = dynamic_cast<Toggle*>(c)) t->hovered = on;
}

void Engine::UpdateHover(bool pressedOrReleased) {
    std::optional<Vector2> hover = _input.Hover();
    bool hiddenNow = _hovered && !_hovered->gameObject().ActiveInHierarchy();
    // Looked up again only when the mouse moved, a press changed what is shown, or the
    // control under it went away: a still mouse costs nothing.
    bool moved = hover.has_value() != _lastHover.has_value() ||
                 (hover && _lastHover && (*hover - *_lastHover).SqrMagnitude() > 0.01f);
    if (!moved && !pressedOrReleased && !hiddenNow) return;
    _lastHover = hover;
    Component* now = nullptr;
    if (hover) {
        Hit hit = HitTest(*hover);
        if (hit.ui && (dynamic_cast<Button*>(hit.handler) || dynamic_cast<Toggle*>(hit.handler)))
            now = hit.handler;
    }
    if (now == _hovered) return;
    if (_hovered) SetHovered(_hovered, false);
    _hovered = now;
    if (_hovered) SetHovered(_hovered, true);
}

}  // namespace mj
