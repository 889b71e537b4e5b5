#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/Math.h"

namespace mj {

class Engine;

// What the screen shows, for the tests that drive the real game from outside (the window
// test reads it from the state file, the browser test from the page): the scene, the phase,
// every control with its place; in the game scene the game's snapshot (the driver's state
// fields), the menu's and the result window's titles and every tile on the table with its
// place. Places are in the points of whoever asks (window points, or the page's CSS
// pixels): canvasToPoint maps a point of the 1280x720 canvas there.
nlohmann::ordered_json DescribeScreen(Engine& engine,
                                      const std::function<Vector2(Vector2)>& canvasToPoint);

}  // namespace mj
