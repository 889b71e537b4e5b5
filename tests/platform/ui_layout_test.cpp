/*
 * Checks where UI elements end up on the canvas when they fill, centre, shrink, scroll or stack,
 * and which control counts as hovered. A helper creates an element with its rectangle and fit; the
 * tests then resize the canvas, hide parts or feed the pointer. Rectangles are read right after a
 * resize or a hidden part, without a step, whereas drags and hover are taken in by a step and read
 * after it. Child rectangles are relative to their parent and shrink with it.
 */
#include <gtest/gtest.h>

#include "platform/ScrollRect.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class UiLayoutTest : public ::testing::Test {
  protected:
    Engine& engine() { return headless.engine(); }
    UiElement* Element(const std::string& name, GameObject* parent, Rect r, UiFit fit) {
        GameObject* o = engine().CreateObject(name, parent);
        auto* e = o->AddComponent<UiElement>(r);
        e->fit = fit;
        return e;
    }
    HeadlessEngine headless;
};

TEST_F(UiLayoutTest, AWindowFillsTheScreenAndItsPanelIsCentredAndShrunkOnlyWhenItDoesNotFit) {
    UiElement* screen = Element("screen", nullptr, {0, 0, 1280, 720}, UiFit::Fill);
    UiElement* panel = Element("panel", &screen->gameObject(), {0, 0, 900, 600}, UiFit::Centre);
    UiElement* button = Element("button", &panel->gameObject(), {800, 500, 100, 100}, UiFit::Fixed);
    button->gameObject().AddComponent<Button>();

    // 16:9: the panel at its own size in the middle.
    Rect p = panel->CanvasRect();
    // (1280 - 900) / 2 = 190 across and (720 - 600) / 2 = 60 down.
    EXPECT_FLOAT_EQ(p.x, 190);
    EXPECT_FLOAT_EQ(p.y, 60);
    EXPECT_FLOAT_EQ(p.w, 900);
    EXPECT_FLOAT_EQ(panel->CanvasScale(), 1);

    // Upright: the screen follows the canvas; the panel shrinks to the width less its
    // margins, and what is in it shrinks and moves with it.
    engine().SetCanvasSize({720, 1280});
    EXPECT_FLOAT_EQ(screen->CanvasRect().h, 1280);
    // The width is what does not fit: 900 on a canvas 720 wide. The same scale applies to the
    // height, and the panel stays centred on 640, half of 1280.
    float s = (720 - 2 * panel->fitMargin) / 900;
    EXPECT_FLOAT_EQ(panel->CanvasScale(), s);
    p = panel->CanvasRect();
    EXPECT_NEAR(p.x, panel->fitMargin, 1e-3);
    EXPECT_NEAR(p.y + p.h / 2, 640, 1e-3);
    Rect b = button->CanvasRect();
    EXPECT_NEAR(b.x, p.x + 800 * s, 1e-3);
    EXPECT_NEAR(b.w, 100 * s, 1e-3);
    // A press where the button is drawn reaches it.
    EXPECT_EQ(engine().HitTest(b.Center()).object, &button->gameObject());
}

TEST_F(UiLayoutTest, AScrollViewInAShrunkPanelMovesItsContentWithTheFinger) {
    engine().SetCanvasSize({720, 1280});
    UiElement* panel = Element("panel", nullptr, {0, 0, 1400, 600}, UiFit::Centre);
    UiElement* view = Element("view", &panel->gameObject(), {100, 100, 800, 400}, UiFit::Fixed);
    view->gameObject().AddComponent<Image>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->vertical = false;
    UiElement* content = Element("content", &view->gameObject(), {0, 0, 800, 400}, UiFit::Fixed);
    scroll->content = content;
    headless.Step(kFrame);

    float s = view->CanvasScale();
    // The drag check needs a shrunk panel: moving the content by 100 of the panel's own units
    // would show as only 100 * s on the canvas, so the finger's distance has to be converted by
    // the scale.
    ASSERT_LT(s, 1);
    Vector2 start = view->CanvasRect().Center();
    float contentX = content->CanvasRect().x;
    Input& input = engine().input();
    input.PushPointer(PointerPhase::Down, start);
    // Each pointer event gets a step of its own. The first move of 100 starts the drag and does
    // not shift the content; the second takes it along by 100.
    headless.Step(kFrame);
    input.PushPointer(PointerPhase::Move, {start.x - 100, start.y});
    headless.Step(kFrame);
    input.PushPointer(PointerPhase::Move, {start.x - 200, start.y});
    headless.Step(kFrame);
    // From where the drag began, under the finger: 100 units of canvas, whatever the
    // panel's size.
    EXPECT_NEAR(content->CanvasRect().x, contentX - 100, 0.5);
    input.PushPointer(PointerPhase::Up, {start.x - 200, start.y});
    headless.Step(kFrame);
}

TEST_F(UiLayoutTest, AStackClosesRanksAroundHiddenPartsAndItsHeightFollowsThem) {
    UiElement* panel = Element("panel", nullptr, {0, 0, 400, 0}, UiFit::Centre);
    panel->stackChildren = panel->fitHeight = true;
    panel->stackBottom = 20;
    // In a stack a child's y is the gap above it, not its position: a runs from 10 to 60, b starts
    // at 60 + 16 = 76, the row at 136 + 16 = 152 and c at 192 + 8 = 200. c ends at 230, and the 20
    // below it make the panel 250 high.
    UiElement* a = Element("a", &panel->gameObject(), {10, 10, 100, 50}, UiFit::Fixed);
    UiElement* b = Element("b", &panel->gameObject(), {10, 16, 100, 60}, UiFit::Fixed);
    UiElement* row = Element("row", &panel->gameObject(), {0, 16, 400, 40}, UiFit::Fixed);
    row->collapseWhenEmpty = true;
    UiElement* left = Element("left", &row->gameObject(), {0, 0, 100, 40}, UiFit::Fixed);
    UiElement* c = Element("c", &panel->gameObject(), {10, 8, 100, 30}, UiFit::Fixed);

    EXPECT_FLOAT_EQ(a->LayoutRect().y, 10);
    EXPECT_FLOAT_EQ(b->LayoutRect().y, 76);
    EXPECT_FLOAT_EQ(row->LayoutRect().y, 152);
    EXPECT_FLOAT_EQ(c->LayoutRect().y, 200);
    EXPECT_FLOAT_EQ(panel->LayoutRect().h, 250);
    // Centred in the canvas at its content's height.
    EXPECT_FLOAT_EQ(panel->CanvasRect().y, (720 - 250) / 2.0f);

    b->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(row->LayoutRect().y, 76);
    EXPECT_FLOAT_EQ(c->LayoutRect().y, 124);
    // A row whose controls are all hidden takes no room either.
    left->gameObject().SetActive(false);
    // The row is still active but drops out together with its gap of 16: c moves to 60 + 8 = 68
    // and ends at 98, which with the 20 below gives 118.
    EXPECT_FLOAT_EQ(c->LayoutRect().y, 68);
    EXPECT_FLOAT_EQ(panel->LayoutRect().h, 118);
}

TEST_F(UiLayoutTest, OnlyTheControlUnderAMouseRestingOnItIsHovered) {
    UiElement* screen = Element("screen", nullptr, {0, 0, 1280, 720}, UiFit::Fill);
    UiElement* one = Element("one", &screen->gameObject(), {100, 100, 200, 60}, UiFit::Fixed);
    auto* first = one->gameObject().AddComponent<Button>();
    UiElement* two = Element("two", &screen->gameObject(), {100, 200, 200, 60}, UiFit::Fixed);
    auto* second = two->gameObject().AddComponent<Toggle>();
    Input& input = engine().input();

    input.SetHover(Vector2{150, 130});
    headless.Step(kFrame);
    EXPECT_TRUE(first->hovered);
    EXPECT_FALSE(second->hovered);
    input.SetHover(Vector2{150, 230});
    headless.Step(kFrame);
    EXPECT_FALSE(first->hovered);
    EXPECT_TRUE(second->hovered);
    // A control that goes away is no longer hovered, nor when it comes back elsewhere.
    two->gameObject().SetActive(false);
    headless.Step(kFrame);
    EXPECT_FALSE(second->hovered);
    // The toggle comes back away from the last pointer position, and the pointer is withdrawn as
    // well, so a hover flag still set after the step would be a leftover.
    two->rect.y = 400;
    two->gameObject().SetActive(true);
    input.SetHover(std::nullopt);  // the mouse left the window
    headless.Step(kFrame);
    EXPECT_FALSE(first->hovered);
    EXPECT_FALSE(second->hovered);
}

}  // namespace
}  // namespace mj
