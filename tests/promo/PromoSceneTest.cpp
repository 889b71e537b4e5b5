// The promotion parts of the real scenes on the headless engine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GameScene.h"
#include "app/PromoScene.h"
#include "platform/ScreenCapture.h"
#include "platform/ScrollRect.h"
#include "platform/Ui.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"
#include "promo/MoreGamesPager.h"
#include "promo/PromoTestSupport.h"
#include "promo/RateUS_Popup.h"

namespace mj::test {
namespace {

// Drives the real game scene on the headless engine to check its promotion parts: the other-games
// pager, sharing, the update prompt, the rating popup, the social link and the catalogue setup.
// The fixture stores its links in the engine's settings first. Most tests then load the scene,
// find objects by name, click their buttons and step frames. What they check is object state,
// label text, preferences and the list of addresses the headless shell was asked to open.
class PromoSceneTest : public PromoFixture {
  protected:
    PromoSceneTest() {
        // This flag is static, so a value left by an earlier test in the same process would carry
        // over.
        Game::isGamaStart = false;
        Settings& s = engine().settings();
        // The order matters: the link at index 1 is the one expected after paging once from Page0.
        s.Set("promoPageLinks",
              nlohmann::json::array({"https://store.example/chess", "https://store.example/grid",
                                     "https://store.example/cards"}));
        s.Set("socialPageWebLink", "https://social.example/maker");
        s.Set("storeAppPageLink", "https://store.example/details?id=");
    }
    // Loads the scene at once and runs one frame. Preferences and settings that a test wants seen
    // during loading must be set before this call.
    void LoadGame() {
        RegisterScenes(engine());
        engine().LoadSceneNow(kGameScene);
        headless.Step(kFrame);
    }
    // Gives null both for an unknown name and for an object without a Button. Most callers click
    // the result unchecked, so a renamed control crashes the test instead of failing an
    // expectation.
    Button* Control(const std::string& name) {
        GameObject* o = engine().Find(name);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    // Returns the shell's own list, not a copy, so clearing it here resets what later comparisons
    // see.
    std::vector<std::string>& opened() { return headless.shell().openedUrls; }
};

TEST_F(PromoSceneTest, TheMoreGamesPanelPagesThroughTheBuiltInGames) {
    LoadGame();
    GameObject* panel = engine().Find("MoreGamesPanel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_TRUE(Control("ButtonOurGames"));
    Control("ButtonOurGames")->Click();
    headless.Step(kFrame);
    auto* pager = engine().FindObjectOfType<MoreGamesPager>();
    ASSERT_EQ(pager->pageCount(), 3);
    EXPECT_TRUE(pager->showPageSelection());
    // The shown page lies exactly over the pager's window.
    Rect window = engine().Find("Pager")->GetComponent<UiElement>()->CanvasRect();
    EXPECT_EQ(engine().Find("Page0")->GetComponent<UiElement>()->CanvasRect().x, window.x);
    // Each built-in page names its game under its picture.
    for (const char* name : {"PageName0", "PageName1", "PageName2"}) {
        GameObject* label = engine().Find(name);
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->activeSelf());
        EXPECT_FALSE(label->GetComponent<Label>()->text.empty());
    }

    Control("PagerNext")->Click();
    // The limit of 200 frames, about 3.3 seconds of game time, keeps a glide that never settles
    // from hanging the test; the position check below then fails instead.
    for (int i = 0; i < 200 && pager->gliding(); ++i) headless.Step(kFrame);
    EXPECT_EQ(engine().Find("Page1")->GetComponent<UiElement>()->CanvasRect().x, window.x);
    Control("PagerOpen")->Click();
    // Compares the whole list, so it also proves that paging opened nothing and that one click
    // opened one link.
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://store.example/grid"}));
    Control("PagerClose")->Click();
    EXPECT_FALSE(panel->activeSelf());

    // The overlay has its own control for the panel.
    Control("HudMoreGames")->Click();
    EXPECT_TRUE(panel->activeSelf());
}

// The screen as a fixed picture.
class TinyScreen : public ScreenCapture {
  public:
    int ScreenWidth() const override { return 1; }
    int ScreenHeight() const override { return 1; }
    std::string CapturePng() override { return "PNG"; }
};

TEST_F(PromoSceneTest, ShareSaysBrieflyWhereThePictureWent) {
    TinyScreen screen;
    // The engine is given a pointer to a local object, so the screen has to outlive the shares
    // made through it.
    engine().services().capture = &screen;
    LoadGame();
    Control("HudShare")->Click();
    headless.Step(kFrame);
    GameObject* toast = engine().Find("Toast");
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->ActiveInHierarchy());
    const std::string& text = engine().Find("ToastText")->GetComponent<Label>()->text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the file name after the folder is left open.
    EXPECT_EQ(text.rfind("Picture saved to " + headless.shell().dataFolder + "/", 0), 0u) << text;
    // 300 frames of 1/60 second make five seconds of game time.
    headless.Steps(5 * 60, kFrame);
    EXPECT_FALSE(toast->activeSelf());  // gone by itself

    // Nothing saved: said so.
    engine().services().capture = nullptr;
    Control("HudShare")->Click();
    headless.Step(kFrame);
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(engine().Find("ToastText")->GetComponent<Label>()->text,
              "The picture could not be saved");
}

TEST_F(PromoSceneTest, UpdatePromptShowsForAnotherPublishedVersion) {
    // Stored before loading, because the window is expected to be open once the scene has run its
    // first frame.
    prefs().SetString("Version", "9.9");
    LoadGame();
    GameObject* window = engine().Find("UpdateWindow");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->activeSelf());
    Control("ButtonUpdate")->Click();
    // The expected address is the storeAppPageLink setting with the application's identifier
    // appended.
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"https://store.example/details?id=com.example.mahjong"}));
    Control("ButtonLater")->Click();
    EXPECT_FALSE(window->activeSelf());
}

TEST_F(PromoSceneTest, EveryFourthNewGameAfterAResultAsksForARating) {
    LoadGame();
    ASSERT_TRUE(RateUS_Popup::instance);
    Button* newGame = Game::Instance->ResultWindow->ButtonNewGame;
    // Clicks the result window's button directly, without playing games between: three clicks
    // leave the popup closed and the fourth opens it.
    for (int i = 0; i < 3; ++i) newGame->Click();
    EXPECT_FALSE(RateUS_Popup::instance->popUp->activeSelf());
    newGame->Click();
    EXPECT_TRUE(RateUS_Popup::instance->popUp->activeSelf());
    Control("ButtonRateNow")->Click();
    EXPECT_EQ(prefs().GetInt("isRated"), 1);
    // The menu's rate control reaches the same popup.
    opened().clear();
    // isRated is already 1 here, so this also shows that asking from the menu still opens the
    // store page after a rating.
    Game::Instance->Menu->rateUs();
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"https://store.example/details?id=com.example.mahjong"}));
}

TEST_F(PromoSceneTest, OurPageFallsBackToTheWebWithoutTheSocialApp) {
    LoadGame();
    Control("ButtonSocial")->Click();
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://social.example/maker"}));
}

TEST_F(PromoSceneTest, TheCatalogueTakesItsSettingsAndThePasswordFromOutsideTheShippedFile) {
    Settings& s = engine().settings();
    s.Set("webServiceUrl", "http://127.0.0.1:9/exec");
    s.Set("spreadsheetId", "sheet-7");
    s.Set("worksheetName", "Catalogue");
    s.Set("cataloguePassword", "from-user-settings");
    ::setenv("MAHJONG_CATALOGUE_PASSWORD", "from-environment", 1);
    // Runs without loading the scene. Both password sources are set at this point, so the value
    // checked below shows that the environment wins over the setting.
    AddPromotion(engine());
    ::unsetenv("MAHJONG_CATALOGUE_PASSWORD");
    // The variable is gone by now, so the unchanged password also shows that a repeated call
    // leaves the existing connector's password alone.
    AddPromotion(engine());  // one keeper only
    ASSERT_TRUE(MoreGame::instance);
    auto* connector = MoreGame::instance->gameObject().GetComponent<RemoteDataConnector>();
    ASSERT_TRUE(connector);
    EXPECT_EQ(connector->webServiceUrl, "http://127.0.0.1:9/exec");
    EXPECT_EQ(connector->spreadsheetId, "sheet-7");
    EXPECT_EQ(connector->password, "from-environment");
    int keepers = 0;
    // Counts over all engine objects, since the instance pointer alone could not reveal a second
    // keeper.
    for (GameObject* o : engine().Objects()) keepers += o->GetComponent<MoreGame>() ? 1 : 0;
    EXPECT_EQ(keepers, 1);
}

}  // namespace
}  // namespace mj::test
