#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Input.h"

namespace mj {

// Keys for the overlay's controls; they act while the object (the overlay) is shown.
class KeyShortcuts : public ComponentBase<KeyShortcuts> {
  public:
    // The action runs when the key goes down, with `with` held when one is given.
    void Add(Key key, std::function<void()> action, std::optional<Key> with = std::nullopt) {
        _keys.push_back({key, with, std::move(action)});
    }
    void Update() override;

  private:
    struct Shortcut {
        Key key;
        std::optional<Key> with;
        std::function<void()> action;
    };
    std::vector<Shortcut> _keys;
};

}  // namespace mj
