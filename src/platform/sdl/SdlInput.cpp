/*
 * Handle routes each SDL event either back to its caller, as an action on the window, or into the
 * shared Input as keys, hover and pointer phases. Positions are turned into canvas units first, so
 * mouse and touch feed the same Press, Move and Release. Those three share _pressed, which keeps
 * every Move and Up between a Down and its Up, while _finger tells whether a touch or the mouse
 * holds that press. Key releases may be put off, so AfterFrame has to run once per frame or such
 * keys stay held.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include "platform/sdl/CanvasFit.h"

namespace mj {

std::optional<Key> SdlInput::MapKey(int keycode) {
    switch (keycode) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F11:
            return Key::F11;
        case SDLK_h:
            return Key::H;
        case SDLK_w:
            return Key::W;
        case SDLK_u:
            return Key::U;
        case SDLK_m:
            return Key::M;
        case SDLK_n:
            return Key::N;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_y:
            return Key::Y;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Ctrl;
        default:
            return std::nullopt;
    }
}

void SdlInput::KeyDown(Key k) {
    // Pressed again before the frame ended: a release still waiting from the first press would let
    // go of a key that is down.
    _releaseAfterFrame.erase(k);
    _seenThisFrame.insert(k);
    _input.SetKeyHeld(k, true);
}

void SdlInput::KeyUp(Key k) {
    // Released before any frame saw it held: keep it held through the next frame. So is a
    // modifier let go in the same batch as a key it went with (Ctrl+Y typed quickly).
    bool modifier = k == Key::Shift || k == Key::Ctrl;
    // A release does not take its key out of _seenThisFrame, so Y down, Y up, Ctrl up in one batch
    // still finds the set filled and holds Ctrl for the frame too.
    if (_seenThisFrame.count(k) || (modifier && !_seenThisFrame.empty()))
        _releaseAfterFrame.insert(k);
    else
        _input.SetKeyHeld(k, false);
}

void SdlInput::AfterFrame() {
    for (Key k : _releaseAfterFrame) _input.SetKeyHeld(k, false);
    _releaseAfterFrame.clear();
    // From here on, letting go of a key that is still down takes effect at once.
    _seenThisFrame.clear();
}

void SdlInput::Press(Vector2 canvas) {
    _pressed = true;
    _input.PushPointer(PointerPhase::Down, canvas);
}

void SdlInput::Move(Vector2 canvas) {
    if (_pressed) _input.PushPointer(PointerPhase::Move, canvas);
}

void SdlInput::Release(Vector2 canvas) {
    // A press that began off the canvas pushed no Down, so its release must push no Up.
    if (!_pressed) return;
    _pressed = false;
    _input.PushPointer(PointerPhase::Up, canvas);
}

SdlInput::Action SdlInput::Handle(const SDL_Event& e, const CanvasFit& box) {
    auto point = [&](float x, float y) { return box.PointToCanvas({x, y}); };
    // SDL gives finger positions as fractions of the window: 0.5 across a window 800 wide becomes
    // 400, the same units as the mouse. If the window is not found, the size stays 0 and the point
    // is the window's corner.
    auto finger = [&](const SDL_TouchFingerEvent& f) {
        int w = 0, h = 0;
        SDL_Window* window = SDL_GetWindowFromID(f.windowID);
        if (window) SDL_GetWindowSize(window, &w, &h);
        return point(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
    };
    switch (e.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) _input.SetHover(std::nullopt);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                return Action::Redraw;
            return Action::None;
        case SDL_KEYDOWN:
            // A repeat would mark a long-held key as newly seen and delay its release by a frame;
            // for F11 it would toggle again and again.
            if (e.key.repeat) return Action::None;
            if (e.key.keysym.sym == SDLK_F11) return Action::ToggleFullscreen;
            if (auto k = MapKey(e.key.keysym.sym)) KeyDown(*k);
            return Action::None;
        case SDL_KEYUP:
            if (auto k = MapKey(e.key.keysym.sym)) KeyUp(*k);
            return Action::None;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                _pressed)
                return Action::None;
            {
                Vector2 c = point(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                if (box.InsideCanvas(c)) {
                    _input.SetHover(c);
                    Press(c);
                }
            }
            return Action::None;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || _finger >= 0) return Action::None;
            {
                Vector2 c = point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                // Hover ends at the canvas edge, but a drag goes on beyond it, so Move gets the
                // point either way.
                _input.SetHover(box.InsideCanvas(c) ? std::optional<Vector2>(c) : std::nullopt);
                Move(c);
            }
            return Action::None;
        case SDL_MOUSEBUTTONUP:
            // While a finger holds the pointer, a mouse button going up must not end its press.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                _finger >= 0)
                return Action::None;
            Release(point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return Action::None;
        case SDL_FINGERDOWN:
            // _pressed turns away a second finger as well as a touch during a mouse press.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || _pressed) return Action::None;
            {
                Vector2 c = finger(e.tfinger);
                if (!box.InsideCanvas(c)) return Action::None;
                // Taken only once the touch is known to be on the canvas: a finger that lands
                // outside never owns the pointer.
                _finger = static_cast<long long>(e.tfinger.fingerId);
                Press(c);
            }
            return Action::None;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID ||
                static_cast<long long>(e.tfinger.fingerId) != _finger)
                return Action::None;
            Move(finger(e.tfinger));
            return Action::None;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID ||
                static_cast<long long>(e.tfinger.fingerId) != _finger)
                return Action::None;
            // Gives the pointer back, so mouse motion counts again.
            _finger = -1;
            Release(finger(e.tfinger));
            return Action::None;
        default:
            return Action::None;
    }
}

}  // namespace mj
