#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SdlTestSupport.h"
#include "app/GameScene.h"
#include "board/Tile.h"
#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlResources.h"
#include "platform/sdl/TilePainter.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace mj {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

// The game scene drawn by the SDL backend with the software renderer, no display needed.
class WindowRenderTest : public ::testing::Test {
  protected:
    WindowRenderTest() { testing::UseDummyDrivers(); }
    ~WindowRenderTest() override {
        log.reset();
        app.reset();
    }
    void Open(const std::string& assets) {
        SdlAppConfig config;
        config.assetDir = assets;
        std::string error;
        app = SdlApp::Create(config, {}, error);
        ASSERT_TRUE(app) << error;
        log = std::make_unique<LogCapture>(engine().log());
        engine().SetTickSource([] { return int64_t{42}; });  // the same deal every run
        Game::isGamaStart = false;
        RegisterScenes(engine());
        engine().LoadSceneNow(kGameScene);
        engine().Frame(kFrame);
    }
    void Deal() {
        Game::Instance->Menu->StartGame();
        for (int i = 0; i < 1000 && Game::Instance->Dealing(); ++i) engine().Frame(kFrame);
        engine().Frame(kFrame);
    }
    Raster Capture() {
        Raster r;
        std::string error;
        EXPECT_TRUE(DecodeDownloadedPicture(app->renderer().CapturePng(engine()), r, error))
            << error;
        return r;
    }
    static double Share(const Raster& r, Rect box, bool (*test)(const uint8_t*)) {
        int hits = 0, all = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x, ++all)
                hits += test(r.At(x, y)) ? 1 : 0;
        return static_cast<double>(hits) / all;
    }
    // How much neighbouring pixels differ: high for sharp tiles, low for a blurred table.
    static double Roughness(const Raster& r, Rect box) {
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
            for (int x = static_cast<int>(box.x); x + 1 < static_cast<int>(box.x + box.w); ++x, ++n)
                for (int k = 0; k < 3; ++k) sum += std::abs(r.At(x + 1, y)[k] - r.At(x, y)[k]);
        return sum / n;
    }
    static bool Ivory(const uint8_t* p) {
        return p[0] > 205 && p[1] > 195 && p[2] > 160 && p[0] >= p[2] + 8;
    }
    static bool Magenta(const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] > 170; }
    Engine& engine() { return app->engine(); }
    std::unique_ptr<SdlApp> app;
    std::unique_ptr<LogCapture> log;
};

TEST_F(WindowRenderTest, ADealtTableShowsItsTilesSharplyAndBlurredUnderTheMenu) {
    Open(MAHJONG_ASSET_DIR);
    Deal();
    Raster table = Capture();
    ASSERT_EQ(table.width, 1280);
    ASSERT_EQ(table.height, 720);
    const Rect kTable{100, 80, 1080, 620}, kBeside{20, 100, 280, 600};
    EXPECT_GT(Share(table, kTable, Ivory), 0.25);
    EXPECT_EQ(Share(table, kTable, Magenta), 0);

    Game::Instance->OpenMenu();
    engine().Frame(kFrame);
    Raster menu = Capture();
    EXPECT_GT(Share(menu, {400, 100, 480, 520}, Ivory), 0.6);  // the panel
    EXPECT_LT(Roughness(menu, kBeside), Roughness(table, kBeside) / 4);
}

TEST_F(WindowRenderTest, NothingIsDrawnAgainUntilSomethingVisibleChanges) {
    Open(MAHJONG_ASSET_DIR);
    engine().Frame(kFrame);
    int drawn = app->renderer().DrawnFrames();
    int tables = app->renderer().TableRedraws();
    for (int i = 0; i < 10; ++i) engine().Frame(kFrame);
    EXPECT_EQ(app->renderer().DrawnFrames(), drawn);

    Game::Instance->Menu->ToggleSound->Click();  // a screen change: the table is kept
    engine().Frame(kFrame);
    EXPECT_EQ(app->renderer().DrawnFrames(), drawn + 1);
    EXPECT_EQ(app->renderer().TableRedraws(), tables);

    app->renderer().Invalidate();  // the window was uncovered
    engine().Frame(kFrame);
    EXPECT_EQ(app->renderer().DrawnFrames(), drawn + 2);
}

// The real loop: once the menu has stood still it sleeps with no timeout at all, and a wake
// from another thread (a web reply, a solver's verdict) runs the next frame.
TEST_F(WindowRenderTest, AStillMenuSleepsUntilInputOrAWakeFromAnotherThread) {
    Open(MAHJONG_ASSET_DIR);
    for (int i = 0; i < 2000 && !std::isinf(app->SecondsUntilNextFrame()); ++i) app->Tick();
    ASSERT_TRUE(std::isinf(app->SecondsUntilNextFrame()));
    int64_t frames = engine().time().frameCount;

    std::thread other([waker = engine().Waker()] { waker(); });
    other.join();
    // The wake ends the sleep; its frame follows at most a frame's time after the last one.
    for (int i = 0; i < 100 && engine().time().frameCount == frames; ++i) app->Tick();
    EXPECT_EQ(engine().time().frameCount, frames + 1);
    // The wake counts as activity: frames come at the full rate for a moment. The next one
    // keeps the schedule of this one, which may have started a little before it was due.
    EXPECT_LE(app->SecondsUntilNextFrame(), FramePacer::kActivePeriod + FramePacer::kEarlySeconds);
}

// The frames a tile shows, in window pixels: how many pixels near `colour` lie in a band
// around the tile's face (inside `inset` pixels of its edge and as far outside).
int FramePixels(const Raster& r, const GameObject& tile, Color colour, int inset) {
    Camera* camera = tile.engine().MainCamera();
    const auto* sprite = tile.GetComponent<SpriteRenderer>();
    Vector2 c = camera->WorldToCanvas(tile.Position());
    Vector2 half = sprite->size * (camera->zoom / 2);
    int x0 = static_cast<int>(c.x - half.x), x1 = static_cast<int>(c.x + half.x);
    int y0 = static_cast<int>(c.y - half.y), y1 = static_cast<int>(c.y + half.y);
    int hits = 0;
    for (int y = y0 - inset; y < y1 + inset; ++y)
        for (int x = x0 - inset; x < x1 + inset; ++x) {
            bool inner = x >= x0 + inset && x < x1 - inset && y >= y0 + inset && y < y1 - inset;
            if (inner || x < 0 || y < 0 || x >= r.width || y >= r.height) continue;
            const uint8_t* p = r.At(x, y);
            int d = std::abs(p[0] - static_cast<int>(colour.r * 255)) +
                    std::abs(p[1] - static_cast<int>(colour.g * 255)) +
                    std::abs(p[2] - static_cast<int>(colour.b * 255));
            hits += d < 90 ? 1 : 0;
        }
    return hits;
}

TEST_F(WindowRenderTest, TheSelectionFrameShowsForAsLongAsTheTileIsSelected) {
    Open(MAHJONG_ASSET_DIR);
    Deal();
    Tile* tile = nullptr;
    for (Tile* t : Game::Instance->TilesOnTable())
        if (t->IsFree()) tile = t;
    ASSERT_NE(tile, nullptr);
    tile->OnTouch({});
    for (int i = 0; i < 30; ++i) engine().Frame(kFrame);
    const Color orange{0.98f, 0.52f, 0.04f, 1};
    const int selected = FramePixels(Capture(), tile->gameObject(), orange, 4);
    ASSERT_GT(selected, 40);
    // The view of every free tile plays its own clip on the selected one too; once it is
    // over, the selection frame still shows.
    Game::Instance->BlinkAllFree();
    for (int i = 0; i < 90; ++i) engine().Frame(kFrame);
    ASSERT_TRUE(tile->Selected);
    EXPECT_GT(FramePixels(Capture(), tile->gameObject(), orange, 4), selected / 2);
}

TEST_F(WindowRenderTest, ABlockedTilesWrongFrameLiesOverItsNeighboursAndLastsItsTime) {
    Open(MAHJONG_ASSET_DIR);
    Deal();
    Tile* blocked = nullptr;
    for (Tile* t : Game::Instance->TilesOnTable())
        if (!t->IsFree() && t->Top().empty() && !t->Right().empty() && !t->Left().empty())
            blocked = t;
    ASSERT_NE(blocked, nullptr);
    blocked->OnTouch({});
    for (int i = 0; i < 6; ++i) engine().Frame(kFrame);
    // All round the tile, its right and left edges under the neighbours included: most of
    // the band of a whole frame.
    const Color wrong = TilePainter::kWrongFrame;
    const int shown = FramePixels(Capture(), blocked->gameObject(), wrong, 3);
    Camera* camera = engine().MainCamera();
    const Vector2 size = blocked->gameObject().GetComponent<SpriteRenderer>()->size * camera->zoom;
    EXPECT_GT(shown, static_cast<int>(2 * (size.x + size.y) * 2));
    auto* animation = blocked->gameObject().GetComponent<AnimationPlayer>();
    for (int i = 0; i < 28; ++i) engine().Frame(kFrame);  // 0.57 s in all
    EXPECT_TRUE(animation->IsPlaying("Wrong"));
    for (int i = 0; i < 10; ++i) engine().Frame(kFrame);
    EXPECT_FALSE(animation->IsPlaying("Wrong"));
}

TEST_F(WindowRenderTest, FullscreenFillsTheDisplayAndLeavingItGivesBackTheWindowsOwnSize) {
    Open(MAHJONG_ASSET_DIR);
    app->ToggleFullscreen();
    engine().Frame(kFrame);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    EXPECT_EQ(app->renderer().canvasFit().PixelWidth(), display.w);
    app->ToggleFullscreen();
    engine().Frame(kFrame);
    int w = 0, h = 0;
    SDL_GetWindowSize(app->window(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(app->renderer().canvasFit().PixelWidth(), 1280);
}

TEST_F(WindowRenderTest, AMissingTileFaceIsLoggedWithItsPathAndDrawnAsAPlaceholder) {
    fs::path assets = fs::temp_directory_path() / ("mj-assets-" + std::to_string(getpid()));
    fs::remove_all(assets);
    fs::copy(MAHJONG_ASSET_DIR, assets, fs::copy_options::recursive);
    fs::remove(assets / "Tiles/Winds_1_East.png");
    Open(assets.string());
    EXPECT_TRUE(log->Contains("Missing texture: " + (assets / "Tiles/Winds_1_East.png").string()));
    Deal();
    Raster table = Capture();
    EXPECT_GT(Share(table, {0, 64, 1280, 656}, Magenta),
              0.0005);  // some of the four East tiles show
    fs::remove_all(assets);
}

TEST_F(WindowRenderTest, WithoutADisplayTheGameRefusesSDLsInvisibleFallback) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SdlAppConfig config;
    config.assetDir = MAHJONG_ASSET_DIR;
    std::string error;
    auto refused = SdlApp::Create(config, {}, error);
    EXPECT_FALSE(refused);
    EXPECT_NE(error.find("SDL_VIDEODRIVER"), std::string::npos) << error;
}

}  // namespace
}  // namespace mj
