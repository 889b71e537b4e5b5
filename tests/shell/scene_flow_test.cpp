/*
 * Steps a headless engine in fixed frames to check the components that lead from one scene to the
 * next, and one that sets up the camera and the screen. Each test hands Load a builder that fills
 * First, and the fixture's registered scene calls it during the load. Second holds a single marker
 * object. Delays are checked by counting frames of a sixtieth of a second.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "platform/headless/HeadlessEngine.h"
#include "shell/LoadLevel.h"
#include "shell/LoadingBar.h"
#include "shell/multiRez.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Two scenes: "First" (build position 0) carrying what the test puts there, and "Second".
class SceneFlowTest : public ::testing::Test {
  protected:
    SceneFlowTest() {
        engine().log().SetEchoToStderr(false);
        // The lambda looks up firstScene when the scene loads, not when it is registered, so Load
        // can set the builder later. Loading First without a builder would call an empty
        // std::function, which throws.
        engine().RegisterScene("First", [this](Engine& e) { firstScene(e); });
        engine().RegisterScene("Second", [](Engine& e) { e.CreateObject("SecondMarker"); });
    }
    Engine& engine() { return headless.engine(); }
    void Load(std::function<void(Engine&)> builder) {
        firstScene = std::move(builder);
        engine().LoadSceneNow("First");
    }
    HeadlessEngine headless;
    std::function<void(Engine&)> firstScene;
};

TEST_F(SceneFlowTest, LoadLevelHandsOverToBuildPositionOneTwoSecondsAfterItsSceneStarts) {
    Load([](Engine& e) { e.CreateObject("flow")->AddComponent<LoadLevel>(); });
    headless.Steps(114, kFrame);  // 1.9 s
    EXPECT_EQ(engine().ActiveScene(), "First");
    // 114 + 8 = 122 frames, about 2.03 s, which leaves two frames beyond the 120 that make up two
    // seconds.
    headless.Steps(8, kFrame);  // past 2.0 s
    EXPECT_EQ(engine().ActiveScene(), "Second");
    EXPECT_NE(engine().Find("SecondMarker"), nullptr);
    EXPECT_EQ(engine().Find("flow"), nullptr);
}

TEST_F(SceneFlowTest, LoadingBarSwapsControlForBarAtOnceThenFillsWithTheLoadUntilTheSceneIsThere) {
    // The builder fills these pointers before Load returns. They belong to First and may not be
    // used once Second is active.
    LoadingBar* bar = nullptr;
    GameObject* button = nullptr;
    GameObject* panel = nullptr;
    Image* slider = nullptr;
    Load([&](Engine& e) {
        button = e.CreateObject("Continue");
        button->AddComponent<UiElement>(Rect{500, 300, 200, 60});
        button->AddComponent<Button>();
        panel = e.CreateObject("ProgressPanel");
        panel->AddComponent<UiElement>(Rect{400, 400, 480, 30});
        slider = panel->AddComponent<Image>();
        slider->fillAmount = 0;
        panel->SetActive(false);
        bar = e.CreateObject("Loader")->AddComponent<LoadingBar>();
        bar->loadingSlider = slider;
        bar->ContinueBtn = button;
        bar->ProgressBarPanel = panel;
        bar->SceneName = "Second";
    });
    headless.Step(kFrame);

    // The middle of the button: 500 + 200 / 2 and 300 + 60 / 2. The test adds no click handler, so
    // the bar must have hooked itself to the button by now.
    headless.Tap({600, 330});  // the continue control, pressed as a player would
    headless.Step(kFrame);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_TRUE(panel->activeSelf());

    // Nothing loads during the first 0.1 s.
    headless.Steps(5, kFrame);
    EXPECT_EQ(slider->fillAmount, 0);
    EXPECT_EQ(engine().ActiveScene(), "First");

    std::vector<float> fills;
    // The limit of 30 frames turns a load that never ends into a failed check instead of a hanging
    // test.
    for (int i = 0; i < 30 && engine().ActiveScene() == "First"; ++i) {
        headless.Step(kFrame);
        // The scene is checked again after the step, because the slider goes away with First.
        if (engine().ActiveScene() == "First") fills.push_back(slider->fillAmount);
    }
    EXPECT_EQ(engine().ActiveScene(), "Second");
    // A single sample would count as sorted whatever its value. Equal neighbours pass too, so the
    // bar may pause but not fall back.
    ASSERT_GE(fills.size(), 2u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_GT(fills.back(), 0);
}

TEST_F(SceneFlowTest, LoadingBarNamingAnUnknownSceneLogsAndStaysPut) {
    LogCapture log(engine().log());
    LoadingBar* bar = nullptr;
    Load([&](Engine& e) {
        bar = e.CreateObject("Loader")->AddComponent<LoadingBar>();
        bar->SceneName = "Nowhere";
    });
    headless.Step(kFrame);
    bar->ContinueBtnPressed();
    // Half a second, well past the 0.1 s wait, so the load has been tried by the time the scene is
    // checked.
    headless.Steps(30, kFrame);
    EXPECT_EQ(engine().ActiveScene(), "First");
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(SceneFlowTest, MultiRezKeepsTheScreenOnAndGivesTheCameraSixteenByNine) {
    Camera* camera = nullptr;
    Load([&](Engine& e) {
        GameObject* o = e.CreateObject("Main Camera");
        camera = o->AddComponent<Camera>();
        camera->aspect = 4.0f / 3.0f;  // a screen of another shape
        o->AddComponent<multiRez>();
    });
    EXPECT_TRUE(headless.shell().screenKeptOn);  // already when created
    headless.Step(kFrame);
    // 16 / 9. The camera began at 4 / 3, so the component must have overwritten the value.
    EXPECT_FLOAT_EQ(camera->aspect, 1.7777778f);
}

}  // namespace
}  // namespace mj
