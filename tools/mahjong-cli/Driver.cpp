#include "Driver.h"

#include <chrono>
#include <limits>
#include <sstream>

#include "CommandLine.h"
#include "app/GameScene.h"
#include "board/TileCollection.h"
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

nlohmann::ordered_json Ids(const std::vector<TablePosition*>& list) {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (auto* p : list) ids.push_back(p->Id);
    return ids;
}

// Whole decimal numbers only: "0x10", "+5", "5 " and numbers past the range are errors.
bool ParseInt(const std::string& text, long long& out) {
    return cli::ParseWholeNumber(text, std::numeric_limits<long long>::min(),
                                 std::numeric_limits<long long>::max(), out);
}
}  // namespace

nlohmann::ordered_json PositionsJson(int layout) {
    auto positions =
        TablePosition::GetTablePositions(TileCollection::Layouts().at(static_cast<size_t>(layout)));
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (auto& p : positions) {
        out.push_back({{"id", p->Id},
                       {"x", p->Position.x},
                       {"floor", p->Floor},
                       {"z", p->Position.z},
                       {"left", Ids(p->Left)},
                       {"right", Ids(p->Right)},
                       {"top", Ids(p->Top)},
                       {"bottom", Ids(p->Bottom)},
                       {"edge", p->IsEdge}});
    }
    return out;
}

nlohmann::ordered_json SolveState(int layout, const std::string& stateLine) {
    auto state = nlohmann::json::parse(stateLine, nullptr, false);
    if (state.is_discarded() || !state.is_object() || !state.contains("onTable") ||
        !state["onTable"].is_array())
        return Error("expected one state line with \"onTable\"");
    auto positions =
        TablePosition::GetTablePositions(TileCollection::Layouts().at(static_cast<size_t>(layout)));
    const auto& onTable = state["onTable"];
    if (onTable.size() != positions.size())
        return Error("\"onTable\" has " + std::to_string(onTable.size()) + " entries; layout " +
                     std::to_string(layout) + " has " + std::to_string(positions.size()) +
                     " positions");
    const auto& faces = TileCollection::TileSet();
    std::vector<Tile> tiles(faces.size());
    std::vector<bool> used(faces.size(), false);
    for (size_t i = 0; i < onTable.size(); ++i) {
        if (onTable[i].is_null()) continue;
        if (!onTable[i].is_number_integer()) return Error("\"onTable\" holds a non-integer");
        auto id = onTable[i].get<long long>();
        if (id < 0 || id >= static_cast<long long>(faces.size()) || used[static_cast<size_t>(id)])
            return Error("bad or repeated tile id " + std::to_string(id));
        used[static_cast<size_t>(id)] = true;
        Tile& tile = tiles[static_cast<size_t>(id)];
        tile.Id = static_cast<int32_t>(id);
        tile.TyleType = faces[static_cast<size_t>(id)].get();
        positions[i]->GameTile = &tile;
    }
    auto start = std::chrono::steady_clock::now();
    SolveResult result = Solve(DescribePositions(positions), kSearch);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    nlohmann::ordered_json line = nlohmann::ordered_json::array();
    for (auto& pair : result.line) line.push_back({pair.first, pair.second});
    const char* verdict = result.verdict == Verdict::Clearable ? "clearable"
                          : result.verdict == Verdict::Stuck   ? "stuck"
                                                               : "unknown";
    return {{"verdict", verdict}, {"ms", ms}, {"line", line}};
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
    if (auto* game = engine.FindObjectOfType<Game>()) game->solvableSearch = kSeedSearch;
    _headless.Step(kFrame);  // scene start: the tiles are made and the menu opens
}

Game& Driver::game() const {
    return *Game::Instance;
}

void Driver::RunFramesWhile(bool (Game::*running)() const) {
    for (int i = 0; i < kMaxFrames && (game().*running)(); ++i) _headless.Step(kFrame);
}

nlohmann::ordered_json Driver::NewGame(int layout, bool hard) {
    MenuWindow& menu = *game().Menu;
    menu.ToggleMaps[static_cast<size_t>(layout)]->SetIsOn(true);
    menu.ToggleHard->SetIsOn(hard);
    if (!hard) menu.Complexity->toggles.front()->SetIsOn(true);
    menu.StartGame();
    RunFramesWhile(&Game::Dealing);
    return State();
}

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
        if (!arity(3) || !ParseInt(words[1], n) || n < 0 || n >= layoutCount ||
            (words[2] != "random" && words[2] != "pairwise"))
            return Error("usage: new LAYOUT(0-" + std::to_string(layoutCount - 1) +
                         ") random|pairwise");
        return NewGame(static_cast<int>(n), words[2] == "random");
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

namespace {
nlohmann::ordered_json Clearable(const Game& g) {
    if (!g.Clearability) return nullptr;
    switch (g.Clearability->Status()) {
        case TableSolver::Clearable::Yes:
            return true;
        case TableSolver::Clearable::No:
            return false;
        case TableSolver::Clearable::Unknown:
            return nullptr;
    }
    return nullptr;
}
}  // namespace

nlohmann::ordered_json Driver::State() const {
    Game& g = game();
    nlohmann::ordered_json removed = nlohmann::ordered_json::array();
    for (auto& pair : g.RemovedStack) removed.push_back({pair[0]->Id, pair[1]->Id});
    nlohmann::ordered_json free = nlohmann::ordered_json::array();
    for (Tile* t : g.TileSet())
        if (t->IsFree && !t->Released && t->TablePositionValue()) free.push_back(t->Id);
    nlohmann::ordered_json onTable = nlohmann::ordered_json::array();
    for (auto& p : g.Tplist) {
        if (p->GameTile && !p->GameTile->Released)
            onTable.push_back(p->GameTile->Id);
        else
            onTable.push_back(nullptr);
    }
    nlohmann::ordered_json result = nullptr;
    if (g.ResultWindow->gameObject().activeSelf())
        result = g.ResultWindow->lastResult == 1 ? "victory" : "defeat";
    std::string menu = "hidden";
    if (g.Menu->gameObject().activeSelf()) menu = g.Menu->NewGame ? "newgame" : "main";
    nlohmann::ordered_json selected = nullptr;
    if (g.SelectedTile) selected = g.SelectedTile->Id;
    return {{"isGame", g.IsGame()},
            {"selected", selected},
            {"pairs", g.PairCount()},
            {"tiles", g.TileCount()},
            {"status", g.LabelStatusTime ? g.LabelStatusTime->text : ""},
            {"timerMs", g.GameTimer},
            {"removed", removed},
            {"free", free},
            {"onTable", onTable},
            {"result", result},
            {"menu", menu},
            {"clearable", Clearable(g)}};
}

}  // namespace mj
