// The window's real frame loop on a clock of the test's own: which frames the pacer
// schedules while the more-games pager glides, advances and settles after a drag, and
// which of them change the picture. Nothing here waits for the machine's clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SdlTestSupport.h"
#include "app/GameScene.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"
#include "play/Game.h"
#include "promo/MoreGamesPager.h"

namespace mj {
namespace {

class MotionPacingTest : public ::testing::Test {
  protected:
    MotionPacingTest() {
        testing::UseDummyDrivers();
        SdlAppConfig config;
        config.assetDir = MAHJONG_ASSET_DIR;
        config.clock = [this] { return _now; };
        std::string error;
        app = SdlApp::Create(config, {}, error);
        EXPECT_TRUE(app) << error;
        if (!app) return;
        app->onFrame = [this](const FrameReport& r) {
            frames.push_back({r.startSeconds, r.drawn});
        };
        Engine& engine = app->engine();
        engine.SetTickSource([] { return int64_t{42}; });
        Game::isGamaStart = false;
        RegisterScenes(engine);
        engine.LoadSceneNow(kGameScene);
        RunFor(1.0);
        engine.Find("MoreGamesPanel")->SetActive(true);  // as its button does
        app->Wake();
        RunFor(0.1);
        pager = engine.FindObjectOfType<MoreGamesPager>();
    }

    // Runs the loop as its own driver would: the clock moves on to each frame's due time,
    // and a sleep with nothing due lasts to the end of the span.
    void RunFor(double seconds) {
        const double end = _now + seconds;
        for (int guard = 0; guard < 100000; ++guard) {
            double wait = app->SecondsUntilNextFrame();
            if (std::isinf(wait) || _now + wait > end) break;
            _now += wait;
            app->Step();
        }
        _now = end;
        app->Step();  // whatever is due now, or nothing
    }
    // Moves the clock on to the next frame and runs it (nothing when nothing is due).
    void NextFrame() {
        double wait = app->SecondsUntilNextFrame();
        if (std::isinf(wait)) return;
        _now += wait;
        app->Step();
    }
    // Runs frame by frame until the pager starts a glide.
    void UntilGliding() {
        for (int guard = 0; guard < 1000 && !pager->gliding(); ++guard) NextFrame();
    }
    // Runs until the pager has arrived at a page; the frames it took.
    int GlideFrames(int* changed) {
        size_t first = frames.size();
        for (int guard = 0; guard < 2000 && pager->gliding(); ++guard) NextFrame();
        *changed = 0;
        for (size_t i = first; i < frames.size(); ++i) *changed += frames[i].drawn ? 1 : 0;
        return static_cast<int>(frames.size() - first);
    }
    // A drag across the pager from its centre, `pixels` towards the next page, over
    // `seconds`, in steps of a frame.
    void Drag(int pixels, double seconds) {
        const int x0 = 640, y = 336;
        Mouse(SDL_MOUSEBUTTONDOWN, x0, y);
        const int steps = std::max(2, static_cast<int>(seconds * 60));
        for (int i = 1; i <= steps; ++i) {
            Mouse(SDL_MOUSEMOTION, x0 - pixels * i / steps, y);
            RunFor(seconds / steps);
        }
        Mouse(SDL_MOUSEBUTTONUP, x0 - pixels, y);
    }
    void Mouse(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
        app->Step();
    }
    // The time from now until the pager next changes its page.
    double SecondsOnPage(int page, double longest) {
        const double start = _now;
        while (_now - start < longest && pager->currentPage() == page) RunFor(0.05);
        return _now - start;
    }

    struct Frame {
        double start;
        bool drawn;
    };
    std::vector<Frame> frames;
    std::unique_ptr<SdlApp> app;
    MoreGamesPager* pager = nullptr;
    double _now = 0;
};

TEST_F(MotionPacingTest, APageGlidesAtTheFullRateFromItsFirstFrameAfterAStillSpell) {
    ASSERT_TRUE(pager);
    RunFor(1.0);
    ASSERT_TRUE(std::isfinite(app->SecondsUntilNextFrame()));  // the advance is due
    ASSERT_GT(app->SecondsUntilNextFrame(), 1.0);              // and the loop sleeps till then

    // The advance wakes the loop; the glide's frames follow a full-rate period apart.
    UntilGliding();
    ASSERT_TRUE(pager->gliding());
    const size_t first = frames.size();
    int changed = 0;
    EXPECT_EQ(GlideFrames(&changed), 41);
    EXPECT_GE(changed, 30);
    for (size_t i = first + 1; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i].start - frames[i - 1].start, FramePacer::kActivePeriod, 1e-9);
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(MotionPacingTest, TheAutomaticAdvanceComesThreeAndAHalfSecondsAfterEachArrival) {
    ASSERT_TRUE(pager);
    UntilGliding();
    int changed = 0;
    GlideFrames(&changed);
    ASSERT_EQ(pager->currentPage(), 1);
    const double arrived = _now;
    UntilGliding();
    EXPECT_NEAR(_now - arrived, 3.5, 0.02);
    // From one advance to the next: the glide and the rest, about 4.2 s.
    const double advanced = _now;
    GlideFrames(&changed);
    UntilGliding();
    EXPECT_NEAR(_now - advanced, 3.5 + 41 * FramePacer::kActivePeriod, 0.02);
    GlideFrames(&changed);
    EXPECT_EQ(pager->currentPage(), 0);  // after the last page, back to the first
}

struct DragCase {
    const char* what;
    int pixels;
    double seconds;
    int endsOn;
};

class PagerDragTest : public MotionPacingTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PagerDragTest, ADragEndsOnOnePageAndStaysThereUntilTheNextAdvance) {
    ASSERT_TRUE(pager);
    const DragCase& c = GetParam();
    Drag(c.pixels, c.seconds);
    const double released = _now;
    int changed = 0;
    GlideFrames(&changed);
    EXPECT_EQ(pager->currentPage(), c.endsOn) << c.what;
    const double settled = _now - released;
    EXPECT_LT(settled, 1.0) << c.what;
    // Resting on its page: nothing moves until the advance 3.5 s after the arrival.
    const int page = pager->currentPage();
    const size_t before = frames.size();
    RunFor(3.0);
    EXPECT_FALSE(pager->gliding()) << c.what;
    EXPECT_EQ(pager->currentPage(), page) << c.what;
    int drawn = 0;
    for (size_t i = before; i < frames.size(); ++i) drawn += frames[i].drawn ? 1 : 0;
    EXPECT_EQ(drawn, 0) << c.what;
    EXPECT_NEAR(SecondsOnPage(page, 2.0), 0.5, 0.1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    FastAndSlow, PagerDragTest,
    ::testing::Values(DragCase{"a fast swipe moves on one page", 200, 0.15, 1},
                      DragCase{"a slow drag short of half a page settles back", 300, 1.0, 0},
                      DragCase{"a slow drag past half a page settles on the next", 500, 1.0, 1}));

}  // namespace
}  // namespace mj
