#pragma once

#include <optional>
#include <set>

#include "platform/Input.h"

union SDL_Event;

namespace mj {

class CanvasFit;

// Turns SDL events into the engine's input. Touch and the mouse are one pointer: the mouse
// events SDL makes up from touches and the touches it makes up from the mouse are dropped,
// so one press is one press. Escape and the Android back key are the back key (Escape).
// A key pressed and released between two frames still counts as held for one frame, and so
// does a modifier (Shift, Ctrl) released between two frames in which another key went down.
class SdlInput {
  public:
    explicit SdlInput(Input& input) : _input(input) {}

    // What the event asks of the window itself.
    enum class Action { None, Quit, ToggleFullscreen, Redraw };
    Action Handle(const SDL_Event& event, const CanvasFit& box);
    // Call after each frame: releases keys that went up before the frame could see them.
    void AfterFrame();

    static std::optional<Key> MapKey(int keycode);

  private:
    void KeyDown(Key k);
    void KeyUp(Key k);
    void Press(Vector2 canvas);
    void Move(Vector2 canvas);
    void Release(Vector2 canvas);

    Input& _input;
    std::set<Key> _seenThisFrame;  // pressed since the last frame
    std::set<Key> _releaseAfterFrame;
    bool _pressed = false;
    long long _finger = -1;  // the finger that owns the pointer, if a touch does
};

}  // namespace mj
