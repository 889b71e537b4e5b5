#pragma once

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "dealing/DealPosition.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj {

class Game;

// Runs the real game scene on the headless backend and answers one command at a time
// with the state of the game.
class Driver {
  public:
    Driver(const std::string& assetDir, std::optional<int64_t> seed);

    // Runs one command line and returns the JSON line to print.
    nlohmann::ordered_json Run(const std::string& line);
    nlohmann::ordered_json State() const;

  private:
    nlohmann::ordered_json NewGame(int layout, bool hard, std::optional<int64_t> seed);
    nlohmann::ordered_json Deal(const DealPosition& position);
    nlohmann::ordered_json Touch(int tileId);
    void RunFramesWhile(bool (Game::*running)() const);
    Game& game() const;

    HeadlessEngine _headless;
};

// Decides whether the table of one state line of "play" (its "onTable") can be cleared.
nlohmann::ordered_json SolveState(int layout, const std::string& stateLine);

// The positions of one layout right after they are built, as a JSON array.
nlohmann::ordered_json PositionsJson(int layout);

}  // namespace mj
