#include "Driver.h"

#include <chrono>
#include <limits>
#include <sstream>

#include "CommandLine.h"
#include "app/GameScene.h"
#include "app/GameSnapshot.h"
#include "board/TileCollection.h"
#include "dealing/Maper.h"
#include "platform/LogText.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/SolverTables.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"
#include "solver/Solver.h"

namespace mj {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 100000;  // a bound on any run of frames the driver makes
// The driver's searches are bounded by nodes, not time, so that the same script gives the
// same verdicts on any machine: about what 5 s of searching reach in a release build here.
const SolveLimits kSearch{4'000'000, std::chrono::milliseconds(0), 1u << 16};
// A solvable deal's seed search, likewise: about what a deal start's 400 ms reach.
const SolveLimits kSeedSearch{300'000, std::chrono::milliseconds(0), 1u << 16};

nlohmann::ordered_json Error(const std::string& what) {
    return {{"error", what}};
}

nlohmann::ordered_json Ids(const std::vector<int32_t>& list) {
    // An explicit array makes an empty list print as [] and not as null.
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int32_t id : list) ids.push_back(id);
    return ids;
}

// Whole decimal numbers only: "0x10", "+5", "5 " and numbers past the range are errors.
bool ParseInt(const std::string& text, long long& out) {
    return ParseWholeNumber(text, std::numeric_limits<long long>::min(),
                            std::numeric_limits<long long>::max(), out);
}
}  // namespace

// `layout` must be a valid index; at() throws std::out_of_range for any other.
nlohmann::ordered_json PositionsJson(int layout) {
    auto positions =
        TablePosition::GetTablePositions(TileCollection::Layouts().at(static_cast<size_t>(layout)));
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const TablePosition& p : positions) {
        out.push_back({{"id", p.Id},
                       {"x", p.Position.x},
                       {"floor", p.Floor},
                       {"z", p.Position.z},
                       {"left", Ids(p.Left)},
                       {"right", Ids(p.Right)},
                       {"top", Ids(p.Top)},
                       {"bottom", Ids(p.Bottom)},
                       {"edge", p.IsEdge}});
    }
    return out;
}

// Entry i of "onTable" is the id of the tile at position i, or null where the position is empty.
// Input that does not fit comes back as an error object.
nlohmann::ordered_json SolveState(int layout, const std::string& stateLine) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check catches.
    auto state = nlohmann::json::parse(stateLine, nullptr, false);
    if (state.is_discarded() || !state.is_object() || !state.contains("onTable") ||
        !state["onTable"].is_array())
        return Error("expected one state line with \"onTable\"");
    TableModel table = Maper::EmptyTable(TileCollection::Layouts().at(static_cast<size_t>(layout)));
    const auto& onTable = state["onTable"];
    // Has to come before the loop, which uses each index as a position of the table.
    if (onTable.size() != table.Positions().size())
        return Error("\"onTable\" has " + std::to_string(onTable.size()) + " entries; layout " +
                     std::to_string(layout) + " has " + std::to_string(table.Positions().size()) +
                     " positions");
    for (size_t i = 0; i < onTable.size(); ++i) {
        if (onTable[i].is_null()) continue;
        if (!onTable[i].is_number_integer()) return Error("\"onTable\" holds a non-integer");
        auto id = onTable[i].get<long long>();
        // The range is checked on the long long before the cast: 4294967296 cut to 32 bits would
        // pass as tile 0. Place then refuses what the table cannot take, such as an id already
        // used.
        if (id < 0 || id >= table.TileCount() ||
            !table.Place(static_cast<int32_t>(i), static_cast<int32_t>(id)))
            return Error("bad or repeated tile id " + std::to_string(id));
    }
    table.FinishDeal();
    auto start = std::chrono::steady_clock::now();
    // The search is bounded by nodes, so the verdict repeats from run to run, while "ms" is
    // wall-clock time and does not.
    SolveResult result = Solve(DescribeTable(table), kSearch);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    nlohmann::ordered_json line = nlohmann::ordered_json::array();
    for (auto& pair : result.line) line.push_back({pair.first, pair.second});
    return {{"verdict", VerdictName(result.verdict)}, {"ms", ms}, {"line", line}};
}

Driver::Driver(const std::string& assetDir, std::optional<int64_t> seed)
    : _headless(assetDir, seed.has_value(), seed.value_or(0)) {
    _headless.resources().SetReportMissing(false);
    Engine& engine = _headless.engine();
    engine.log().SetEchoToStderr(false);
    Game::isGamaStart = false;
    RegisterScenes(engine);
    engine.LoadSceneNow(kGameScene);
    // The driver's output must not depend on timing: the solver answers at once, within a
    // budget of nodes.
    if (auto* solver = engine.FindObjectOfType<TableSolver>()) {
        solver->mode = TableSolver::Mode::Immediate;
        solver->limits = kSearch;
    }
    if (auto* game = engine.FindObjectOfType<Game>()) {
        game->solvableSearch = kSeedSearch;
        game->seedSearchMode = Game::SeedSearchMode::Immediate;
    }
    _headless.Step(kFrame);  // scene start: the tiles are made and the menu opens
}

// Valid only while the game scene is loaded, since it dereferences Game::Instance.
Game& Driver::game() const {
    return *Game::Instance;
}

// Takes the condition as a member function of Game, such as &Game::Dealing, and asks it before
// each frame. The bound of 100000 frames is about 1667 seconds of game time; on reaching it the
// method just returns, and the caller reports the state as it is then.
void Driver::RunFramesWhile(bool (Game::*running)() const) {
    for (int i = 0; i < kMaxFrames && (game().*running)(); ++i) _headless.Step(kFrame);
}

nlohmann::ordered_json Driver::NewGame(int layout, bool hard, std::optional<int64_t> seed) {
    MenuWindow& menu = *game().Menu;
    menu.ToggleMaps[static_cast<size_t>(layout)]->SetIsOn(true);
    menu.ToggleHard->SetIsOn(hard);
    if (!hard) menu.Complexity->toggles.front()->SetIsOn(true);
    if (seed) return Deal(DealPosition{{layout, hard, *seed}, {}, {}, 0});
    menu.StartGame();
    RunFramesWhile(&Game::Dealing);
    return State();
}

nlohmann::ordered_json Driver::Deal(const DealPosition& position) {
    const std::string misfit = game().DealAt(position);
    game().ShowMenu(false);
    RunFramesWhile(&Game::Dealing);
    if (!misfit.empty())
        return Error("the position does not fit deal " + position.deal.Text() + " (" + misfit +
                     "); it is dealt from its start");
    return State();
}

// Taps the canvas point where the tile appears instead of selecting the tile directly, so the
// touch takes the same input path as a player's. The frame after the tap lets the game react
// before the state is read. `tileId` must be a valid index into TileSet().
nlohmann::ordered_json Driver::Touch(int tileId) {
    Tile* tile = game().TileSet()[static_cast<size_t>(tileId)];
    Camera* camera = _headless.engine().MainCamera();
    _headless.Tap(camera->WorldToCanvas(tile->gameObject().Position()));
    _headless.Step(kFrame);
    return State();
}

nlohmann::ordered_json Driver::Run(const std::string& line) {
    if (!IsValidUtf8(line)) return Error("command is not valid UTF-8");
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return Error("empty command");
    const std::string& cmd = words[0];
    long long n = 0;
    const int layoutCount = static_cast<int>(TileCollection::Layouts().size());
    auto arity = [&](size_t count) { return words.size() == count; };

    if (cmd == "new") {
        long long seed = 0;
        if ((!arity(3) && !arity(4)) || !ParseInt(words[1], n) || n < 0 || n >= layoutCount ||
            (words[2] != "random" && words[2] != "pairwise") ||
            (arity(4) && (!ParseInt(words[3], seed) || seed < 0 || seed >= DealId::kSeedRange)))
            return Error("usage: new LAYOUT(0-" + std::to_string(layoutCount - 1) +
                         ") random|pairwise [SEED(0-" + std::to_string(DealId::kSeedRange - 1) +
                         ")]");
        std::optional<int64_t> chosen;
        if (arity(4)) chosen = seed;
        return NewGame(static_cast<int>(n), words[2] == "random", chosen);
    }
    if (cmd == "deal") {
        PositionReading reading;
        if (arity(2)) reading = DealPosition::Read(words[1]);
        if (!reading.position)
            return Error(
                "usage: deal ID or POSITION (LAYOUT-N|H-SEED[&moves=1.PAIRS[.UNDONE]][&time=S], "
                "e.g. 2-N-83611)" +
                (reading.error.empty() ? "" : ": " + reading.error));
        return Deal(*reading.position);
    }
    if (cmd == "touch") {
        if (!arity(2) || !ParseInt(words[1], n) || n < 0 ||
            n >= static_cast<long long>(game().TileSet().size()))
            return Error("usage: touch TILE(0-143)");
        return Touch(static_cast<int>(n));
    }
    if (cmd == "frames") {
        double seconds = kFrame;
        if (words.size() < 2 || words.size() > 3 || !ParseInt(words[1], n) || n < 0 ||
            n > kMaxFrames)
            return Error("usage: frames N [SECONDS]");
        if (words.size() == 3 && !cli::ParseSeconds(words[2], 3600, seconds))
            return Error("usage: frames N [SECONDS]");
        _headless.Steps(static_cast<int>(n), static_cast<float>(seconds));
        return State();
    }
    if (!arity(1)) return Error("unexpected arguments to " + CleanLogText(cmd, {}, 64));
    if (cmd == "back") {
        _headless.PressKeyOneFrame(Key::Escape, kFrame);
    } else if (cmd == "redo") {
        game().Redo();
    } else if (cmd == "hint") {
        game().BlinkRandomPair();
    } else if (cmd == "allfree") {
        game().BlinkAllFree();
    } else if (cmd == "selfplay") {
        game().PlayGameCheat();
        RunFramesWhile(&Game::SelfPlaying);
    } else if (cmd == "fall") {
        game().TilesFall();
    } else if (cmd == "menu") {
        game().OpenMenu();
    } else if (cmd == "resume") {
        game().ResumeGame();
    } else if (cmd != "state") {
        return Error("unknown command: " + CleanLogText(cmd, {}, 64));
    }
    return State();
}

nlohmann::ordered_json Driver::State() const {
    return GameSnapshot(game());
}

}  // namespace mj
