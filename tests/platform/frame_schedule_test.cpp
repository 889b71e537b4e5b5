#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "platform/FrameSchedule.h"

namespace mj {
namespace {

using Pending = FrameSchedule::Pending;

// A browser on a clock of its own: display frames every 1/60 s while one is asked for, and
// one timer. It refuses a second request of either kind, as a loop must never make one.
class FakeBrowser : public FrameCallbacks {
  public:
    void RequestDisplayFrame() override {
        EXPECT_FALSE(displayAsked) << "a second display frame asked for";
        displayAsked = true;
    }
    void CancelDisplayFrame() override { displayAsked = false; }
    void StartTimer(int ms) override {
        EXPECT_LT(timerAt, 0) << "a second timer started";
        timerAt = now + ms / 1000.0;
    }
    void CancelTimer() override { timerAt = -1; }
    int PendingCount() const { return (displayAsked ? 1 : 0) + (timerAt >= 0 ? 1 : 0); }
    double NextDisplayFrame() const {
        const double period = FrameSchedule::kDisplayFrameSeconds;
        return (std::floor(now / period) + 1) * period;
    }

    double now = 0;
    bool displayAsked = false;
    double timerAt = -1;
};

class FrameScheduleTest : public ::testing::Test {
  protected:
    // Runs the browser until its next callback, which runs `frame`; false when none is pending.
    bool NextCallback(const FrameSchedule::Frame& frame) {
        const double display = browser.displayAsked ? browser.NextDisplayFrame() : 1e9;
        const double timer = browser.timerAt >= 0 ? browser.timerAt : 1e9;
        if (display >= 1e9 && timer >= 1e9) return false;
        if (timer <= display) {
            browser.now = timer;
            browser.timerAt = -1;
            schedule.TimerCame(frame);
        } else {
            browser.now = display;
            browser.displayAsked = false;
            schedule.DisplayFrameCame(frame);
        }
        return true;
    }
    static FrameSchedule::Frame Waits(double seconds) {
        return [seconds] { return FrameSchedule::FrameEnd{true, false, seconds}; };
    }

    FakeBrowser browser;
    FrameSchedule schedule{browser};
};

TEST_F(FrameScheduleTest, AStillFrameSetsOneTimerAndATapCancelsItForTheNextDisplayFrame) {
    schedule.Start();
    ASSERT_TRUE(NextCallback(Waits(0)));
    EXPECT_EQ(schedule.pending(), Pending::DisplayFrame);
    ASSERT_TRUE(NextCallback(Waits(0.7)));  // the clock's next second in 0.7 s
    EXPECT_EQ(schedule.pending(), Pending::Timer);
    EXPECT_EQ(schedule.timerMs(), 700);
    EXPECT_FALSE(browser.displayAsked);

    browser.now += 0.2;  // a tap while the timer waits
    schedule.Woken();
    EXPECT_EQ(schedule.pending(), Pending::DisplayFrame);
    EXPECT_EQ(browser.PendingCount(), 1);
    const double tapped = browser.now;
    int frames = 0;
    ASSERT_TRUE(NextCallback([&] { return ++frames, FrameSchedule::FrameEnd{true, false, 0}; }));
    EXPECT_EQ(frames, 1);
    EXPECT_LE(browser.now - tapped, FrameSchedule::kDisplayFrameSeconds);
}

TEST_F(FrameScheduleTest, NothingDueStillLooksOnceASecond) {
    schedule.Start();
    ASSERT_TRUE(NextCallback(Waits(std::numeric_limits<double>::infinity())));
    EXPECT_EQ(schedule.pending(), Pending::Timer);
    EXPECT_EQ(schedule.timerMs(), 1000);
}

TEST_F(FrameScheduleTest, AWakeDuringAFrameSendsTheNextFrameToTheDisplay) {
    schedule.Start();
    ASSERT_TRUE(NextCallback([&] {
        schedule.Woken();  // e.g. a reply's wake pushed while the frame ran
        return FrameSchedule::FrameEnd{true, false, 0.9};
    }));
    EXPECT_EQ(schedule.pending(), Pending::DisplayFrame);
    EXPECT_EQ(browser.PendingCount(), 1);
}

// A frame that throws (a script error from the page reaches the loop as an exception too)
// leaves the callback the loop asked for before the frame's work, of the kind that came.
TEST_F(FrameScheduleTest, AFrameThatThrowsLeavesTheLoopGoing) {
    for (const bool byTimer : {false, true}) {
        SCOPED_TRACE(byTimer ? "a timer's frame" : "a display frame");
        FakeBrowser fresh;
        FrameSchedule loop(fresh);
        loop.Start();
        if (byTimer) {
            fresh.displayAsked = false;
            loop.DisplayFrameCame(Waits(0.5));
            ASSERT_GE(fresh.timerAt, 0);
            fresh.timerAt = -1;
        } else {
            fresh.displayAsked = false;
        }
        auto throws = []() -> FrameSchedule::FrameEnd { throw std::runtime_error("script error"); };
        if (byTimer)
            EXPECT_THROW(loop.TimerCame(throws), std::runtime_error);
        else
            EXPECT_THROW(loop.DisplayFrameCame(throws), std::runtime_error);
        EXPECT_EQ(fresh.PendingCount(), 1);
        EXPECT_EQ(loop.pending(), byTimer ? Pending::Timer : Pending::DisplayFrame);
        loop.Woken();  // not taken for a wake within a frame: the frame is over
        EXPECT_EQ(loop.pending(), Pending::DisplayFrame);
        EXPECT_EQ(fresh.PendingCount(), 1);
    }
}

TEST_F(FrameScheduleTest, AHiddenPageHasNothingPendingAndShowingItAsksForAFrame) {
    schedule.Start();
    ASSERT_TRUE(NextCallback(Waits(0.5)));
    schedule.RunNow([] { return FrameSchedule::FrameEnd{true, true, 0}; });
    EXPECT_EQ(browser.PendingCount(), 0);
    schedule.Shown();
    EXPECT_EQ(schedule.pending(), Pending::DisplayFrame);
    EXPECT_EQ(browser.PendingCount(), 1);
}

TEST_F(FrameScheduleTest, AnEndedGameAsksForNothingMore) {
    schedule.Start();
    ASSERT_TRUE(NextCallback([] { return FrameSchedule::FrameEnd{false, false, 0}; }));
    EXPECT_EQ(browser.PendingCount(), 0);
    schedule.Woken();
    schedule.Shown();
    EXPECT_EQ(browser.PendingCount(), 0);
    EXPECT_TRUE(schedule.stopped());
}

// Frames, timers, wakes between and within frames, throwing frames, hiding and showing, in
// a random order: while the game runs on a shown page exactly one callback is pending after
// every step, and a wake is answered by the next display frame.
TEST_F(FrameScheduleTest, ExactlyOneCallbackIsPendingWhateverHappens) {
    std::mt19937 random(19);
    std::uniform_real_distribution<double> share(0, 1);
    bool hidden = false;
    schedule.Start();
    for (int step = 0; step < 20000; ++step) {
        const double roll = share(random);
        if (roll < 0.05) {
            hidden = !hidden;
            if (hidden)
                schedule.RunNow([] { return FrameSchedule::FrameEnd{true, true, 0}; });
            else
                schedule.Shown();
        } else if (roll < 0.2) {
            browser.now += share(random) * 0.5;
            schedule.Woken();  // input, or a reply's wake while the page is hidden
            ASSERT_TRUE(browser.displayAsked) << "step " << step;
        } else if (!hidden) {
            const double wait = share(random) < 0.5 ? 0 : share(random) * 3;
            const bool throws = share(random) < 0.05;
            const bool wakes = share(random) < 0.1;
            try {
                ASSERT_TRUE(NextCallback([&]() -> FrameSchedule::FrameEnd {
                    if (wakes) schedule.Woken();
                    if (throws) throw std::runtime_error("script error");
                    return {true, false, wait};
                }));
            } catch (const std::runtime_error&) {
                ASSERT_TRUE(throws);
            }
            if (wakes) {
                ASSERT_TRUE(browser.displayAsked) << "step " << step;
            }
        }
        if (hidden) {
            ASSERT_EQ(browser.timerAt, -1) << "step " << step;
        } else {
            ASSERT_EQ(browser.PendingCount(), 1) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace mj
