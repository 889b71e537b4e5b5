#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "board/Tile.h"
#include "board/TileCollection.h"
#include "board/TileController.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj::testing {

// A controller that only records: the tiles by id, the touches that reached SelectTile and
// the seed it hands a dealer.
class StandInController : public Component, public TileController {
  public:
    std::vector<Tile*> tiles;
    std::vector<Tile*> selected;
    int64_t seed = 1;

    Tile* TileWithId(int32_t id) const override {
        return id >= 0 && static_cast<size_t>(id) < tiles.size() ? tiles[static_cast<size_t>(id)]
                                                                 : nullptr;
    }
    void SelectTile(Tile* t) override { selected.push_back(t); }
    int64_t DealSeed() override { return seed; }
    std::unique_ptr<Component> Clone() const override { return nullptr; }
};

// The 144 tiles on a headless engine with a stand-in controller and a camera: the tiles and
// the dealers without the game scene.
class TileScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    TileScene() : headless("", true, 1) {
        engine().log().SetEchoToStderr(false);
        headless.resources().SetReportMissing(false);
        engine().CreateObject("Camera")->AddComponent<Camera>();
        controller = engine().CreateObject("Controller")->AddComponent<StandInController>();
        TileController::SetInstance(controller);
        GameObject* container = engine().CreateObject("Tiles");
        GameObject* templ = engine().CreateObject("TileTemplate", container);
        templ->localScale = {58, 12, 74};
        templ->SetActive(false);
        templ->AddComponent<SpriteRenderer>()->size = {56, 72};
        templ->AddComponent<BoxCollider>()->size = {56, 72};
        auto* animation = templ->AddComponent<AnimationPlayer>();
        for (const char* clip : {"Hover", "Selected", "Wrong"}) animation->AddClip(clip, 0.5f);
        templ->AddComponent<RigidBody>();
        controller->TileTemplate = templ->AddComponent<Tile>();
        const auto& faces = TileCollection::TileSet();
        for (size_t i = 0; i < faces.size(); ++i)
            controller->tiles.push_back(Tile::Create(*faces[i], static_cast<int32_t>(i)));
        headless.Step(kFrame);
    }

    Engine& engine() { return headless.engine(); }
    TableModel& table() { return controller->Table(); }
    Tile* tile(int id) { return controller->tiles[static_cast<size_t>(id)]; }

    // Deals a whole table at once, each tile on a position of a shuffle, and shows every tile
    // where it lies.
    void DealNow(int layout, unsigned seed) {
        const Layout& map = TileCollection::Layouts()[static_cast<size_t>(layout)];
        table() = TableModel(TablePosition::GetTablePositions(map), TileCollection::FaceKeys());
        std::vector<int32_t> order(controller->tiles.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        for (size_t p = 0; p < table().Positions().size(); ++p)
            table().Place(static_cast<int32_t>(p), order[p]);
        table().FinishDeal();
        for (Tile* t : controller->tiles) t->ShowOnTable();
    }

    // A touch where the tile is drawn, routed as every touch is; then one frame.
    void Touch(const Tile* t) {
        headless.Tap(engine().MainCamera()->WorldToCanvas(t->gameObject().Position()));
        headless.Step(kFrame);
    }

    HeadlessEngine headless;
    StandInController* controller = nullptr;
};

}  // namespace mj::testing
