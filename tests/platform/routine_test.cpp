#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts its copies alive, to see a coroutine frame destroyed with its owner.
struct Alive {
    static inline int count = 0;
    Alive() { ++count; }
    Alive(const Alive&) { ++count; }
    ~Alive() { --count; }
};

class Recorder : public ComponentBase<Recorder> {
  public:
    std::vector<std::string>* events = nullptr;

    Routine Steps(WaitKind kind, float seconds) {
        Alive guard;
        events->push_back("step 1 at frame " + std::to_string(engine().time().frameCount));
        for (int i = 2; i <= 3; ++i) {
            if (kind == WaitKind::NextFrame)
                co_await NextFrame{};
            else if (kind == WaitKind::Seconds)
                co_await WaitForSeconds(seconds);
            else
                co_await EndOfFrame{};
            events->push_back("step " + std::to_string(i) + " at frame " +
                              std::to_string(engine().time().frameCount));
        }
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    RoutineTest() {
        GameObject* o = engine().CreateObject("owner");
        recorder = o->AddComponent<Recorder>();
        recorder->events = &events;
        engine().SetRenderHook([this](Engine& e) {
            events.push_back("render " + std::to_string(e.time().frameCount));
        });
    }
    Engine& engine() { return headless.engine(); }

    HeadlessEngine headless;
    Recorder* recorder = nullptr;
    std::vector<std::string> events;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCallAndNextFrameResumesOncePerFrame) {
    headless.Step(kFrame);  // frame 1
    events.clear();
    RoutineHandle h = recorder->StartRoutine(recorder->Steps(WaitKind::NextFrame, 0));
    ASSERT_EQ(events, std::vector<std::string>{"step 1 at frame 1"});
    headless.Steps(3, kFrame);
    std::vector<std::string> expected = {"step 1 at frame 1", "step 2 at frame 2", "render 2",
                                         "step 3 at frame 3", "render 3",          "render 4"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, SecondsOfGameTimeAndEndOfFrame) {
    recorder->StartRoutine(recorder->Steps(WaitKind::Seconds, 0.05f));
    headless.Steps(6, kFrame);  // 0.05 s is three frames of 1/60 s
    EXPECT_NE(std::find(events.begin(), events.end(), "step 2 at frame 3"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "step 3 at frame 6"), events.end());

    events.clear();
    recorder->StartRoutine(recorder->Steps(WaitKind::EndOfFrame, 0));
    headless.Step(kFrame);
    // The end-of-frame wait is over once the frame has been drawn, in the same frame.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1], "render 7");
    EXPECT_EQ(events[2], "step 2 at frame 7");
}

TEST_F(RoutineTest, StoppedOrOrphanedRoutinesRunNoFurtherAndFreeTheirFrame) {
    RoutineHandle h = recorder->StartRoutine(recorder->Steps(WaitKind::NextFrame, 0));
    EXPECT_EQ(Alive::count, 1);
    h.Stop();
    headless.Steps(3, kFrame);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("step", 0) == 0; }),
              1);
    EXPECT_EQ(Alive::count, 0);

    recorder->StartRoutine(recorder->Steps(WaitKind::NextFrame, 0));
    EXPECT_EQ(Alive::count, 1);
    engine().Destroy(&recorder->gameObject());
    headless.Steps(2, kFrame);
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(engine().RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, DelayedCallsFireAfterTheirDelayUnlessTheOwnerIsGone) {
    int fired = 0;
    recorder->Invoke([&] { ++fired; }, 0.1f);
    headless.Steps(5, kFrame);
    EXPECT_EQ(fired, 0);
    headless.Steps(2, kFrame);
    EXPECT_EQ(fired, 1);

    recorder->Invoke([&] { ++fired; }, 0.05f);
    engine().Destroy(&recorder->gameObject());
    headless.Steps(10, kFrame);
    EXPECT_EQ(fired, 1);
}

class Asks : public ComponentBase<Asks> {
  public:
    double within = -1;
    void Update() override {
        if (within >= 0) engine().WakeWithin(within);
    }
};

TEST_F(RoutineTest, TheEngineSaysWhenItNextHasSomethingDueAndNothingMeansNever) {
    headless.Step();  // the owner starts
    EXPECT_EQ(engine().SecondsUntilDue(), Engine::kNever);

    // A new component waits for its start: due at once.
    auto* asks = engine().CreateObject("asks")->AddComponent<Asks>();
    EXPECT_EQ(engine().SecondsUntilDue(), 0);
    headless.Step();
    EXPECT_EQ(engine().SecondsUntilDue(), Engine::kNever);

    // A delayed call, a routine's wait and a component's wish: the soonest one counts,
    // less the time already waited.
    recorder->Invoke([] {}, 2.0f);
    recorder->StartRoutine(recorder->Steps(WaitKind::Seconds, 1.5f));
    asks->within = 3.0;
    headless.Step(0.5f);
    EXPECT_NEAR(engine().SecondsUntilDue(), 1.0, 1e-5);  // the routine: 1.5 s less 0.5 s
    asks->within = 0.25;
    headless.Step(0.5f);
    EXPECT_NEAR(engine().SecondsUntilDue(), 0.25, 1e-5);
    // A wish holds for the frame it was made in only.
    asks->within = -1;
    headless.Step(0.25f);
    EXPECT_NEAR(engine().SecondsUntilDue(), 0.25, 1e-5);  // the routine's second wait
    headless.Step(0.25f);
    EXPECT_NEAR(engine().SecondsUntilDue(), 0.5, 1e-5);  // the delayed call, 2 s after
    // A routine that waits for the next frame wants every frame.
    recorder->StartRoutine(recorder->Steps(WaitKind::NextFrame, 0));
    EXPECT_EQ(engine().SecondsUntilDue(), 0);
}

}  // namespace
}  // namespace mj
