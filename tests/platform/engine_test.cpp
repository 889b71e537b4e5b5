/*
 * Drives the platform engine in headless form and checks how presses, UI controls, clips, updates,
 * draw order and scene loads behave. Each test builds its objects in a new engine held by the
 * fixture, changes state or queues input, steps frames by hand and reads the result. Taps and the
 * pending scene load are checked after a step, while the draw order and hit tests are read
 * straight after a change. Small components record the engine's calls, which shows their number
 * and order.
 */
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include "platform/Animation.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Touched : public ComponentBase<Touched> {
  public:
    int touches = 0;
    void OnTouch(const PointerEvent&) override { ++touches; }
};

class EngineTest : public ::testing::Test {
  protected:
    Engine& engine() { return headless.engine(); }
    GameObject* Block(const std::string& name, Vector3 at) {
        GameObject* o = engine().CreateObject(name);
        o->localPosition = at;
        o->AddComponent<SpriteRenderer>();
        o->AddComponent<BoxCollider>()->size = {60, 76};
        o->AddComponent<Touched>();
        return o;
    }
    HeadlessEngine headless;
};

TEST_F(EngineTest, APressGoesToTheHighestObjectAndAWindowOverTheTableTakesIt) {
    engine().CreateObject("camera")->AddComponent<Camera>();
    GameObject* low = Block("low", {0, 0, 0});
    GameObject* high = Block("high", {0, 12, 0});
    // The press point is computed through the camera, so it does not depend on the default view.
    // Both blocks lie under it, and the one at height 12 alone may count the touch.
    Vector2 centre = engine().MainCamera()->WorldToCanvas({0, 0, 0});
    headless.Tap(centre);
    headless.Step(kFrame);
    EXPECT_EQ(low->GetComponent<Touched>()->touches, 0);
    EXPECT_EQ(high->GetComponent<Touched>()->touches, 1);

    GameObject* window = engine().CreateObject("window");
    window->AddComponent<UiElement>(Rect{0, 0, 1280, 720});
    window->AddComponent<Image>();
    headless.Tap(centre);
    headless.Step(kFrame);
    EXPECT_EQ(high->GetComponent<Touched>()->touches, 1);

    window->SetActive(false);
    headless.Tap(centre);
    headless.Step(kFrame);
    EXPECT_EQ(high->GetComponent<Touched>()->touches, 2);
}

TEST_F(EngineTest, APlainObjectUnderAUiRootIsPassedOverByTheHitTest) {
    // An object without a UI element of its own (a holder of a sound, a marker) may hang
    // under a window: the press still reaches the window's button drawn below it.
    GameObject* window = engine().CreateObject("window");
    window->AddComponent<UiElement>(Rect{100, 100, 400, 300});
    window->AddComponent<Image>();
    GameObject* b = engine().CreateObject("button", window);
    // A child's rectangle is relative to its parent: 100 + 10 puts the button at 110 to 210 across
    // and 110 to 150 down, so the tap at (150, 130) falls inside it.
    b->AddComponent<UiElement>(Rect{10, 10, 100, 40});
    auto* button = b->AddComponent<Button>();
    engine().CreateObject("plain", window);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    headless.Tap({150, 130});
    headless.Step(kFrame);
    EXPECT_EQ(clicks, 1);
    // (300, 300) lies in the window, which spans 100 to 500 by 100 to 400, but off the button. The
    // hit must name the window and not the plain child created last.
    Engine::Hit hit = engine().HitTest({300, 300});
    EXPECT_EQ(hit.object, window);
}

TEST_F(EngineTest, ButtonsClickOnReleaseOverThemAndTogglesKeepOneOnInAGroup) {
    GameObject* panel = engine().CreateObject("panel");
    panel->AddComponent<UiElement>(Rect{100, 100, 400, 300});
    GameObject* b = engine().CreateObject("button", panel);
    b->AddComponent<UiElement>(Rect{10, 10, 100, 40});
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    headless.Tap({150, 130});
    headless.Step(kFrame);
    EXPECT_EQ(clicks, 1);
    engine().input().PushPointer(PointerPhase::Down, {150, 130});
    // Both events are queued before one step and are handled in order. The release is still inside
    // the panel but off the button, so the press ends without a click.
    engine().input().PushPointer(PointerPhase::Up, {400, 380});  // released elsewhere
    headless.Step(kFrame);
    EXPECT_EQ(clicks, 1);

    GameObject* g = engine().CreateObject("group");
    auto* group = g->AddComponent<ToggleGroup>();
    Toggle* a = engine().CreateObject("a", g)->AddComponent<Toggle>();
    Toggle* c = engine().CreateObject("c", g)->AddComponent<Toggle>();
    group->Register(a);
    group->Register(c);
    a->SetIsOn(true);
    a->Click();  // the only toggle on stays on
    EXPECT_TRUE(a->isOn());
    c->Click();
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(c->isOn());
}

TEST_F(EngineTest, ALoopingClipTurnedToPlayOnceFinishesItsCycle) {
    auto* player = engine().CreateObject("tile")->AddComponent<AnimationPlayer>();
    player->AddClip("Selected", 0.5f);
    player->Play("Selected");
    player->SetLoop("Selected", true);
    headless.Steps(45, kFrame);  // 0.75 s: well into the second cycle
    EXPECT_TRUE(player->IsPlaying("Selected"));
    player->SetLoop("Selected", false);
    // Ten frames bring the time to about 0.92 s, short of the 1.0 s where the second cycle ends;
    // ten more reach about 1.08 s, and the clip has stopped. Turning looping off neither cuts the
    // cycle short nor lets a third one start.
    headless.Steps(10, kFrame);
    EXPECT_TRUE(player->IsPlaying("Selected"));
    headless.Steps(10, kFrame);
    EXPECT_FALSE(player->IsPlaying());
}

// Writes its name into a shared log each Update; a named peer woken on the way.
class Logged : public ComponentBase<Logged> {
  public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    Component* wakes = nullptr;
    bool restNext = false;
    void Start() override { log->push_back("start " + name); }
    void Update() override {
        log->push_back(name);
        if (wakes) wakes->Wake();
        if (restNext) Rest();
    }
};

TEST_F(EngineTest, UpdatesRunInObjectOrderAndARestingComponentWakesInTimeForItsUpdate) {
    std::vector<std::string> log;
    auto make = [&](const std::string& name, GameObject* parent = nullptr) {
        auto* c = engine().CreateObject(name, parent)->AddComponent<Logged>();
        // The log pointer is set after AddComponent returns. This works because Start, which
        // writes through it, waits for the next step.
        c->log = &log, c->name = name;
        return c;
    };
    Logged* a = make("a");
    Logged* b = make("b");
    Logged* hidden = make("hidden");
    hidden->gameObject().SetActive(false);
    headless.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"start a", "start b", "a", "b"}));

    // b rests; a wakes it in one frame and b's Update comes in that frame, after a's.
    log.clear();
    b->restNext = true;
    headless.Step(kFrame);
    // Cleared while b is resting, so that b does not go straight back to rest when a wakes it.
    b->restNext = false;
    headless.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    log.clear();
    a->wakes = b;
    headless.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    // Shown, an object starts and updates; a component added later joins in.
    log.clear();
    // a must let go of b here: b is destroyed below, and a would otherwise call Wake on a
    // destroyed component.
    a->wakes = nullptr;
    hidden->gameObject().SetActive(true);
    // late is a child of b but updates after hidden, which was created earlier, so the order here
    // is not that of the tree. Both starts come before the first update of the frame.
    make("late", &b->gameObject());
    headless.Step(kFrame);
    EXPECT_EQ(log,
              (std::vector<std::string>{"start hidden", "start late", "a", "b", "hidden", "late"}));
    log.clear();
    engine().Destroy(&b->gameObject());  // with its child
    headless.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "hidden"}));
}

TEST_F(EngineTest, TheKeptUiOrderAndCameraFollowTheHierarchyAndTheRootsSortOrders) {
    auto element = [&](const std::string& name, GameObject* parent, int sortOrder = 0) {
        GameObject* o = engine().CreateObject(name, parent);
        o->AddComponent<UiElement>(Rect{0, 0, 10, 10})->sortOrder = sortOrder;
        return o;
    };
    auto names = [&] {
        std::string out;
        for (GameObject* o : engine().UiDrawOrder()) out += o->name;
        return out;
    };
    GameObject* a = element("a", nullptr, 1);
    // This child has sort order 0 and its root has 1, yet they stay together: the roots are
    // compared, lowest first, and a child follows its parent.
    element("1", a);
    GameObject* b = element("b", nullptr, 0);
    GameObject* two = element("2", b);
    EXPECT_EQ(names(), "b2a1");
    a->GetComponent<UiElement>()->sortOrder = -1;  // a plain field, not a hierarchy change
    EXPECT_EQ(names(), "a1b2");
    two->SetActive(false);
    EXPECT_EQ(names(), "a1b");
    two->SetActive(true);
    two->SetParent(a);
    EXPECT_EQ(names(), "a12b");
    GameObject* plain = engine().CreateObject("3", b);
    EXPECT_EQ(names(), "a12b3");  // under a UI root, drawn with it
    engine().Destroy(two);
    EXPECT_EQ(names(), "a1b3");

    EXPECT_EQ(engine().MainCamera(), nullptr);
    Camera* camera = plain->AddComponent<Camera>();
    EXPECT_EQ(engine().MainCamera(), camera);
    engine().Destroy(plain);
    headless.Step(kFrame);
    EXPECT_EQ(engine().MainCamera(), nullptr);
}

TEST_F(EngineTest, ASceneLoadKeepsOnlyObjectsMarkedToSurvive) {
    int built = 0;
    engine().RegisterScene("A", [&](Engine& e) {
        ++built;
        e.CreateObject("from A");
    });
    engine().RegisterScene("B", [&](Engine& e) { e.CreateObject("from B"); });
    engine().LoadSceneNow("A");
    GameObject* keeper = engine().CreateObject("keeper");
    keeper->dontDestroyOnLoad = true;
    // The child is not marked itself and survives through its parent.
    engine().CreateObject("child", keeper);
    // Scenes are numbered from 0 in the order they were registered, so 1 is B. The load has taken
    // effect after the following step.
    engine().LoadScene(1);
    headless.Step(kFrame);
    EXPECT_EQ(engine().ActiveScene(), "B");
    EXPECT_EQ(engine().Find("from A"), nullptr);
    EXPECT_NE(engine().Find("keeper"), nullptr);
    EXPECT_NE(engine().Find("child"), nullptr);
    EXPECT_NE(engine().Find("from B"), nullptr);

    LogCapture log(engine().log());
    // An unknown name is reported at the call, so the error is counted without a step.
    engine().LoadScene("missing");
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

}  // namespace
}  // namespace mj
