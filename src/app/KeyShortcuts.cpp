/*
 * Checks every registered shortcut each frame; one without a companion key fires whatever else is
 * held.
 */
#include "app/KeyShortcuts.h"

#include "platform/Engine.h"

namespace mj {

void KeyShortcuts::Update() {
    const Input& input = engine().input();
    for (const Shortcut& s : _keys)
        if (input.GetKeyDown(s.key) && (!s.with || input.GetKey(*s.with))) s.action();
}

}  // namespace mj
