/*
 * Gathers the state of a running game into one ordered JSON object and leaves the game itself
 * unchanged. GameSnapshot reads the table model and the windows, keeps each value that may be
 * absent in a variable that starts as null, and builds the object in one expression at the end.
 * The helpers turn tile pairs into arrays and the solver's verdict into true, false or null.
 */
#include "app/GameSnapshot.h"

#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"

namespace mj {

namespace {

using Json = nlohmann::ordered_json;

Json Pairs(const std::vector<TileIdPair>& pairs) {
    Json list = Json::array();
    // Two numbers in braces become a nested array, so (3, 7) and (1, 4) give [[3,7],[1,4]]; no
    // pairs give [] rather than null.
    for (const TileIdPair& p : pairs) list.push_back({p[0], p[1]});
    return list;
}

Json Clearable(const Game& game) {
    if (!game.Clearability) return nullptr;
    switch (game.Clearability->Status()) {
        case Verdict::Clearable:
            return true;
        case Verdict::Stuck:
            return false;
        case Verdict::Unknown:
            break;
    }
    return nullptr;
}

bool Shown(const Component* window) {
    return window && window->gameObject().ActiveInHierarchy();
}

}  // namespace

Json GameSnapshot(const Game& game) {
    const TableModel& table = game.Table();
    Json free = Json::array();
    for (int32_t tile = 0; tile < table.TileCount(); ++tile)
        if (table.IsFree(tile)) free.push_back(tile);
    Json onTable = Json::array();
    // Taken places stay in the list as null, so an index keeps meaning the same position
    // throughout a deal.
    for (const TablePosition& p : table.Positions()) {
        if (table.Placed(p.GameTile) && !table.Taken(p.GameTile))
            onTable.push_back(p.GameTile);
        else
            onTable.push_back(nullptr);
    }
    Json result = nullptr;
    if (Shown(game.ResultWindow)) result = game.ResultWindow->won ? "victory" : "defeat";
    std::string menu = "hidden";
    if (Shown(game.Menu)) menu = game.Menu->NewGame ? "newgame" : "main";
    Json selected = nullptr;
    if (game.SelectedTile()) selected = game.SelectedTile()->Id;
    Json deal = nullptr;
    if (game.CurrentDeal()) deal = game.CurrentDeal()->Text();
    Json position = nullptr;
    if (auto current = game.CurrentPosition()) position = current->Text();
    return {{"isGame", game.IsGame()},
            {"selected", selected},
            {"pairs", game.PairCount()},
            {"tiles", game.TileCount()},
            {"status", game.LabelStatusTime ? game.LabelStatusTime->text : ""},
            {"timerMs", game.GameTimer},
            {"removed", Pairs(table.TakenPairs())},
            {"redo", Pairs(table.RedoPairs())},
            {"free", free},
            {"onTable", onTable},
            {"result", result},
            {"menu", menu},
            {"clearable", Clearable(game)},
            {"deal", deal},
            {"position", position}};
}

}  // namespace mj
