#include "app/KeyShortcuts.h"

#include "platform/Engine.h"

namespace mj {

void KeyShortcuts::Update() {
    for (auto& [key, action] : _keys)
        if (engine().input().GetKeyDown(key)) action();
}

}  // namespace mj
