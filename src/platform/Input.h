#pragma once

#include <deque>
#include <optional>
#include <set>

#include "platform/Math.h"

namespace mj {

// Shift and Ctrl stand for either key of the pair.
enum class Key { Escape, F3, F11, H, W, U, M, N, A, S, Y, Space, Shift, Ctrl };

enum class PointerPhase { Down, Move, Up };

struct PointerInput {
    PointerPhase phase;
    Vector2 position;  // canvas units
};

// Input of the current frame, filled by the backend before the frame runs.
class Input {
  public:
    // Held keys: a key is held in a frame from its press until its release.
    bool GetKey(Key k) const { return _held.count(k) > 0; }
    bool GetKeyDown(Key k) const { return _pressed.count(k) > 0; }
    void SetKeyHeld(Key k, bool held);
    void PushPointer(PointerPhase phase, Vector2 position) {
        _pointer.push_back({phase, position});
    }

    // Where a mouse rests over the window (none on a touch screen, or when it left it):
    // controls under it show that a click would reach them.
    void SetHover(std::optional<Vector2> position) { _hover = position; }
    std::optional<Vector2> Hover() const { return _hover; }

    // Used by the engine.
    std::deque<PointerInput>& PendingPointer() { return _pointer; }
    void EndFrame() { _pressed.clear(); }
    Vector2 lastPointer;

  private:
    std::set<Key> _held;
    std::set<Key> _pressed;
    std::deque<PointerInput> _pointer;
    std::optional<Vector2> _hover;
};

inline void Input::SetKeyHeld(Key k, bool held) {
    if (held) {
        if (!_held.count(k)) _pressed.insert(k);
        _held.insert(k);
    } else {
        _held.erase(k);
    }
}

}  // namespace mj
