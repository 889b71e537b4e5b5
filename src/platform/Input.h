#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <vector>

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
//
// A layer in front of the whole game (an ad) can hold the keys: while it does, GetKey and
// GetKeyDown answer false to everyone, and only the topmost holder reads them, with
// KeyDownFor. A key that is down when the last holder lets go stays unseen until it is
// released, so the press that closed an ad does not also act on the game.
class Input {
  public:
    // Held keys: a key is held in a frame from its press until its release.
    bool GetKey(Key k) const { return _holders.empty() && _held.count(k) > 0 && !Swallowed(k); }
    bool GetKeyDown(Key k) const { return _holders.empty() && _pressed.count(k) > 0; }
    void SetKeyHeld(Key k, bool held);
    void PushPointer(PointerPhase phase, Vector2 position) {
        _pointer.push_back({phase, position});
    }

    // Where a mouse rests over the window (none on a touch screen, or when it left it):
    // controls under it show that a click would reach them.
    void SetHover(std::optional<Vector2> position) { _hover = position; }
    std::optional<Vector2> Hover() const { return _hover; }

    void HoldKeys(const void* holder);
    void ReleaseKeys(const void* holder);
    bool KeysHeld() const { return !_holders.empty(); }
    // A press in this frame, as the topmost holder of the keys reads it.
    bool KeyDownFor(const void* holder, Key k) const {
        return !_holders.empty() && _holders.back() == holder && _pressed.count(k) > 0;
    }

    // Used by the engine.
    std::deque<PointerInput>& PendingPointer() { return _pointer; }
    void EndFrame() { _pressed.clear(); }
    Vector2 lastPointer;

  private:
    bool Swallowed(Key k) const { return _swallowed.count(k) > 0; }

    std::set<Key> _held;
    std::set<Key> _pressed;
    std::set<Key> _swallowed;
    std::vector<const void*> _holders;
    std::deque<PointerInput> _pointer;
    std::optional<Vector2> _hover;
};

inline void Input::SetKeyHeld(Key k, bool held) {
    if (held) {
        if (!_held.count(k)) _pressed.insert(k);
        _held.insert(k);
    } else {
        _held.erase(k);
        _swallowed.erase(k);
    }
}

inline void Input::HoldKeys(const void* holder) {
    if (std::find(_holders.begin(), _holders.end(), holder) == _holders.end())
        _holders.push_back(holder);
}

inline void Input::ReleaseKeys(const void* holder) {
    const auto found = std::find(_holders.begin(), _holders.end(), holder);
    if (found == _holders.end()) return;
    _holders.erase(found);
    if (_holders.empty()) {
        _swallowed.insert(_held.begin(), _held.end());
        _pressed.clear();
    }
}

}  // namespace mj
