#pragma once

#include <nlohmann/json.hpp>

namespace mj {

class Game;

// What the game shows, as one JSON object, read from the controller and its table model:
//   isGame, selected (a tile id or null), pairs, tiles (left on the table), status (the
//   status line), timerMs, removed (the taken pairs, oldest first), redo (the undone pairs,
//   the next to redo last), free (the free tiles), onTable (per position: the tile lying
//   there or null), result (null, "victory" or "defeat"), menu ("hidden", "main" or
//   "newgame"), clearable (true, false or null while unknown) and deal (the deal's id or null).
// The scripted driver prints it as its state line; the window's state file carries it too.
nlohmann::ordered_json GameSnapshot(const Game& game);

}  // namespace mj
