#pragma once

struct SDL_Window;

namespace mj {

// Whether something manages the window: on X, a window manager that names itself on the
// root window as managers do (a name left behind by one that has gone does not count); on
// Wayland, Windows and macOS the system itself always does; on a console or SDL's dummy and
// offscreen drivers nothing does. Fullscreen is asked of the manager where there is one;
// where there is none, no one would answer.
bool WindowIsManaged(SDL_Window* window);

}  // namespace mj
