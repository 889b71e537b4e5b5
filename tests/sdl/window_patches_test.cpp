#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "SdlTestSupport.h"
#include "app/GameScene.h"
#include "board/Tile.h"
#include "dealing/DealId.h"
#include "platform/sdl/ChangedAreas.h"
#include "platform/sdl/DownloadedPictures.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Frames that redraw only the patches that changed (of the kept table, and of the window)
// must leave the window exactly as drawing the whole frame again would.
class WindowPatchesTest : public ::testing::Test {
  protected:
    WindowPatchesTest() { testing::UseDummyDrivers(); }
    void SetUp() override {
        SdlAppConfig config;
        config.assetDir = MAHJONG_ASSET_DIR;
        std::string error;
        app = SdlApp::Create(config, {}, error);
        ASSERT_TRUE(app) << error;
        app->engine().SetTickSource([] { return int64_t{42}; });  // the same deal every run
        Game::isGamaStart = false;
        RegisterScenes(app->engine());
        app->engine().LoadSceneNow(kGameScene);
        app->engine().Frame(kFrame);
    }
    SdlRenderer& renderer() { return app->renderer(); }
    Game& game() { return *Game::Instance; }

    // Runs frames as the game does, and every few frames compares what the window shows
    // with the whole frame drawn afresh.
    void Run(const std::string& what, int frames) {
        for (int i = 0; i < frames; ++i) {
            app->engine().Frame(kFrame);
            if (i % 5 == 4 || i == frames - 1) Compare(what + ", frame " + std::to_string(i));
        }
    }
    void Compare(const std::string& when) {
        Raster shown = renderer().ShownPixels();
        Raster whole;
        std::string error;
        ASSERT_TRUE(DecodeDownloadedPicture(renderer().CapturePng(app->engine()), whole, error))
            << error;
        ASSERT_EQ(shown.width, whole.width);
        ASSERT_EQ(shown.height, whole.height);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const uint8_t *a = shown.At(x, y), *b = whole.At(x, y);
                if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
                    if (differing++ == 0) firstX = x, firstY = y;
                }
            }
        EXPECT_EQ(differing, 0) << when << ": first at (" << firstX << ", " << firstY << ")";
        ++compared;
    }
    Tile* FindTile(bool free) {
        for (Tile* t : game().TilesOnTable())
            if (t->IsFree() == free && !t->Selected) return t;
        return nullptr;
    }

    std::unique_ptr<SdlApp> app;
    int compared = 0;
};

TEST_F(WindowPatchesTest, FramesDrawnInPatchesShowWhatTheWholeFrameDrawnAgainShows) {
    game().Menu->StartGame();
    Run("the deal", 90);
    ASSERT_FALSE(game().Dealing());
    int patches = renderer().TablePatchRedraws(), partial = renderer().PartialPresents();
    EXPECT_GT(patches, 0);  // the deal itself was drawn in patches
    EXPECT_GT(partial, 0);

    game().BlinkAllFree();  // a quiet frame on every free tile
    Run("every free tile framed", 30);
    game().BlinkRandomPair();  // a pulsing hint
    Run("a hint", 30);
    Tile* free = FindTile(true);
    ASSERT_NE(free, nullptr);
    free->OnTouch({});  // selected
    Run("a selected tile", 15);
    Tile* blocked = FindTile(false);
    ASSERT_NE(blocked, nullptr);
    blocked->OnTouch({});  // a shake
    Run("a blocked tile touched", 20);
    free->OnTouch({});           // unselected
    game().ReleaseRandomPair();  // a pair rises and fades
    Run("a pair taken", 60);
    game().Undo();
    Run("the pair put back", 10);
    game().OpenMenu();  // over a blurred table
    Run("the menu", 10);
    game().ResumeGame();
    Run("the menu closed", 10);
    game().PlayGameCheat();
    Run("self-play", 150);
    EXPECT_GT(renderer().TablePatchRedraws(), patches);
    EXPECT_GT(renderer().PartialPresents(), partial);
    EXPECT_GT(compared, 60);
}

// Where the window keeps no pixels between frames (a GPU's back buffer), the frame is kept
// in a layer, redrawn there in patches and copied out whole; a GPU's sparks are one patch.
TEST_F(WindowPatchesTest, AFrameKeptInALayerIsDrawnInPatchesAndShowsTheWholeFrame) {
    renderer().DrawLikeAGpu();
    game().Menu->StartGame();
    Run("the deal", 90);
    ASSERT_FALSE(game().Dealing());
    const int partial = renderer().PartialPresents();
    EXPECT_GT(partial, 0);
    game().ReleaseRandomPair();
    Run("a pair taken", 60);
    Run("the clock's seconds", 130);
    game().TableCamera->blur = true;
    game().HUD->SetActive(false);
    game().ResultWindow->Show(true);
    Run("fireworks", 60);
    EXPECT_GT(renderer().PartialPresents(), partial);
    EXPECT_GT(compared, 40);
}

TEST_F(WindowPatchesTest, FireworksAreDrawnInThePatchesTheirSparksCover) {
    game().Menu->StartGame();
    Run("the deal", 90);
    ASSERT_FALSE(game().Dealing());
    Run("the table at rest", 60);
    game().TableCamera->blur = true;  // as a finished game has it
    game().HUD->SetActive(false);
    game().ResultWindow->Show(true);
    Run("fireworks", 120);
    // Not compared, so that no frame is drawn whole for the comparison.
    const int partial = renderer().PartialPresents();
    const int64_t pixels = renderer().PresentedPixels();
    const int drawn = renderer().DrawnFrames();
    for (int i = 0; i < 120; ++i) app->engine().Frame(kFrame);
    const int frames = renderer().DrawnFrames() - drawn;
    EXPECT_EQ(frames, 120);  // they move in every frame
    // All in patches but the first, after the comparison's frame drawn whole.
    EXPECT_EQ(renderer().PartialPresents() - partial, frames - 1);
    const double share =
        static_cast<double>(renderer().PresentedPixels() - pixels) / (frames * 1280.0 * 720.0);
    EXPECT_LT(share, 0.06) << "of the window drawn again per frame";
}

TEST_F(WindowPatchesTest, TilesPutDownOverWhatTheyCoverAreDrawnOverTheKeptTable) {
    // A hard deal puts its tiles down in the order they are drawn in, each over all it
    // touches: those patches draw the new tiles alone. A normal deal puts pairs down all
    // over the table, most of them beside tiles drawn after them.
    game().Menu->StartGame();
    Run("the menu closed", 2);
    ASSERT_TRUE(game().Deal(DealId{1, true, 77}));
    Run("a hard deal", 160);
    ASSERT_FALSE(game().Dealing());
    EXPECT_GT(renderer().TableOverdraws(), 60);
    game().Menu->StartGame();  // and a normal one over it, with the kept table as it was
    Run("a normal deal", 90);
    ASSERT_FALSE(game().Dealing());
}

TEST_F(WindowPatchesTest, TheSoftwareRenderersShortcutsChangeNoPixel) {
    // The felt written on the CPU, opaque middles copied without blending, shadows and
    // blocks left out where later tiles cover them, copies through a colour blended on the
    // CPU, sparks added to the window on the CPU: the whole frame drawn with them and without
    // must be the same, on a dealt table, with a selection, a shake, a rising pair and
    // fireworks.
    game().Menu->StartGame();
    Run("the deal", 90);
    ASSERT_FALSE(game().Dealing());
    Tile* free = FindTile(true);
    Tile* blocked = FindTile(false);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(blocked, nullptr);
    auto compareBothWays = [&](const std::string& when) {
        std::string error;
        Raster with, without;
        ASSERT_TRUE(DecodeDownloadedPicture(renderer().CapturePng(app->engine()), with, error));
        renderer().UseShortcuts(false);
        ASSERT_TRUE(DecodeDownloadedPicture(renderer().CapturePng(app->engine()), without, error));
        renderer().UseShortcuts(true);
        ASSERT_EQ(with.rgba.size(), without.rgba.size());
        int differing = 0;
        for (size_t i = 0; i < with.rgba.size(); ++i) differing += with.rgba[i] != without.rgba[i];
        EXPECT_EQ(differing, 0) << when;
    };
    compareBothWays("the dealt table");
    free->OnTouch({});
    blocked->OnTouch({});  // a shake, while the other is selected
    Run("a shake", 6);
    compareBothWays("a selected tile and a shake");
    free->OnTouch({});
    game().ReleaseRandomPair();
    Run("a pair rising", 12);
    compareBothWays("a pair rising");
    Run("the pair gone", 60);
    game().TableCamera->blur = true;
    game().HUD->SetActive(false);
    game().ResultWindow->Show(true);
    Run("fireworks", 60);
    compareBothWays("sparks added to the window");
}

TEST_F(WindowPatchesTest, TheClocksSecondsAreDrawnWhereTheTextChangedOnly) {
    game().Menu->StartGame();
    Run("the deal", 90);
    ASSERT_FALSE(game().Dealing());
    Run("the table at rest", 30);
    int texts = renderer().TextPatches();
    // Quarter-second frames through the seconds, the clock growing a digit on the way
    // ("0:9" to "0:10"): each new second is compared with the whole frame.
    std::string shown = game().LabelStatusTime->text;
    int seconds = 0;
    for (int i = 0; i < 60 && !HasFailure(); ++i) {
        app->engine().Frame(0.25f);
        if (game().LabelStatusTime->text == shown) continue;
        shown = game().LabelStatusTime->text;
        ++seconds;
        Compare("the clock at " + shown);
    }
    EXPECT_GE(seconds, 12);
    EXPECT_GT(renderer().TextPatches(), texts + 8);
}

TEST(ChangedAreasTest, OnlyTheItemsThatChangedCameOrWentCountAndOverlapsMerge) {
    // Items are told apart by their object's address alone: these are never looked into.
    alignas(std::max_align_t) static char objects[4][64];
    auto* a = reinterpret_cast<const GameObject*>(objects[0]);
    auto* b = reinterpret_cast<const GameObject*>(objects[1]);
    auto* c = reinterpret_cast<const GameObject*>(objects[2]);
    auto* d = reinterpret_cast<const GameObject*>(objects[3]);
    using Item = SignatureComputer::WorldItem;
    std::vector<Item> before{
        {a, 1, {0, 0, 10, 10}}, {b, 2, {100, 0, 10, 10}}, {c, 3, {200, 200, 10, 10}}};
    std::vector<Item> now{
        {a, 1, {0, 0, 10, 10}}, {b, 5, {104, 0, 10, 10}}, {d, 4, {300, 0, 10, 10}}};
    // A jump across the picture is two patches, not the box between its ends.
    std::vector<Item> jumped{{a, 6, {400, 300, 10, 10}}};
    EXPECT_EQ(ChangedAreas::Of({before[0]}, jumped).size(), 2u);
    auto less = [](const Item& x, const Item& y) { return x.object < y.object; };
    std::sort(before.begin(), before.end(), less);
    std::sort(now.begin(), now.end(), less);
    auto areas = ChangedAreas::Of(before, now);
    // b moved (old and new reach together), c went, d came; a stayed and does not count.
    ASSERT_EQ(areas.size(), 3u);
    PixelArea bounds{0, 0, 1000, 1000};
    auto pixels = ChangedAreas::InPixels(areas, 2.0f, 1, bounds, 0.5f);
    ASSERT_TRUE(pixels);
    std::vector<PixelArea> expected{{199, 0, 30, 21}, {399, 399, 22, 22}, {599, 0, 22, 21}};
    auto sorted = *pixels;
    std::sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) { return x.x < y.x; });
    EXPECT_EQ(sorted, expected);

    // Overlapping patches become one; too much of the picture, or no place at all, is none.
    std::vector<PixelArea> overlapping{{0, 0, 10, 10}, {5, 5, 10, 10}, {30, 30, 2, 2}};
    ChangedAreas::Merge(overlapping);
    EXPECT_EQ(overlapping, (std::vector<PixelArea>{{0, 0, 15, 15}, {30, 30, 2, 2}}));
    EXPECT_FALSE(ChangedAreas::InPixels({{0, 0, 400, 400}}, 2.0f, 0, bounds, 0.5f));
    EXPECT_FALSE(ChangedAreas::InPixels({{0, 0, std::nanf(""), 4}}, 2.0f, 0, bounds, 0.5f));
    auto outside = ChangedAreas::InPixels({{-1e9f, -1e9f, 10, 10}}, 2.0f, 0, bounds, 0.5f);
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->empty());
}

TEST(ChangedAreasTest, SparkPatchesJoinWhereAPatchCostsMoreThanThePixelsBetween) {
    PixelArea bounds{0, 0, 1000, 1000};
    // Two sparks 4 px apart, and a ring of eight far apart round a middle of 400x400.
    std::vector<Rect> sparks{{100, 100, 10, 10}, {114, 100, 10, 10}};
    for (int i = 0; i < 8; ++i) {
        float angle = static_cast<float>(i) * 0.785398f;
        sparks.push_back({std::round(500 + 200 * std::cos(angle)),
                          std::round(500 + 200 * std::sin(angle)), 10, 10});
    }
    struct Case {
        int64_t patchCost;
        size_t patches;
    };
    // Without a cost only overlaps would join; a patch's cost joins the close pair alone.
    for (Case c : {Case{0, 10}, Case{200, 9}, Case{2000, 9}}) {
        auto patches = ChangedAreas::SmallPatches(sparks, 1.0f, 0, bounds, 0.5f, 100, c.patchCost);
        ASSERT_TRUE(patches);
        EXPECT_EQ(patches->size(), c.patches) << "a patch costing " << c.patchCost << " pixels";
        int64_t covered = 0;
        for (const PixelArea& a : *patches) covered += a.Size();
        EXPECT_LE(covered, 10 * 100 + c.patchCost) << "of the pixels between them, at most a patch";
    }
}

TEST(ChangedAreasTest, AHiddenPartIsCutOutOfThePatchesThatCrossIt) {
    const PixelArea hidden{100, 100, 200, 100};
    struct Case {
        PixelArea patch;
        std::vector<PixelArea> left;
    };
    const Case cases[] = {
        {{0, 0, 50, 50}, {{0, 0, 50, 50}}},          // apart: kept
        {{120, 120, 30, 30}, {}},                    // inside: gone
        {{90, 120, 30, 30}, {{90, 120, 10, 30}}},    // across the left edge
        {{150, 190, 20, 30}, {{150, 200, 20, 20}}},  // across the bottom edge
        {{50, 50, 300, 200},
         {{50, 50, 300, 50},
          {50, 200, 300, 50},
          {50, 100, 50, 100},
          {300, 100, 50, 100}}},  // round it: four bands
    };
    for (const Case& c : cases) {
        std::vector<PixelArea> areas{c.patch};
        ChangedAreas::CutOut(areas, hidden);
        EXPECT_EQ(areas, c.left) << c.patch.x << "," << c.patch.y << " " << c.patch.w << "x"
                                 << c.patch.h;
    }
}

}  // namespace
}  // namespace mj
