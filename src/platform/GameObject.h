#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace mj {

class Engine;
class Gui;
class UiElement;

// A scene object: name, active flag, parent, transform and components. The engine owns
// every object; parents only point at their children.
class GameObject {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *_engine; }

    std::string name;

    // Transform. The position is relative to the parent; scene (world) positions add the
    // parents' positions, each scaled by its own parent's scale.
    Vector3 localPosition;
    Vector3 localEulerAngles;  // degrees
    Vector3 localScale{1, 1, 1};
    Vector3 Position() const;
    void SetPosition(Vector3 world);

    bool activeSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return _parent; }
    void SetParent(GameObject* parent);
    const std::vector<GameObject*>& children() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    GameObject* Child(int i) const { return _children.at(static_cast<size_t>(i)); }

    // Survives scene loads (applies to the object and its children).
    bool dontDestroyOnLoad = false;
    bool destroyed() const { return _destroyed; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Component* base = raw;
        base->_updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        base->_draws = !std::is_same_v<decltype(&T::OnGUI), void (Component::*)(Gui&)>;
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : _children)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> c);

    Engine* _engine;
    // The first UI element among the components, the one looked up most (every layout
    // step asks a parent for it): kept when attached, so finding it casts nothing.
    UiElement* _element = nullptr;
    bool _active = true;
    bool _destroyed = false;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
};

template <>
inline UiElement* GameObject::GetComponent<UiElement>() const {
    return _element;
}

}  // namespace mj
