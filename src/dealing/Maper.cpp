/*
 * Fills a table from a seed, either at once on a given model or step by step in a coroutine that
 * also shows the tiles. Both routes of a dealer run the same kind of DealDraws loop, so they agree
 * when the seed, the layout and the order of the tile ids agree. Place replaces the controller's
 * table with an empty one, lets the model take each tile before the tile is shown, then finishes
 * the deal and runs the callback.
 */
#include "dealing/Maper.h"

#include "board/Tile.h"
#include "board/TileCollection.h"
#include "board/TileController.h"
#include "dealing/DealDraws.h"
#include "platform/Engine.h"

namespace mj {

namespace {

std::vector<int32_t> IdsOf(const std::vector<Tile*>& tiles) {
    std::vector<int32_t> ids;
    ids.reserve(tiles.size());
    for (const Tile* t : tiles) ids.push_back(t->Id);
    return ids;
}

std::vector<int32_t> AllTiles(const TableModel& table) {
    // Ascending ids from 0. Draws pick by index, so Place repeats such a deal only if its own list
    // has this order.
    std::vector<int32_t> ids(static_cast<size_t>(table.TileCount()));
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int32_t>(i);
    return ids;
}

// The tiles of a list by id, to show each where the model puts it.
std::vector<Tile*> ById(const std::vector<Tile*>& tiles) {
    // Indexed by tile id, with nullptr in the gaps: ids 0 and 3 give four entries, of which 1 and
    // 2 are null.
    std::vector<Tile*> byId;
    for (Tile* t : tiles) {
        if (t->Id < 0) continue;
        if (static_cast<size_t>(t->Id) >= byId.size())
            byId.resize(static_cast<size_t>(t->Id) + 1, nullptr);
        byId[static_cast<size_t>(t->Id)] = t;
    }
    return byId;
}

void PutDown(const std::vector<Tile*>& byId, int32_t tile) {
    if (tile >= 0 && static_cast<size_t>(tile) < byId.size() && byId[static_cast<size_t>(tile)])
        byId[static_cast<size_t>(tile)]->ShowOnTable();
}

// Ends a deal: every position holds a tile, or is written to the log when an engine is given.
void FinishDeal(TableModel& table, Engine* engine) {
    table.FinishDeal();
    if (!engine) return;
    for (const TablePosition& p : table.Positions())
        if (p.GameTile == kNone)
            engine->log().Info("(" + std::to_string(p.Position.x) + ", " +
                               std::to_string(p.Position.y) + ", " + std::to_string(p.Position.z) +
                               ")");
}

}  // namespace

std::unique_ptr<Maper> Maper::GetMaper(bool isHard) {
    if (isHard) return std::make_unique<RandomMaper>();
    return std::make_unique<SmartPairMaper>();
}

TableModel Maper::EmptyTable(const Layout& map) {
    return TableModel(TablePosition::GetTablePositions(map), TileCollection::FaceKeys());
}

void RandomMaper::DrawAll(TableModel& table, int64_t seed) const {
    DealDraws draws(table, AllTiles(table), seed);
    for (Placement placed; draws.NextRandom(placed);) {
    }
    table.FinishDeal();
}

void SmartPairMaper::DrawAll(TableModel& table, int64_t seed) const {
    DealDraws draws(table, AllTiles(table), seed);
    Placement placed[2];
    // A result of 1 ends the loop just as 0 does, since the last partner found no edge.
    while (draws.NextPair(placed) == 2) {
    }
    table.FinishDeal();
}

Routine RandomMaper::Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                           float placeWait) {
    TileController* controller = TileController::Instance();
    int64_t seed = controller->DealSeed();
    TableModel& table = controller->Table();
    // Assigned into the controller's own object, so the draws below change the table the game
    // looks at.
    table = EmptyTable(map);
    std::vector<Tile*> byId = ById(lst);
    DealDraws draws(table, IdsOf(lst), seed);
    for (Placement placed; draws.NextRandom(placed);) {
        PutDown(byId, placed.tile);
        // The wait follows the last tile too, so the callback never runs in the step that shows
        // it.
        if (placeWait == 0) {
            co_await NextFrame{};
        } else {
            co_await WaitForSeconds(placeWait);
        }
    }
    FinishDeal(table, nullptr);
    if (callback) callback();
}

Routine SmartPairMaper::Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                              float placeWait) {
    TileController* controller = TileController::Instance();
    int64_t seed = controller->DealSeed();
    TableModel& table = controller->Table();
    table = EmptyTable(map);
    // The log is reached through the first tile; with an empty list the engine stays null and
    // FinishDeal writes nothing.
    Engine* engine = lst.empty() ? nullptr : &lst.front()->engine();
    std::vector<Tile*> byId = ById(lst);
    DealDraws draws(table, IdsOf(lst), seed);
    Placement placed[2];
    // Both tiles of a pair are shown in one step with one wait after them; a lone tile is shown
    // and the loop left without a wait.
    for (int count; (count = draws.NextPair(placed)) > 0;) {
        for (int i = 0; i < count; ++i) PutDown(byId, placed[i].tile);
        if (count < 2) break;  // no position left for the partner
        if (placeWait == 0) {
            co_await NextFrame{};
        } else {
            co_await WaitForSeconds(placeWait);
        }
    }
    FinishDeal(table, engine);
    if (callback) callback();
}

}  // namespace mj
