#include "dealing/Maper.h"

#include <algorithm>

#include "board/Tile.h"
#include "board/TileController.h"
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

void Erase(std::vector<Tile*>& list, Tile* t) {
    list.erase(std::find(list.begin(), list.end(), t));
}

std::vector<TablePosition*> Edges(TablePositionList& positions) {
    std::vector<TablePosition*> edges;
    for (auto& p : positions)
        if (p->IsEdge) edges.push_back(p.get());
    return edges;
}

}  // namespace

std::unique_ptr<Maper> Maper::GetMaper(bool isHard) {
    if (isHard) return std::make_unique<RandomMaper>();
    return std::make_unique<SmartPairMaper>();
}

Routine RandomMaper::Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                           float placeWait) {
    std::vector<Tile*> notPlacedLst = lst;
    TileController* controller = TileController::Instance();
    Random random(controller->DealSeed());
    TablePositionList& positions = controller->Tplist;
    positions = TablePosition::GetTablePositions(map);
    for (size_t i = 0; i < positions.size(); ++i) {
        TablePosition* p = positions[i].get();
        if (notPlacedLst.empty()) break;  // more positions than tiles: nothing left to draw
        int32_t k = random.Next(static_cast<int32_t>(notPlacedLst.size()));
        Tile* tile = notPlacedLst[static_cast<size_t>(k)];
        PutDown(tile, p);
        p->GameTile = tile;
        Erase(notPlacedLst, tile);
        if (placeWait == 0) {
            co_await NextFrame{};
        } else {
            co_await WaitForSeconds(placeWait);
        }
    }
    LinkAll(positions, nullptr);
    if (callback) callback();
}

Routine SmartPairMaper::Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                              float placeWait) {
    std::vector<Tile*> notPlacedLst = lst;
    TileController* controller = TileController::Instance();
    Random random(controller->DealSeed());
    TablePositionList& positions = controller->Tplist;
    positions = TablePosition::GetTablePositions(map);
    Engine* engine = lst.empty() ? nullptr : &lst.front()->engine();
    while (!notPlacedLst.empty()) {
        int32_t k = random.Next(static_cast<int32_t>(notPlacedLst.size()));
        Tile* t1 = notPlacedLst[static_cast<size_t>(k)];
        Tile* t2 = nullptr;
        for (Tile* t : notPlacedLst)
            if (t != t1 && t->TyleType->CompareTag == t1->TyleType->CompareTag) {
                t2 = t;
                break;
            }
        if (!t2) {
            // No partner left for this tile (an odd count of its key): draw again.
            // With every key held an odd number of times, only unpartnered tiles remain.
            bool anyPair = false;
            for (Tile* a : notPlacedLst)
                for (Tile* b : notPlacedLst)
                    if (a != b && a->TyleType->CompareTag == b->TyleType->CompareTag) anyPair = true;
            if (!anyPair) break;
            continue;
        }
        std::vector<TablePosition*> e1 = Edges(positions);
        if (e1.empty()) break;  // no place left for the remaining tiles
        TablePosition* p1 = e1[static_cast<size_t>(random.Next(static_cast<int32_t>(e1.size())))];
        p1->SetTile(t1);
        PutDown(t1, p1);
        std::vector<TablePosition*> e2 = Edges(positions);
        if (e2.empty()) {
            Erase(notPlacedLst, t1);
            break;
        }
        TablePosition* p2 = e2[static_cast<size_t>(random.Next(static_cast<int32_t>(e2.size())))];
        p2->SetTile(t2);
        PutDown(t2, p2);
        Erase(notPlacedLst, t1);
        Erase(notPlacedLst, t2);
        if (placeWait == 0) {
            co_await NextFrame{};
        } else {
            co_await WaitForSeconds(placeWait);
        }
    }
    LinkAll(positions, engine);
    if (callback) callback();
}

}  // namespace mj
