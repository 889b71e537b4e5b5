#pragma once

namespace mj {

class Engine;

// What the player is doing, in one word: "splash", "deal", "selfplay", "menu", "result",
// "play" (a game under way) or "table" (a table with no game under way).
const char* GamePhase(Engine& engine);

}  // namespace mj
