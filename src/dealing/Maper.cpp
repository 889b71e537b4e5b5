#include "dealing/Maper.h"

#include <algorithm>

#include "board/Tile.h"
#include "board/TileController.h"
#include "dealing/DealDraws.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace mj {

namespace {

// Shows a tile that a dealer has just put down: upright, on the table, not taken.
void PutDown(Tile* tile, TablePosition* position) {
    tile->SetTablePositionValue(position);
    tile->gameObject().SetActive(true);
    tile->Released = false;
    tile->gameObject().localEulerAngles = {};
    if (SpriteRenderer* sprite = tile->Sprite()) sprite->alpha = 1;
}

void LinkAll(TablePositionList& positions, Engine* engine) {
    for (auto& p : positions) {
        if (p->GameTile) {
            p->GameTile->GetAround();
        } else if (engine) {
            engine->log().Info("(" + std::to_string(p->Position.x) + ", " +
                               std::to_string(p->Position.y) + ", " +
                               std::to_string(p->Position.z) + ")");
        }
    }
}

}  // namespace

std::unique_ptr<Maper> Maper::GetMaper(bool isHard) {
    if (isHard) return std::make_unique<RandomMaper>();
    return std::make_unique<SmartPairMaper>();
}

void RandomMaper::DrawAll(TablePositionList& positions, std::vector<Tile*> lst,
                          int64_t seed) const {
    DealDraws draws(positions, std::move(lst), seed);
    for (Placement placed; draws.NextRandom(placed);) {
    }
}

void SmartPairMaper::DrawAll(TablePositionList& positions, std::vector<Tile*> lst,
                             int64_t seed) const {
    DealDraws draws(positions, std::move(lst), seed);
    Placement placed[2];
    while (draws.NextPair(placed) == 2) {
    }
}

Routine RandomMaper::Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                           float placeWait) {
    TileController* controller = TileController::Instance();
    int64_t seed = controller->DealSeed();
    TablePositionList& positions = controller->Tplist;
    positions = TablePosition::GetTablePositions(map);
    DealDraws draws(positions, lst, seed);
    for (Placement placed; draws.NextRandom(placed);) {
        PutDown(placed.tile, placed.position);
        // Two ifs, not if/else: clang 14 crashes on an if/else between two co_awaits.
        if (placeWait == 0) co_await NextFrame{};
        if (placeWait != 0) co_await WaitForSeconds(placeWait);
    }
    LinkAll(positions, nullptr);
    if (callback) callback();
}

Routine SmartPairMaper::Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                              float placeWait) {
    TileController* controller = TileController::Instance();
    int64_t seed = controller->DealSeed();
    TablePositionList& positions = controller->Tplist;
    positions = TablePosition::GetTablePositions(map);
    Engine* engine = lst.empty() ? nullptr : &lst.front()->engine();
    DealDraws draws(positions, lst, seed);
    Placement placed[2];
    for (int count; (count = draws.NextPair(placed)) > 0;) {
        for (int i = 0; i < count; ++i) PutDown(placed[i].tile, placed[i].position);
        if (count < 2) break;  // no position left for the partner
        if (placeWait == 0) co_await NextFrame{};
        if (placeWait != 0) co_await WaitForSeconds(placeWait);
    }
    LinkAll(positions, engine);
    if (callback) callback();
}

}  // namespace mj
