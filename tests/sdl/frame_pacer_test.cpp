#include <gtest/gtest.h>

#include "platform/sdl/FramePacer.h"

namespace mj {
namespace {

constexpr double kFrame = FramePacer::kActivePeriod;

// Runs unchanged frames until the pacer slows down; returns how many it took.
int QuietFramesUntilIdle(FramePacer& pacer) {
    int frames = 0;
    while (!pacer.Idle() && frames < 1000) {
        pacer.FrameRan(false, pacer.Period());
        ++frames;
    }
    return frames;
}

TEST(FramePacer, SlowsDownOnlyAfterTheQuietTimeAndSpeedsUpOnAnyChangeOrInput) {
    FramePacer pacer;
    EXPECT_EQ(pacer.Period(), FramePacer::kActivePeriod);
    // A picture that keeps changing never slows the loop.
    for (int i = 0; i < 100; ++i) pacer.FrameRan(true, kFrame);
    EXPECT_FALSE(pacer.Idle());

    int quiet = QuietFramesUntilIdle(pacer);
    EXPECT_NEAR(quiet * kFrame, FramePacer::kQuietSeconds, kFrame);
    EXPECT_EQ(pacer.Period(), FramePacer::kIdlePeriod);

    // One changed frame (the clock ticking) is drawn at the idle rate; a second one in a
    // row (something moving) brings the full rate back for the next frame.
    pacer.FrameRan(true, FramePacer::kIdlePeriod);
    EXPECT_EQ(pacer.Period(), FramePacer::kIdlePeriod);
    pacer.FrameRan(false, FramePacer::kIdlePeriod);
    pacer.FrameRan(true, FramePacer::kIdlePeriod);
    EXPECT_EQ(pacer.Period(), FramePacer::kIdlePeriod);
    pacer.FrameRan(true, FramePacer::kIdlePeriod);
    EXPECT_EQ(pacer.Period(), FramePacer::kActivePeriod);

    QuietFramesUntilIdle(pacer);
    pacer.Woken();
    EXPECT_EQ(pacer.Period(), FramePacer::kActivePeriod);
}

TEST(FramePacer, CountsRealTimeSoOneLongUnchangedFrameIsEnough) {
    FramePacer pacer;
    pacer.FrameRan(false, 0.05);
    EXPECT_FALSE(pacer.Idle());
    pacer.FrameRan(false, FramePacer::kQuietSeconds);
    EXPECT_TRUE(pacer.Idle());
}

TEST(FramePacer, StaysAtTheFullRateWhenDisabled) {
    // A fixed game step per frame: fewer frames would slow the game itself.
    FramePacer pacer(false);
    EXPECT_EQ(QuietFramesUntilIdle(pacer), 1000);
    EXPECT_EQ(pacer.Period(), FramePacer::kActivePeriod);
}

TEST(FramePacer, AStillTableSleepsUntilTheEnginesNextDueTimeOrForeverWhenNothingIsDue) {
    constexpr double kNever = FramePacer::kNever;
    FramePacer pacer;
    // Moving: a steady rate from the schedule, whatever the engine waits for; a late frame
    // is followed half a frame after it ended, not by a burst.
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(10.0, 10.001, 10.004, kNever), 10.0 + kFrame);
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(10.0, 10.001, 10.05, 0), 10.05 + kFrame * 0.5);

    QuietFramesUntilIdle(pacer);
    // The clock's seconds change the picture one still second after another: still.
    pacer.FrameRan(true, 1.0);
    pacer.FrameRan(true, 1.0);
    pacer.FrameRan(true, 0.9);
    EXPECT_TRUE(pacer.Idle());
    // Still: the engine's next due time decides, counted from the frame's start.
    EXPECT_EQ(pacer.NextFrameAt(10.0, 10.0, 10.001, kNever), kNever);
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(10.0, 10.0, 10.001, 0.75), 10.75);
    // Never sooner than a frame.
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(10.0, 10.0, 10.001, 0.001), 10.0 + kFrame);
    EXPECT_TRUE(pacer.Idle());

    // Input: moving again at once.
    pacer.Woken();
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(10.0, 10.0, 10.001, kNever), 10.0 + kFrame);
    // With a fixed game step per frame the rate never drops.
    FramePacer fixed(false);
    QuietFramesUntilIdle(fixed);
    EXPECT_DOUBLE_EQ(fixed.NextFrameAt(10.0, 10.0, 10.001, kNever), 10.0 + kFrame);
}

TEST(FramePacer, ARequestForTheNextFrameEndsAStillSpellAtOnceButAnEndlessOneGetsTheLowRate) {
    FramePacer pacer;
    QuietFramesUntilIdle(pacer);
    // Something starts to move: its first frame comes a full-rate period later.
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(10.0, 10.0, 10.001, 0), 10.0 + kFrame);
    EXPECT_FALSE(pacer.Idle());
    // Something that goes on asking while the picture stays the same is still again after
    // the quiet time, and from then on gets the low rate.
    double at = 10.0 + kFrame;
    int frames = 0;
    while (!pacer.Idle() && frames < 100) {
        pacer.FrameRan(false, kFrame);
        double next = pacer.NextFrameAt(at, at, at + 0.001, 0);
        at = next;
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, FramePacer::kQuietSeconds, kFrame);
    pacer.FrameRan(false, kFrame);
    EXPECT_DOUBLE_EQ(pacer.NextFrameAt(at, at, at + 0.001, 0), at + FramePacer::kIdlePeriod);
}

}  // namespace
}  // namespace mj
