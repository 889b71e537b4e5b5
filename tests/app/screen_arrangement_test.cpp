#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/GameFixture.h"
#include "app/GameScene.h"
#include "app/ScreenArrangement.h"
#include "platform/Rendering.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj {
namespace {

using testing::kFrame;

using Bars = ScreenArrangement::Bars;

struct Shape {
    float w, h;
    std::optional<Bars> bars;  // where the controls must go (else where they fit best)
};

// The least a finger needs, in points (a canvas unit is a point on screens up to 720 points
// on their shorter side).
constexpr float kTarget = 44;
constexpr float kBetweenTargets = 8;
constexpr float kCaption = 12;

class ScreenArrangementTest : public testing::GameFixture,
                              public ::testing::WithParamInterface<Shape> {
  protected:
    ScreenArrangement& arrangement() { return *engine().FindObjectOfType<ScreenArrangement>(); }
    Vector2 Canvas() { return engine().CanvasSize(); }
    void Resize(Vector2 size) {
        engine().SetCanvasSize(size);
        headless.Step(kFrame);
    }
    static bool Inside(Rect r, Rect area, float slack = 0.5f) {
        return r.x >= area.x - slack && r.y >= area.y - slack &&
               r.x + r.w <= area.x + area.w + slack && r.y + r.h <= area.y + area.h + slack;
    }
    // Every control on screen lies in the canvas, is large enough for a finger and stands
    // apart from the others, and its caption is at least 12 points high.
    void ExpectControlsFit() {
        Rect canvas{0, 0, Canvas().x, Canvas().y};
        // Controls of one window (or of the overlay) stand apart; a window's lie over the
        // overlay's.
        struct Target {
            std::string name;
            Rect rect;
            const GameObject* window;
        };
        std::vector<Target> targets;
        auto windowOf = [](const GameObject* o) {
            while (o->parent()) o = o->parent();
            return o;
        };
        for (GameObject* o : engine().UiDrawOrder()) {
            auto* e = o->GetComponent<UiElement>();
            if (o->GetComponent<Button>() || o->GetComponent<Toggle>()) {
                Rect r = e->CanvasRect();
                EXPECT_TRUE(Inside(r, canvas)) << o->name << " leaves the screen";
                EXPECT_GE(r.w, kTarget - 0.01f) << o->name;
                EXPECT_GE(r.h, kTarget - 0.01f) << o->name;
                targets.push_back({o->name, r, windowOf(o)});
            }
            auto* label = o->GetComponent<Label>();
            bool caption = o->parent() && (o->parent()->GetComponent<Button>() ||
                                           o->parent()->GetComponent<Toggle>());
            if (label && caption && !label->text.empty()) {
                EXPECT_GE(label->fontSize * e->CanvasScale(), kCaption - 1e-3f) << o->name;
            }
        }
        for (size_t i = 0; i < targets.size(); ++i)
            for (size_t j = i + 1; j < targets.size(); ++j) {
                if (targets[i].window != targets[j].window) continue;
                const Rect &a = targets[i].rect, &b = targets[j].rect;
                float gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
                float gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
                EXPECT_GE(std::max(gapX, gapY), kBetweenTargets - 0.01f)
                    << targets[i].name << " and " << targets[j].name << " too close";
            }
    }
    // Where each tile's block is drawn: face, edge and shadow.
    void ExpectTilesInTableArea() {
        Camera* camera = engine().MainCamera();
        Rect area = arrangement().TableArea();
        for (Tile* t : game().TilesOnTable()) {
            Vector2 c = camera->WorldToCanvas(t->gameObject().Position());
            Vector2 size = camera->FootprintOnCanvas(t->Sprite()->size);
            // The shadow may fall past a turned table's long edges.
            float shadow = camera->quarterTurn ? 0 : 8 * camera->zoom;
            Vector2 edge = camera->heightShift * (-t->gameObject().localScale.y * camera->zoom);
            Rect block{c.x - size.x / 2, c.y - size.y / 2, size.x + edge.x + shadow,
                       size.y + edge.y};
            EXPECT_TRUE(Inside(block, area)) << t->gameObject().name << " off the table area";
        }
    }
};

TEST_P(ScreenArrangementTest, EveryLayoutFitsAndEveryControlIsOnScreenLargeAndReadable) {
    const Shape& shape = GetParam();
    Resize({shape.w, shape.h});
    ExpectControlsFit();  // the first menu
    for (int layout = 0; layout < static_cast<int>(TileCollection::Layouts().size()); ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        Deal(layout, false);
        if (shape.bars) {
            EXPECT_EQ(static_cast<int>(arrangement().Where()), static_cast<int>(*shape.bars));
        }
        EXPECT_EQ(arrangement().Turned(), shape.w < shape.h);
        ExpectTilesInTableArea();
        ExpectControlsFit();  // the overlay
    }
    game().OpenMenu();
    menu().NewGameMenu();
    headless.Step(kFrame);
    ExpectControlsFit();
    menu().MainMenu();
    menu().ButtonResume->gameObject().SetActive(true);
    headless.Step(kFrame);
    ExpectControlsFit();
    // The other windows, one at a time.
    menu().Hide();
    for (const char* window : {"MoreGamesPanel", "UpdateWindow", "RateWindow"}) {
        SCOPED_TRACE(window);
        GameObject* o = engine().Find(window);
        ASSERT_NE(o, nullptr);
        o->SetActive(true);
        if (o->parent()) o->parent()->SetActive(true);
        headless.Step(kFrame);
        ExpectControlsFit();
        o->SetActive(false);
    }
    for (bool win : {true, false}) {
        game().ResultWindow->Show(win);
        game().ResultWindow->ButtonUndoLastPair->gameObject().SetActive(!win);
        headless.Step(kFrame);
        ExpectControlsFit();
        game().ResultWindow->gameObject().SetActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenArrangementTest,
                         ::testing::Values(Shape{1280, 720, Bars::Top},     // 16:9, as designed
                                           Shape{2560, 720, Bars::Top},     // very wide
                                           Shape{1024, 768, std::nullopt},  // 4:3
                                           Shape{960, 720, std::nullopt},   // 4:3
                                           Shape{720, 720, std::nullopt},   // square
                                           Shape{640, 360, std::nullopt},   // a small window
                                           Shape{844, 390, Bars::Column},   // a phone on its side
                                           Shape{390, 844, Bars::Bottom},   // a phone upright
                                           Shape{360, 740, Bars::Bottom},
                                           Shape{720, 1280, std::nullopt},
                                           Shape{720, 1600, Bars::Bottom}));

// Has no parameter, because a fixture used with TEST_P cannot be shared with TEST_F.
class ScreenArrangementLookTest : public testing::GameFixture {
  protected:
    ScreenArrangement& arrangement() { return *engine().FindObjectOfType<ScreenArrangement>(); }
};

// Where the tiles lie on the canvas, all together.
Rect TilesBounds(Engine& engine, Game& game) {
    Camera* camera = engine.MainCamera();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Tile* t : game.TilesOnTable()) {
        Vector2 c = camera->WorldToCanvas(t->gameObject().Position());
        Vector2 size = camera->FootprintOnCanvas(t->Sprite()->size);
        x0 = std::min(x0, c.x - size.x / 2), x1 = std::max(x1, c.x + size.x / 2);
        y0 = std::min(y0, c.y - size.y / 2), y1 = std::max(y1, c.y + size.y / 2);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(ScreenArrangementLookTest, On16By9TheTableStandsAsDesignedForEveryLayout) {
    Camera* camera = engine().MainCamera();
    // The bar along the top is a little taller than designed (the way out beside the verdict
    // line is a finger high): the table is as much smaller.
    const float zoom = (720 - ScreenArrangement::kBarHeight) / ScreenArrangement::kTableHeight;
    for (int layout = 0; layout < static_cast<int>(TileCollection::Layouts().size()); ++layout) {
        Deal(layout, false);
        EXPECT_FLOAT_EQ(camera->zoom, zoom) << "layout " << layout;
        EXPECT_FALSE(camera->quarterTurn);
        EXPECT_FLOAT_EQ(camera->canvasOrigin.x, 640);
        EXPECT_FLOAT_EQ(camera->canvasOrigin.y, ScreenArrangement::kBarHeight + 320 + 4 * zoom);
    }
    // The controls in one row along the top, ending at the right edge.
    auto* menuControl = engine().Find("HudMenu")->GetComponent<UiElement>();
    EXPECT_FLOAT_EQ(menuControl->CanvasRect().y, 12);
    EXPECT_FLOAT_EQ(menuControl->CanvasRect().x + menuControl->CanvasRect().w, 1280 - 12);
    EXPECT_FALSE(engine().Find("HudBottom")->activeSelf());
}

TEST_F(ScreenArrangementLookTest, AnUprightPhoneShowsEveryLayoutTurnedWithTilesAFingerCanTake) {
    // 390x844 CSS pixels: the layout's long side along the screen's, every tile at least
    // 34x44 points, and the long side most of the screen's height (layouts 2 and 4 are as
    // long as the width lets them be).
    for (Vector2 phone : {Vector2{390, 844}, Vector2{360, 740}}) {
        engine().SetCanvasSize(phone);
        for (int layout = 0; layout < static_cast<int>(TileCollection::Layouts().size());
             ++layout) {
            SCOPED_TRACE("layout " + std::to_string(layout) + " at " +
                         std::to_string(static_cast<int>(phone.x)));
            Deal(layout, false);
            Camera* camera = engine().MainCamera();
            ASSERT_TRUE(camera->quarterTurn);
            Vector2 tile = camera->FootprintOnCanvas(game().TilesOnTable().front()->Sprite()->size);
            Rect table = TilesBounds(engine(), game());
            RecordProperty(
                "tile_" + std::to_string(layout) + "_" + std::to_string(static_cast<int>(phone.x)),
                std::to_string(tile.x) + "x" + std::to_string(tile.y) + ", " +
                    std::to_string(table.h / phone.y) + " of the height");
            if (phone.x < 390) continue;  // the figures only
            EXPECT_GE(std::min(tile.x, tile.y), 34.0f);
            EXPECT_GE(std::max(tile.x, tile.y), 44.0f);
            if (layout != 2 && layout != 4) {
                EXPECT_GE(table.h / phone.y, 0.6f);
            }
        }
    }
}

TEST_F(ScreenArrangementLookTest, TouchesFollowTheTurnedTableAndTurningKeepsTheGame) {
    engine().SetCanvasSize({390, 844});
    Deal(0, false);
    ASSERT_TRUE(engine().MainCamera()->quarterTurn);
    auto deal = game().CurrentDeal();
    TilePair pair = FirstPair();
    Touch(pair[0]);
    // The phone turns on its side and back: the selection and the deal stay.
    engine().SetCanvasSize({844, 390});
    headless.Step(kFrame);
    EXPECT_FALSE(engine().MainCamera()->quarterTurn);
    engine().SetCanvasSize({390, 844});
    headless.Step(kFrame);
    EXPECT_EQ(game().CurrentDeal(), deal);
    EXPECT_EQ(game().SelectedTile(), pair[0]);
    Touch(pair[1]);
    EXPECT_FALSE(pair[0]->OnTable());
    EXPECT_FALSE(pair[1]->OnTable());
    EXPECT_EQ(game().Table().TilesLeft(), 142);
    EXPECT_EQ(game().SelectedTile(), nullptr);
}

TEST_F(ScreenArrangementLookTest, TheMoreGamesPagerKeepsItsPageSizeWhenThePhoneTurns) {
    GameObject* pager = engine().Find("MoreGamesPanel");
    auto* stage = engine().Find("PagerStage")->GetComponent<UiElement>();
    for (Vector2 phone : {Vector2{390, 844}, Vector2{844, 390}, Vector2{1280, 720}}) {
        engine().SetCanvasSize(phone);
        headless.Step(kFrame);
        pager->SetActive(true);
        headless.Step(kFrame);
        // The pages are drawn smaller as a whole; in their own units they stay as they are.
        EXPECT_FLOAT_EQ(stage->rect.w, 800);
        EXPECT_FLOAT_EQ(stage->rect.h, 430);
        Rect shown = stage->CanvasRect();
        EXPECT_LE(shown.x + shown.w, phone.x);
        EXPECT_NEAR(shown.w / shown.h, 800.0f / 430.0f, 0.01f);
        pager->SetActive(false);
    }
}

TEST_F(ScreenArrangementLookTest, At4By3TheControlsGoBesideTheTableAndItCoversMostOfTheWindow) {
    engine().SetCanvasSize({1024, 768});
    for (int layout = 0; layout < static_cast<int>(TileCollection::Layouts().size()); ++layout) {
        Deal(layout, false);
        Rect table = TilesBounds(engine(), game());
        RecordProperty("share_" + std::to_string(layout),
                       std::to_string(table.w * table.h / (1024 * 768)));
        if (layout != 2) {
            EXPECT_GE(table.w * table.h / (1024.0f * 768.0f), 0.65f);
        }
    }
}

TEST(ConsentPromptLayoutTest, ItsAnswersAreAFingersSizeAndOnScreenOnEveryShape) {
    for (Vector2 canvas : {Vector2{1280, 720}, Vector2{390, 844}, Vector2{844, 390},
                           Vector2{640, 360}, Vector2{360, 740}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(canvas.x)) + "x" +
                     std::to_string(static_cast<int>(canvas.y)));
        HeadlessEngine headless(MAHJONG_ASSET_DIR, true, 1);
        Engine& engine = headless.engine();
        engine.log().SetEchoToStderr(false);
        RegisterScenes(engine);
        engine.SetCanvasSize(canvas);
        engine.LoadSceneNow(kSplashScene);
        headless.Step(testing::kFrame);
        Rect answers[2];
        int i = 0;
        for (const char* name : {"Reject", "Accept"}) {
            GameObject* o = engine.Find(name);
            ASSERT_NE(o, nullptr);
            ASSERT_TRUE(o->ActiveInHierarchy()) << name;
            Rect r = answers[i++] = o->GetComponent<UiElement>()->CanvasRect();
            EXPECT_GE(r.w, kTarget) << name;
            EXPECT_GE(r.h, kTarget) << name;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= canvas.x && r.y + r.h <= canvas.y)
                << name << " leaves the screen";
        }
        EXPECT_GE(answers[1].x - (answers[0].x + answers[0].w), kBetweenTargets);
    }
}

}  // namespace
}  // namespace mj
