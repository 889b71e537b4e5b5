/*
 * Keeps the scene tree and answers questions about it by walking the parent pointers on each call,
 * with no cached result to refresh. Changes of activity or parent are reported to the engine
 * through HierarchyChanged, and new components through OnComponentAdded.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Ui.h"

namespace mj {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), _engine(&engine) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_active) return false;
    return true;
}

Vector3 GameObject::Position() const {
    if (!_parent) return localPosition;
    Vector3 base = _parent->Position();
    Vector3 s = _parent->localScale;
    return {base.x + localPosition.x * s.x, base.y + localPosition.y * s.y,
            base.z + localPosition.z * s.z};
}

void GameObject::SetPosition(Vector3 world) {
    if (!_parent) {
        localPosition = world;
        return;
    }
    Vector3 base = _parent->Position();
    Vector3 s = _parent->localScale;
    // Inverts Position(): world 10, base 4 and scale 2 store 3, since 4 + 3 * 2 = 10. A zero scale
    // cannot be inverted, so the offset is kept undivided.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localPosition = {div(world.x - base.x, s.x), div(world.y - base.y, s.y),
                     div(world.z - base.z, s.z)};
}

void GameObject::SetActive(bool active) {
    if (active == _active) return;
    _active = active;
    _engine->HierarchyChanged();
}

// localPosition is left as it was, so the world position can change with the new parent.
void GameObject::SetParent(GameObject* parent) {
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    _engine->HierarchyChanged();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // Set before the engine is told, so the component already knows its object.
    c->_object = this;
    Component* raw = c.get();
    if (!_element) _element = dynamic_cast<UiElement*>(raw);
    _components.push_back(std::move(c));
    _engine->OnComponentAdded(raw);
}

}  // namespace mj
