// What lies where on the canvas: the draw orders of the UI and of the world, and the hit test
// that finds the topmost thing under a point.
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mj {

const std::vector<GameObject*>& Engine::UiDrawOrder() const {
    // It runs every drawn frame and for every hit test: kept while the hierarchy and the
    // roots' sort orders (plain fields, so looked at each time) stay as they were.
    if (_uiOrderVersion == _hierarchyVersion) {
        bool same = true;
        for (const auto& [e, order] : _uiRoots) same = same && e->sortOrder == order;
        if (same) return _uiOrder;
    }
    _uiOrderVersion = _hierarchyVersion;
    std::vector<std::pair<GameObject*, const UiElement*>> inOrder;
    for (auto& o : _objects)
        if (!o->destroyed())
            if (auto* e = o->GetComponent<UiElement>()) inOrder.emplace_back(o.get(), e);
    std::vector<std::pair<GameObject*, const UiElement*>> roots;
    for (const auto& [o, e] : inOrder) {
        bool nested = false;
        for (GameObject* p = o->parent(); p && !nested; p = p->parent())
            nested = !p->destroyed() && p->GetComponent<UiElement>() != nullptr;
        if (!nested) roots.emplace_back(o, e);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
        return a.second->sortOrder < b.second->sortOrder;
    });
    _uiRoots.clear();
    for (const auto& [o, e] : roots) _uiRoots.emplace_back(e, e->sortOrder);
    _uiOrder.clear();
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        if (o->destroyed() || !o->activeSelf()) return;
        _uiOrder.push_back(o);
        for (GameObject* c : o->children()) visit(c);
    };
    for (const auto& [r, e] : roots)
        if (r->ActiveInHierarchy()) visit(r);
    return _uiOrder;
}

std::vector<GameObject*> Engine::WorldDrawOrder() const {
    std::vector<GameObject*> out;
    for (auto& o : _objects)
        if (!o->destroyed() && o->ActiveInHierarchy() && o->GetComponent<SpriteRenderer>())
            out.push_back(o.get());
    // Lower things first; within a height, the rows at the top of the canvas first and each
    // row from left to right, so a block's edge (down and to the right) is covered by its
    // neighbours: unturned, rows far from the viewer (higher z) come first; turned a quarter,
    // the table's left end (lower x) is at the top and its far side on the right.
    Camera* camera = MainCamera();
    bool turned = camera && camera->quarterTurn;
    std::stable_sort(out.begin(), out.end(), [turned](GameObject* a, GameObject* b) {
        Vector3 pa = a->Position(), pb = b->Position();
        if (pa.y != pb.y) return pa.y < pb.y;
        if (turned) {
            if (pa.x != pb.x) return pa.x < pb.x;
            return pa.z < pb.z;
        }
        if (pa.z != pb.z) return pa.z > pb.z;
        return pa.x < pb.x;
    });
    return out;
}

Engine::Hit Engine::HitTest(Vector2 p) const {
    const auto& ui = UiDrawOrder();
    for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
        GameObject* o = *it;
        // A plain object under a UI root (no element of its own) covers nothing.
        auto* element = o->GetComponent<UiElement>();
        if (!element || !element->CanvasRect().Contains(p)) continue;
        Component* handler = nullptr;
        for (GameObject* h = o; h && h->GetComponent<UiElement>() && !handler; h = h->parent())
            for (auto& c : h->_components)
                if (c->HandlesTouch() || c->HandlesDrag()) {
                    handler = c.get();
                    break;
                }
        auto* image = o->GetComponent<Image>();
        bool blocks = (image && image->raycastTarget) || o->GetComponent<Button>() ||
                      o->GetComponent<Toggle>();
        if (blocks) return {o, handler, true};
    }
    Camera* camera = MainCamera();
    if (!camera) return {};
    auto world = WorldDrawOrder();
    for (auto it = world.rbegin(); it != world.rend(); ++it) {
        GameObject* o = *it;
        auto* collider = o->GetComponent<BoxCollider>();
        if (!collider || !collider->enabled) continue;
        Vector2 c = camera->WorldToCanvas(o->Position());
        Vector2 size = camera->FootprintOnCanvas(collider->size);
        Rect r{c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
        if (r.Contains(p)) return {o, nullptr, false};
    }
    return {};
}

}  // namespace mj
