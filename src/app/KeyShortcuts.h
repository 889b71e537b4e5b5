#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Input.h"

namespace mj {

// Keys for the overlay's controls; they act while the object (the overlay) is shown.
class KeyShortcuts : public ComponentBase<KeyShortcuts> {
  public:
    void Add(Key key, std::function<void()> action) { _keys.emplace_back(key, std::move(action)); }
    void Update() override;

  private:
    std::vector<std::pair<Key, std::function<void()>>> _keys;
};

}  // namespace mj
