/*
 * Starts the game on a data folder spoilt in one of three ways and checks that it can still be
 * played up to the first matched pair. Each parameter makes Prepare spoil a fresh scratch folder,
 * and the test opens the preference store on it before a scene is loaded. The run then goes from
 * the consent prompt through the splash to the game scene, deals and takes a pair. The bad store
 * may cost one error line over the whole run, and an unreadable file must be kept aside.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/GameScene.h"
#include "platform/Ui.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "platform/headless/HeadlessEngine.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace mj {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

fs::path ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "mj-badprefs-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so the string itself
    // holds the path of the new folder afterwards.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// How the data folder is spoilt before the game starts.
enum class Spoilt { Garbage, Truncated, Unwritable };

struct Case {
    const char* name;
    Spoilt how;
};

class BadPreferences : public ::testing::TestWithParam<Case> {
  protected:
    // Returns the folder the game is to open its store in.
    std::string Prepare(Spoilt how) {
        fs::path file = root / "preferences.sqlite3";
        switch (how) {
            case Spoilt::Garbage:
                // A single repeated byte lacks the header text that a SQLite file begins with.
                std::ofstream(file, std::ios::binary) << std::string(5000, '\x5a');
                return root.string();
            case Spoilt::Truncated: {
                // A log of its own keeps the lines written while the store is built out of the
                // count the test makes.
                Log quiet;
                quiet.SetEchoToStderr(false);
                LogCapture ignore(quiet);
                {
                    // The inner block closes the store before its files are changed. 200 values of
                    // 100 characters give over 20,000 bytes, so the cut goes through real content.
                    auto store = SqlitePreferenceStore::Open(root.string(), quiet);
                    for (int i = 0; i < 200; ++i)
                        store->SetString("k" + std::to_string(i), std::string(100, 'x'));
                }
                // Without this, SQLite could restore lost pages from the write-ahead log.
                fs::remove(root / "preferences.sqlite3-wal");
                // The extra 7 bytes make the file end inside a page: 40960 bytes would become
                // 20487.
                fs::resize_file(file, fs::file_size(file) / 2 + 7);
                return root.string();
            }
            case Spoilt::Unwritable:
                std::ofstream(root / "a-file") << "not a folder";
                // A path that leads through a regular file cannot be created by any user, whereas
                // root could ignore folder permissions.
                return (root / "a-file" / "data").string();  // fails even for root
        }
        return root.string();
    }
    ~BadPreferences() override {
        // The overload with an error code does not throw, which a destructor must not do.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root = ScratchFolder();
};

TEST_P(BadPreferences, TheGameStartsAndPlaysWithOneClearLogLine) {
    std::string folder = Prepare(GetParam().how);
    HeadlessEngine headless(MAHJONG_ASSET_DIR);
    Engine& engine = headless.engine();
    engine.log().SetEchoToStderr(false);
    LogCapture log(engine.log());
    auto prefs = SqlitePreferenceStore::Open(folder, engine.log());
    // A borrowed pointer, set before the splash scene loads; the store stays owned by prefs.
    headless.services().prefs = prefs.get();
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(log.Count("Preferences: "), log.CountLevel(LogLevel::Error) + log.Count("using "));

    Game::isGamaStart = false;
    RegisterScenes(engine);
    engine.LoadSceneNow(kSplashScene);
    headless.Step(kFrame);
    GameObject* accept = engine.Find("Accept");
    ASSERT_NE(accept, nullptr) << "a store that could not be read has no answer: the prompt shows";
    headless.Tap(accept->GetComponent<UiElement>()->CanvasRect().Center());
    // At most 300 frames, 5 seconds of game time, so a start that hangs fails instead of running
    // on.
    for (int i = 0; i < 300 && engine.ActiveScene() != kGameScene; ++i) headless.Step(kFrame);
    ASSERT_EQ(engine.ActiveScene(), kGameScene);
    headless.Step(kFrame);
    Game& game = *Game::Instance;
    game.Menu->StartGame();
    for (int i = 0; i < 1000 && game.Dealing(); ++i) headless.Step(kFrame);
    ASSERT_FALSE(game.PairList().empty());
    TilePair pair = game.PairList().front();
    game.SelectTile(pair[0]);
    game.SelectTile(pair[1]);
    EXPECT_EQ(game.TileCount(), 142);
    EXPECT_EQ(prefs->GetInt("isConsentYes", -1), 1);  // kept for this run at least
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    if (GetParam().how != Spoilt::Unwritable) {
        int kept = 0;
        // rfind with position 0 can match only at the start, so this counts names that begin with
        // the prefix.
        for (auto& entry : fs::directory_iterator(root))
            kept += entry.path().filename().string().rfind("preferences.sqlite3.corrupt-", 0) == 0;
        EXPECT_EQ(kept, 1) << "what could not be read is kept aside";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, BadPreferences,
                         ::testing::Values(Case{"Garbage", Spoilt::Garbage},
                                           Case{"Truncated", Spoilt::Truncated},
                                           Case{"Unwritable", Spoilt::Unwritable}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mj
