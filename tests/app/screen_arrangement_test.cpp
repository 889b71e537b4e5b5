/*
 * Checks where the table and the controls end up on canvases from very wide to tall and upright.
 * The parameterised test resizes the canvas, steps a frame so that the arrangement can follow, and
 * compares rectangles: controls against the canvas, tiles against the table area. Tile positions
 * pass through the camera first, so everything is compared in canvas units. The two tests at the
 * end fix particular values: the designed view at 16:9, and the larger table with controls at the
 * bottom when upright.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/GameFixture.h"
#include "app/ScreenArrangement.h"
#include "platform/Rendering.h"

namespace mj {
namespace {

using testing::kFrame;

struct Shape {
    float w, h;
    // The arrangement expected at this size, compared with Stacked().
    bool stacked;
};

// GameFixture supplies the test base, so only the parameter interface is added; TestWithParam
// would bring in a second base.
class ScreenArrangementTest : public testing::GameFixture,
                              public ::testing::WithParamInterface<Shape> {
  protected:
    ScreenArrangement& arrangement() { return *engine().FindObjectOfType<ScreenArrangement>(); }
    Vector2 Canvas() { return engine().CanvasSize(); }
    void Resize(Vector2 size) {
        engine().SetCanvasSize(size);
        // The new size takes effect in the arrangement with the next frame, so checks made before
        // it would see the old places.
        headless.Step(kFrame);
    }
    // The slack forgives half a unit of rounding on each side: on a canvas 1280 wide, a right edge
    // at 1280.4 passes and one at 1280.6 does not.
    static bool Inside(Rect r, Rect area, float slack = 0.5f) {
        return r.x >= area.x - slack && r.y >= area.y - slack &&
               r.x + r.w <= area.x + area.w + slack && r.y + r.h <= area.y + area.h + slack;
    }
    // Every control on screen lies in the canvas, and its caption is at least 12 units
    // high (12 pixels on a screen whose shorter side has 720).
    void ExpectControlsFit() {
        Rect canvas{0, 0, Canvas().x, Canvas().y};
        for (GameObject* o : engine().UiDrawOrder()) {
            auto* e = o->GetComponent<UiElement>();
            if (o->GetComponent<Button>() || o->GetComponent<Toggle>()) {
                EXPECT_TRUE(Inside(e->CanvasRect(), canvas)) << o->name << " leaves the screen";
            }
            auto* label = o->GetComponent<Label>();
            // Only a label directly under a button or toggle counts as a caption; other text may
            // be smaller.
            bool caption = o->parent() && (o->parent()->GetComponent<Button>() ||
                                           o->parent()->GetComponent<Toggle>());
            if (label && caption && !label->text.empty()) {
                // The size on the canvas is font size times scale: 24 at a scale of 0.5 gives 12
                // and just passes. The small allowance is for float rounding.
                EXPECT_GE(label->fontSize * e->CanvasScale(), 12.0f - 1e-3f) << o->name;
            }
        }
    }
    // Where each tile's block is drawn: face, edge and shadow.
    void ExpectTilesInTableArea() {
        Camera* camera = engine().MainCamera();
        Rect area = arrangement().TableArea();
        for (Tile* t : game().TilesOnTable()) {
            Vector2 c = camera->WorldToCanvas(t->gameObject().Position());
            Vector2 size = t->Sprite()->size * camera->zoom;
            // The position is the middle of the face, so half the size leads to its corner. Edge
            // and shadow add 8 units to the right and 9 below, scaled like the tile: 4 and 4.5 at
            // a zoom of 0.5.
            Rect block{c.x - size.x / 2, c.y - size.y / 2, size.x + 8 * camera->zoom,
                       size.y + 9 * camera->zoom};
            EXPECT_TRUE(Inside(block, area)) << t->gameObject().name << " off the table area";
        }
    }
};

TEST_P(ScreenArrangementTest, EveryLayoutFitsAndEveryControlIsOnScreenAndReadable) {
    const Shape& shape = GetParam();
    Resize({shape.w, shape.h});
    EXPECT_EQ(arrangement().Stacked(), shape.stacked);
    ExpectControlsFit();  // the first menu
    // The count comes from the collection, so a layout added there is tested too.
    for (int layout = 0; layout < static_cast<int>(TileCollection::Layouts().size()); ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        Deal(layout, false);
        ExpectTilesInTableArea();
        ExpectControlsFit();  // the overlay
    }
    // Opened again after dealing, which checks the new game page during play and not just the
    // first menu.
    game().OpenMenu();
    menu().NewGameMenu();
    headless.Step(kFrame);
    ExpectControlsFit();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenArrangementTest,
                         ::testing::Values(Shape{1280, 720, false},   // 16:9, as designed
                                           Shape{2560, 720, false},   // very wide
                                           Shape{960, 720, true},     // 4:3
                                           Shape{720, 720, true},     // square
                                           Shape{720, 1280, true},    // a phone held upright
                                           Shape{720, 1600, true}));  // a tall phone

// Has no parameter, because a fixture used with TEST_P cannot be shared with TEST_F.
class ScreenArrangementLookTest : public testing::GameFixture {
  protected:
    ScreenArrangement& arrangement() { return *engine().FindObjectOfType<ScreenArrangement>(); }
};

TEST_F(ScreenArrangementLookTest, On16By9TheTableIsAsDesignedForEveryLayout) {
    Camera* camera = engine().MainCamera();
    for (int layout = 0; layout < static_cast<int>(TileCollection::Layouts().size()); ++layout) {
        Deal(layout, false);
        EXPECT_FLOAT_EQ(camera->zoom, 1) << "layout " << layout;
        // 640 is the middle of 1280. The 396 below is 36 under the middle of 720, which moves the
        // table away from the controls along the top.
        EXPECT_FLOAT_EQ(camera->canvasOrigin.x, 640);
        EXPECT_FLOAT_EQ(camera->canvasOrigin.y, 396);
    }
    // The controls in one row along the top, ending at the right edge.
    auto* menuControl = engine().Find("HudMenu")->GetComponent<UiElement>();
    EXPECT_FLOAT_EQ(menuControl->CanvasRect().y, 4);
    EXPECT_FLOAT_EQ(menuControl->CanvasRect().x + menuControl->CanvasRect().w, 1280 - 12);
    EXPECT_FALSE(engine().Find("HudBottom")->activeSelf());
}

TEST_F(ScreenArrangementLookTest, UprightTheTableUsesTheWholeWidthAndTheControlsGoToTheBottom) {
    engine().SetCanvasSize({720, 1280});
    Deal(0, false);
    Camera* camera = engine().MainCamera();
    // Both start far beyond any canvas, so the first tile replaces them and the loop ends with the
    // outer edges of the whole table.
    float left = 1e9f, right = -1e9f;
    for (Tile* t : game().TilesOnTable()) {
        Vector2 c = camera->WorldToCanvas(t->gameObject().Position());
        left = std::min(left, c.x - t->Sprite()->size.x * camera->zoom / 2);
        right = std::max(right, c.x + t->Sprite()->size.x * camera->zoom / 2);
    }
    // More than 648 of the 720 units must be covered.
    EXPECT_GT(right - left, 0.9f * 720);
    // Tiles larger than the 16:9 table letterboxed into this window would show them.
    EXPECT_GT(camera->zoom, 720.0f / 1280.0f * 1.3f);
    // The same element is used again after the change back, so the controls have to be moved
    // between the arrangements and not rebuilt.
    auto* menuControl = engine().Find("HudMenu")->GetComponent<UiElement>();
    EXPECT_GT(menuControl->CanvasRect().y, 1280 - ScreenArrangement::kBottomBarHeight);
    EXPECT_TRUE(engine().Find("HudBottom")->activeSelf());
    // Back to 16:9: as designed again.
    engine().SetCanvasSize({1280, 720});
    // No layout is dealt after this resize, so the frame that lets the arrangement follow is
    // stepped here.
    headless.Step(kFrame);
    EXPECT_FLOAT_EQ(camera->zoom, 1);
    EXPECT_FLOAT_EQ(menuControl->CanvasRect().y, 4);
}

}  // namespace
}  // namespace mj
