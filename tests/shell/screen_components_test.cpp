/*
 * Tests an icon that follows a toggle, a button that shows and hides a group, and a frame time
 * overlay, by stepping a headless engine and reading back their state. Fields are set after
 * AddComponent and take effect in a later step, so start states are checked only after a frame has
 * run. Overlay drawing goes into a recording gui whose labels and boxes are then measured.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessEngine.h"
#include "shell/ButtonShowHide.h"
#include "shell/FPSDisplay.h"
#include "shell/ToggleButtonIcon.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The tests load no scene; they create their objects straight in the engine, which is new for each
// test.
class ScreenComponentsTest : public ::testing::Test {
  protected:
    Engine& engine() { return headless.engine(); }
    HeadlessEngine headless;
};

TEST_F(ScreenComponentsTest, ToggleIconShowsTheStateAtStartAndFollowsEveryChange) {
    auto on = std::make_shared<Texture>("icons/sound_on", 64, 64);
    auto off = std::make_shared<Texture>("icons/sound_off", 64, 64);
    GameObject* o = engine().CreateObject("ToggleSound");
    o->AddComponent<UiElement>(Rect{0, 0, 56, 56});
    Image* image = o->AddComponent<Image>();
    Toggle* toggle = o->AddComponent<Toggle>();
    toggle->SetIsOn(true);
    // Added after the image and the toggle it works with. The test does not assign toggleButton,
    // so the component has to find the toggle on its own object.
    auto* icon = o->AddComponent<ToggleButtonIcon>();
    icon->onIcon = on;
    icon->offIcon = off;
    headless.Step(kFrame);
    EXPECT_EQ(icon->toggleButton, toggle);
    EXPECT_EQ(image->sprite, on);  // without any click

    headless.Tap({28, 28});
    headless.Step(kFrame);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(image->sprite, off);
    // The icon changes with no step in between, so it reacts to the toggle's change and does not
    // poll once per frame.
    toggle->SetIsOn(true);
    EXPECT_EQ(image->sprite, on);
    // The toggle's state decides, not the value passed.
    icon->Click(false);
    EXPECT_EQ(image->sprite, on);
}

TEST_F(ScreenComponentsTest, ShowHideButtonStartsAsConfiguredAndFlipsTheWholeGroupOnEachClick) {
    GameObject* a = engine().CreateObject("a");
    GameObject* b = engine().CreateObject("b");
    GameObject* o = engine().CreateObject("More");
    o->AddComponent<UiElement>(Rect{100, 100, 80, 40});
    o->AddComponent<Button>();
    auto* showHide = o->AddComponent<ButtonShowHide>();
    showHide->startShowGroup = false;
    showHide->showHideGroup = {a, b};
    headless.Step(kFrame);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());

    // The middle of the button: 100 + 80 / 2 and 100 + 40 / 2.
    headless.Tap({140, 120});
    headless.Step(kFrame);
    EXPECT_TRUE(showHide->show);
    EXPECT_TRUE(a->activeSelf() && b->activeSelf());

    showHide->Click();
    // Fails if even one of the two is still shown, so a group flipped halfway does not pass.
    EXPECT_FALSE(a->activeSelf() || b->activeSelf());
}

struct OverlayCase {
    int screenHeight;
    int expectedSize;
};

class FpsOverlayTest : public ScreenComponentsTest,
                       public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(FpsOverlayTest, LabelIsTwoPercentOfTheScreenHighBelowTheBarInDarkBlueOnALightBacking) {
    auto* fps = engine().CreateObject("FPS")->AddComponent<FPSDisplay>();
    fps->topInset = 64;  // the game's bar along the top
    headless.Step(kFrame);
    fps->overlayShown = true;
    HeadlessGui gui;
    gui.width = 1920;
    gui.height = GetParam().screenHeight;
    engine().DrawGui(gui);
    ASSERT_EQ(gui.labels.size(), 1u);
    const auto& label = gui.labels[0];
    EXPECT_EQ(label.fontSize, GetParam().expectedSize);
    EXPECT_EQ(label.rect.h, static_cast<float>(GetParam().expectedSize));
    EXPECT_EQ(label.color.b, 0.5f);
    EXPECT_EQ(label.color.r, 0);
    // Below the bar (64 of the canvas's 720 units), in the left corner, on a light backing
    // that holds the whole label.
    float bar = 64.0f * static_cast<float>(gui.height) / 720.0f;
    // At a height of 1280 the bar ends at 64 * 1280 / 720, about 113.8; at 720 it ends at 64.
    EXPECT_GE(label.rect.y, bar);
    EXPECT_LT(label.rect.x, 0.05f * static_cast<float>(gui.width));
    ASSERT_EQ(gui.boxes.size(), 1u);
    const Rect& box = gui.boxes[0].rect;
    EXPECT_GE(box.y, bar);
    EXPECT_LE(box.x, label.rect.x);
    EXPECT_LE(box.y, label.rect.y);
    EXPECT_GE(box.x + box.w, label.rect.x + label.rect.w);
    EXPECT_GE(box.y + box.h, label.rect.y + label.rect.h);
    // The three channels add up to 3 for white, so more than 2.5 means a very light colour.
    EXPECT_GT(gui.boxes[0].color.r + gui.boxes[0].color.g + gui.boxes[0].color.b, 2.5f);
}

// Two percent with the fraction cut off: 1280 gives 25.6 and so 25, 720 gives 14.4 and so 14, and
// 49 gives 0.98 and so 0. Even at size 0 one label and one box are expected.
INSTANTIATE_TEST_SUITE_P(ScreenHeights, FpsOverlayTest,
                         ::testing::Values(OverlayCase{1280, 25}, OverlayCase{720, 14},
                                           OverlayCase{49, 0}));

TEST_F(ScreenComponentsTest, FrameTimeIsSmoothedAndF3ShowsAndHidesTheOverlay) {
    auto* fps = engine().CreateObject("FPS")->AddComponent<FPSDisplay>();
    // The average starts at 0 and closes a tenth of the gap per frame, so it needs many frames to
    // settle. After 200 the remaining gap is 0.02 * 0.9^200, far below the tolerance.
    headless.Steps(200, 0.02f);
    EXPECT_NEAR(fps->deltaTime, 0.02f, 1e-4);
    EXPECT_EQ(fps->Text(), "20.0 ms (50 fps)");
    headless.Step(0.05f);  // one slow frame moves the average a tenth of the way
    // 0.02 + (0.05 - 0.02) / 10 = 0.023.
    EXPECT_NEAR(fps->deltaTime, 0.023f, 1e-4);

    HeadlessGui gui;
    engine().DrawGui(gui);
    EXPECT_TRUE(gui.labels.empty());  // hidden until F3
    headless.PressKeyOneFrame(Key::F3);
    engine().DrawGui(gui);
    ASSERT_EQ(gui.labels.size(), 1u);
    EXPECT_EQ(gui.labels[0].text, fps->Text());
    headless.Step(kFrame);  // still held: no second toggle
    headless.PressKeyOneFrame(Key::F3);
    // Two presses bring the overlay back to hidden. Had the held frame toggled it as well, it
    // would be shown now.
    EXPECT_FALSE(fps->overlayShown);
}

TEST_F(ScreenComponentsTest, FrameRateTextBeforeAnyFrameHasNoDivisionByZero) {
    // Built without an engine, so the average is still 0 and a plain 1 / 0 would give an infinite
    // frame rate.
    FPSDisplay fps;
    EXPECT_EQ(fps.Text(), "0.0 ms (0 fps)");
}

}  // namespace
}  // namespace mj
