// The update prompt, the rate popup, the social page, the social sign-in, the screenshot
// share and the small promotion panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ScreenCapture.h"
#include "platform/Ui.h"
#include "platform/standins/DesktopAndroidBridge.h"
#include "platform/standins/DesktopSocialService.h"
#include "promo/FacebookPage.h"
#include "promo/PromoTestSupport.h"
#include "promo/RateUS_Popup.h"
#include "promo/ShareChanged.h"
#include "promo/ShowLeaderBoard.h"
#include "promo/SmallAdd.h"
#include "promo/UpDateGame.h"
#include "web/ServiceProcess.h"

namespace mj::test {
namespace {

// The screen as the headless engine has it: a fixed picture.
class FixedScreen : public ScreenCapture {
  public:
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 720; }
    std::string CapturePng() override {
        // Counting the reads lets a test tell when the screen was taken, not just that it was.
        ++captures;
        return png;
    }
    // The eight bytes of the PNG signature followed by plain text. Nothing here decodes the
    // picture; the tests compare its bytes, and an empty string plays the screen that cannot be
    // read.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
    int captures = 0;
};

// Adds to the promo fixture what leaves the game: a store link, and a desktop bridge in place of
// Android. Opened addresses are collected by the headless shell and read back through opened().
class OutboundTest : public PromoFixture {
  protected:
    OutboundTest() {
        // The link ends in "id=" because the package name is appended to it: the tests expect
        // "...details?id=com.example.mahjong".
        engine().settings().Set("storeAppPageLink", "https://store.example/details?id=");
        engine().services().android = &bridge;
    }
    // The window starts inactive, so a later activeSelf() of true shows that the code under test
    // opened it.
    GameObject* Window(const std::string& name) {
        GameObject* o = engine().CreateObject(name);
        o->AddComponent<UiElement>(Rect{0, 0, 400, 300});
        o->SetActive(false);
        return o;
    }
    template <class T>
    T* Add(const std::string& name = "Object") {
        return engine().CreateObject(name)->AddComponent<T>();
    }
    // The list runs from the start of the test and is not emptied between clicks, so an
    // expectation names all addresses opened so far, in order.
    std::vector<std::string>& opened() { return headless.shell().openedUrls; }

    // The bridge works on the engine's own log and settings, so tests steer it through settings
    // such as desktopInstalledPackages and see what it sent in the log. The engine sits in the
    // base class and is therefore built first.
    DesktopAndroidBridge bridge{engine().log(), engine().settings()};
};

struct VersionCase {
    const char* stored;  // null: nothing stored
    const char* running;
    bool prompt;
};

// The prompt asks whether the texts differ, not which version is newer: stored "1.10" against
// running "1.9" prompts, and so does "1.0" against "1.1". A trailing space or a capital V is a
// difference too. A missing or empty stored version never prompts.
TEST_F(OutboundTest, UpdatePromptComparesVersionTextsExactly) {
    const VersionCase cases[] = {
        {"1.2", "1.2", false},   {"1.10", "1.9", true}, {"1.0", "1.1", true},  {"", "1.1", false},
        {nullptr, "1.1", false}, {"1.2 ", "1.2", true}, {"V1.2", "v1.2", true}};
    for (const VersionCase& v : cases) {
        SCOPED_TRACE(std::string(v.stored ? v.stored : "(none)") + " vs " + v.running);
        // Each case gets its own engine, since a "Version" stored by one case would otherwise
        // still be there for the case that needs none.
        HeadlessEngine fresh;
        fresh.shell().versionName = v.running;
        if (v.stored) fresh.prefs().SetString("Version", v.stored);
        GameObject* window = fresh.engine().CreateObject("UpdateWindow");
        window->SetActive(false);
        auto* prompt = fresh.engine().CreateObject("Update")->AddComponent<UpDateGame>();
        // The window must be set before the first step, because the outcome is read right after
        // it.
        prompt->upgradePopUp = window;
        fresh.Step();
        EXPECT_EQ(prompt->isUpdateRequire(), v.prompt);
        EXPECT_EQ(window->activeSelf(), v.prompt);
    }
}

TEST_F(OutboundTest, UpdatePromptButtons) {
    prefs().SetString("Version", "2.0");
    auto* prompt = Add<UpDateGame>();
    prompt->upgradePopUp = Window("UpdateWindow");
    headless.Step(kFrame);
    // While the update is restricted, cancel leaves the window open. The update button opens the
    // store page and does not close the window either; only cancel without the restriction does.
    prompt->restrictUpdate = true;
    prompt->btnCancel();
    EXPECT_TRUE(prompt->upgradePopUp->activeSelf());
    prompt->btnUpdate();
    EXPECT_TRUE(prompt->upgradePopUp->activeSelf());
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"https://store.example/details?id=com.example.mahjong"}));
    prompt->restrictUpdate = false;
    prompt->btnCancel();
    EXPECT_FALSE(prompt->upgradePopUp->activeSelf());
}

class RatePopupTest : public OutboundTest {
  protected:
    RateUS_Popup* Popup() {
        auto* popup = Add<RateUS_Popup>("RatePopup");
        popup->popUp = Window("RateWindow");
        popup->popUp->SetParent(&popup->gameObject());
        return popup;
    }
};

// The count starts over after each showing: checks 4, 8 and 12 open the window.
TEST_F(RatePopupTest, ShowsOnEveryFourthCheckUntilRated) {
    RateUS_Popup* popup = Popup();
    std::vector<int> shownOn;
    for (int check = 1; check <= 12; ++check) {
        popup->CheckRateUS();
        if (popup->popUp->activeSelf()) {
            shownOn.push_back(check);
            // Closing the window matters to the count here: left open, it would also be recorded
            // at checks 5, 6 and 7.
            popup->btnNoClick();
        }
    }
    EXPECT_EQ(shownOn, (std::vector<int>{4, 8, 12}));

    // Three more checks make 15, one short of the next showing. The ten after rating are checks 16
    // to 25, which would have shown the window at 16, 20 and 24. No button closes it in between,
    // so one look at the end covers them all.
    for (int check = 0; check < 3; ++check) popup->CheckRateUS();
    popup->btnRateClick();
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"https://store.example/details?id=com.example.mahjong"}));
    EXPECT_EQ(prefs().GetInt("isRated"), 1);
    for (int check = 0; check < 10; ++check) popup->CheckRateUS();
    EXPECT_FALSE(popup->popUp->activeSelf());
}

TEST_F(RatePopupTest, TheFirstPopupOfARunIsTheOnlyOne) {
    RateUS_Popup* first = Popup();
    EXPECT_TRUE(first->gameObject().dontDestroyOnLoad);
    RateUS_Popup* second = Popup();
    // The address is taken now because the second object is gone after the step. From then on it
    // is only compared, never followed.
    GameObject* secondObject = &second->gameObject();
    headless.Step(kFrame);
    EXPECT_EQ(RateUS_Popup::instance, first);
    auto objects = engine().Objects();
    EXPECT_EQ(std::count(objects.begin(), objects.end(), secondObject), 0);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), &first->gameObject()), 1);
}

// The app link is used only when the bridge lists exactly "com.facebook.katana"; a name one letter
// short, an empty list and no bridge at all each lead to the web link. The settings change between
// clicks on one component, so the list has to be looked up at each click.
TEST_F(OutboundTest, SocialPageOpensInTheAppWhenItIsInstalled) {
    engine().settings().Set("socialPageAppLink", "fb://page/123");
    engine().settings().Set("socialPageWebLink", "https://social.example/maker");
    auto* page = Add<FacebookPage>();
    engine().settings().Set("desktopInstalledPackages",
                            nlohmann::json::array({"com.other", "com.facebook.katana"}));
    page->ButtonClick();
    engine().settings().Set("desktopInstalledPackages",
                            nlohmann::json::array({"com.facebook.katan"}));
    page->ButtonClick();
    engine().settings().Set("desktopInstalledPackages", nlohmann::json::array());
    page->ButtonClick();
    engine().services().android = nullptr;
    page->ButtonClick();
    EXPECT_EQ(opened(), (std::vector<std::string>{"fb://page/123", "https://social.example/maker",
                                                  "https://social.example/maker",
                                                  "https://social.example/maker"}));
}

// With a delay of 0.5 s and frames of 1/60 s the answer is due after about 30 frames: 20 frames
// (0.33 s) are too few, and 15 more (0.58 s in all) are enough. A failed sign-in leaves the button
// usable for another try.
TEST_F(OutboundTest, SignInReportsItsResultLaterAndOnlyWhenSignedOut) {
    DesktopSocialService social(engine());
    engine().services().social = &social;
    engine().settings().Set("socialSignInDelaySeconds", 0.5);
    LogCapture log(engine().log());
    auto* button = Add<ShowLeaderBoard>();

    engine().settings().Set("socialSignInSucceeds", false);
    button->Clicked();
    headless.Steps(20, kFrame);
    // The text stops before the result, so it would match either "True" or "False".
    EXPECT_FALSE(log.Contains("Authenticated "));
    headless.Steps(15, kFrame);
    EXPECT_TRUE(log.Contains("Authenticated False"));
    EXPECT_FALSE(social.IsSignedIn());

    engine().settings().Set("socialSignInSucceeds", true);
    button->Clicked();
    headless.Steps(35, kFrame);
    EXPECT_TRUE(log.Contains("Authenticated True"));
    EXPECT_TRUE(social.IsSignedIn());

    // Emptied so that only the third click can add lines. The 35 frames after it are long enough
    // for a late answer to appear.
    log.Clear();
    button->Clicked();
    headless.Steps(35, kFrame);
    EXPECT_TRUE(log.Lines().empty());
}

// Sets up sharing with a scratch data folder, the fixed screen and a fixed clock, so that the file
// name is known in advance.
class ShareTest : public OutboundTest {
  protected:
    ShareTest() {
        headless.shell().dataFolder = scratch.Path();
        engine().services().capture = &screen;
        // The line break is deliberate: the bridge's log line is expected to show it as a
        // backslash and an n.
        engine().settings().Set("shareText", "https://s.example \n #mahjong #tiles");
        share = Add<ShareChanged>("Share");
        share->localTime = [] {
            std::tm t{};
            // Years count from 1900 and months from 0, so month 2 is March and the file is named
            // 2024-03-05-140709.png.
            t.tm_year = 2024 - 1900;
            t.tm_mon = 2;
            t.tm_mday = 5;
            t.tm_hour = 14;
            t.tm_min = 7;
            t.tm_sec = 9;
            return t;
        };
    }
    // Binary mode keeps the picture's line-end bytes as they are. A file that cannot be opened
    // reads as an empty string.
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    ScratchFolder scratch;
    FixedScreen screen;
    ShareChanged* share = nullptr;
};

TEST_F(ShareTest, WritesTheScreenshotNamedByLocalTimeAndSendsIt) {
    LogCapture log(engine().log());
    const std::string path = scratch.Path() + "/2024-03-05-140709.png";
    // The temporary stream closes at the end of this statement, so the old file is complete before
    // the click. Its text is longer than the new picture, so any remainder left behind would fail
    // the comparison of contents.
    std::ofstream(path) << "an older screenshot of the same second";
    std::vector<std::string> told;
    share->onShared.AddListener([&told](const std::string& p) { told.push_back(p); });
    share->Clicked();
    share->Clicked();  // under way: ignored
    EXPECT_TRUE(share->isProcessing);
    EXPECT_EQ(screen.captures, 0);  // not before the frame is drawn
    headless.Step(kFrame);
    EXPECT_FALSE(share->isProcessing);
    EXPECT_EQ(screen.captures, 1);
    EXPECT_EQ(log.Count("shareCall"), 1);
    EXPECT_EQ(Read(path), screen.png);
    EXPECT_EQ(told, (std::vector<std::string>{path}));  // where the picture went
    EXPECT_EQ(log.Count("Android bridge (desktop stand-in): ACTION_SEND"), 1);
    EXPECT_TRUE(log.Contains("ACTION_SEND type image/png, stream file://" + path +
                             ", text \"https://s.example \\n #mahjong #tiles\""));
}

// The editor flag stops only the sending; the screenshot is still saved.
TEST_F(ShareTest, InTheEditorTheFileIsWrittenButNothingIsSent) {
    LogCapture log(engine().log());
    headless.shell().editor = true;
    share->Clicked();
    headless.Step(kFrame);
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/2024-03-05-140709.png"));
    EXPECT_FALSE(log.Contains("ACTION_SEND"));
}

TEST_F(ShareTest, AnUnwritableFolderOrUnreadableScreenIsLoggedAndNothingSent) {
    LogCapture log(engine().log());
    headless.shell().dataFolder = scratch.Path() + "/no/such/folder";
    std::vector<std::string> told;
    share->onShared.AddListener([&told](const std::string& p) { told.push_back(p); });
    share->Clicked();
    headless.Step(kFrame);
    // The second click shows that a failure ends the processing: were isProcessing still set, this
    // click would be ignored and there would be one error instead of two.
    screen.png.clear();
    share->Clicked();
    headless.Step(kFrame);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
    EXPECT_EQ(told, (std::vector<std::string>{"", ""}));  // nothing saved, and said so
    EXPECT_FALSE(log.Contains("ACTION_SEND"));
    EXPECT_FALSE(share->isProcessing);
}

// A link planted under the screenshot's name is neither followed nor replaced.
TEST_F(ShareTest, ALinkAtTheScreenshotsNameIsRefusedAndLeftAlone) {
    LogCapture log(engine().log());
    const std::string path = scratch.Path() + "/2024-03-05-140709.png";
    std::ofstream(scratch.Path() + "/victim") << "victim";
    // The target is relative, so it resolves inside the scratch folder, next to the link.
    ASSERT_EQ(symlink("victim", path.c_str()), 0);
    std::vector<std::string> told;
    share->onShared.AddListener([&told](const std::string& p) { told.push_back(p); });
    share->Clicked();
    headless.Step(kFrame);
    EXPECT_EQ(told, (std::vector<std::string>{""}));
    EXPECT_EQ(
        log.Count("Screenshot could not be written: " + path + " is a symbolic link, not a file"),
        1);
    // is_symlink looks at the link itself, so this fails if a plain file has taken its place.
    // Unlike a link, an ordinary file of that name is overwritten.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(Read(scratch.Path() + "/victim"), "victim");
    EXPECT_FALSE(log.Contains("ACTION_SEND"));
}

TEST_F(OutboundTest, SmallPanelTakesPublishedListsAndLinksFromXml) {
    auto* panel = Add<SmallAdd>("SmallAdd");
    auto* image = engine().CreateObject("Picture")->AddComponent<Image>();
    panel->UIImage = {image};
    panel->LargeGame->push_back(std::make_shared<Texture>("own", 8, 8));
    headless.Step(kFrame);
    EXPECT_EQ(image->sprite->Name(), "own");

    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<Games><Game><PlayStoreLink></PlayStoreLink></Game>"
                        "<Game><PlayStoreLink>https://a,https://b</PlayStoreLink></Game>"
                        "<Game><PlayStoreLink>https://c</PlayStoreLink></Game></Games>"));
    // The nodes are handles into the document, which must outlive them.
    std::vector<pugi::xml_node> games(doc.child("Games").children("Game").begin(),
                                      doc.child("Games").children("Game").end());
    panel->ProcessGames(games);
    // The empty link adds nothing, the second game's text is split at its comma into two entries,
    // and the third game's link is not taken.
    EXPECT_EQ(*panel->SelectedOpenURL, (std::vector<std::string>{"https://a", "https://b"}));

    pugi::xml_document other;
    ASSERT_TRUE(other.load_string(
        "<Games><Game/><Game><PlayStoreLink>https://z</PlayStoreLink></Game></Games>"));
    std::vector<pugi::xml_node> stopsEarly(other.child("Games").children("Game").begin(),
                                           other.child("Games").children("Game").end());
    // The first game has no PlayStoreLink element at all, which ends the pass: the link after it
    // is not added and the two earlier entries stay.
    panel->ProcessGames(stopsEarly);
    EXPECT_EQ(panel->SelectedOpenURL->size(), 2u);

    // Shows first that the icon does exist, so that the false below speaks of the folder searched
    // and not of a missing picture.
    EXPECT_TRUE(headless.resources().TextureExists("icons/app"));
    EXPECT_FALSE(panel->CheckFileExistInResources("app"));  // only under LocalData/
}

}  // namespace
}  // namespace mj::test
