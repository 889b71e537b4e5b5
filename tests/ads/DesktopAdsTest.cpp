// The local ad stand-ins: loads answer after their delay from the frame loop, a shown ad
// covers the game until it is closed, and the events arrive as a real network sends them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "app/ScreenActions.h"
#include "platform/standins/DesktopAds.h"

namespace mj::testing {
namespace {

// Drives the desktop ad services in a headless engine and checks which events arrive, what is on
// screen and whether the game beneath an ad can be pressed. The fixture's scene has one button
// filling the 1280x720 canvas, so a tap that gets past an ad shows up in tableClicks. A test may
// change settings, then calls Make to build the services from them; from there Step and Tap run
// the frames in which loads, events and countdowns move on. Ads are looked up by object name like
// other scene objects. Later tests put AddsManager on the same services and check the shipped
// settings file.
class DesktopAds : public ::testing::Test {
  protected:
    DesktopAds() {
        // Only the echo is off: LogCapture still gets the messages, which the tests count and
        // search.
        engine().log().SetEchoToStderr(false);
        // A scene whose whole canvas is a control of the game.
        engine().RegisterScene("Table", [this](Engine& e) {
            GameObject* o = e.CreateObject("TableButton");
            o->AddComponent<UiElement>(Rect{0, 0, 1280, 720});
            o->AddComponent<Button>()->onClick.AddListener([this] { ++tableClicks; });
        });
        engine().RegisterScene("Other", [](Engine& e) { e.CreateObject("OtherContent"); });
        engine().LoadSceneNow("Table");
        // The step counts in the tests hang on these times together with kStep: a load is expected
        // to be still open after three Steps and answered after the fourth, and a video to end on
        // the eighth. Change one and the counts must follow.
        settings.loadDelaySeconds = 0.5f;
        settings.videoSeconds = 1.0f;
        settings.skipAfterSeconds = 0.5f;
        settings.rewardType = "coins";
        settings.rewardAmount = 5;
    }

    Engine& engine() { return headless.engine(); }
    void Make() {
        // Built here rather than in the constructor, so that a test can first change settings such
        // as failLoads. A second call would destroy the earlier services before building new ones.
        services.emplace(engine(), settings);
        services->Install();
    }
    void Step(int frames = 1) { headless.Steps(frames, kStep); }
    GameObject* Overlay() { return engine().Find("Advertisement"); }
    // False for an object that does not exist as well as for one that is inactive. A test that
    // must tell the two apart has to use Find.
    bool Shown(const std::string& name) {
        GameObject* o = engine().Find(name);
        return o && o->ActiveInHierarchy();
    }
    // A missing object gives an empty text, so a comparison with the expected words fails instead
    // of crashing. An object that is found must carry a Label.
    std::string Text(const std::string& name) {
        GameObject* o = engine().Find(name);
        return o ? o->GetComponent<Label>()->text : "";
    }
    // Taps the middle of the object's rectangle, so whatever lies on top there gets the press,
    // then runs one frame so that events sent from the frame loop have arrived on return. The
    // ASSERT leaves only this helper: the calling test goes on after a missing object.
    void Tap(const std::string& name) {
        GameObject* o = engine().Find(name);
        ASSERT_NE(o, nullptr) << name;
        headless.Tap(o->GetComponent<UiElement>()->CanvasRect().Center());
        Step();
    }

    // Declared first because log is built from its engine, and because members go in reverse
    // order: the services, which were given the engine, are destroyed while it still exists.
    HeadlessEngine headless{MAHJONG_ASSET_DIR};
    LogCapture log{headless.engine().log()};
    DesktopAdSettings settings;
    std::optional<DesktopAdServices> services;
    std::vector<std::string> events;
    int tableClicks = 0;
};

// The listeners keep a reference to the vector, not a copy, so it has to outlive the last event
// the ad can send.
void Record(PrimaryInterstitial& ad, std::vector<std::string>& events) {
    ad.OnAdLoaded.AddListener([&events] { events.push_back("loaded"); });
    ad.OnAdFailedToLoad.AddListener(
        [&events](const std::string& m) { events.push_back("failed: " + m); });
    ad.OnAdOpening.AddListener([&events] { events.push_back("opening"); });
    ad.OnAdClosed.AddListener([&events] { events.push_back("closed"); });
    ad.OnAdLeavingApplication.AddListener([&events] { events.push_back("left"); });
}

TEST_F(DesktopAds, AnInterstitialLoadsAfterItsDelayCoversTheGameAndClosesOnItsControl) {
    Make();
    auto ad = services->primary().CreateInterstitial("unit");
    Record(*ad, events);
    ad->LoadAd(AdRequest{});
    EXPECT_TRUE(events.empty()) << "no answer inside the call";
    // One Step short of the delay; the single Step after it completes the load.
    Step(3);
    EXPECT_FALSE(ad->IsLoaded());
    Step();
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});

    ad->Show();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Text("AdTitle"), "Advertisement");
    EXPECT_TRUE(Shown("AdClose"));
    EXPECT_EQ(events.size(), 1u) << "opening comes from the frame loop";
    EXPECT_FALSE(ad->IsLoaded()) << "an interstitial is shown once";
    ad->Destroy();  // as the manager does right after the show: the ad stays on screen
    Step();
    EXPECT_EQ(events.back(), "opening");

    // LoadScene takes a frame to bring the new scene in, hence the Step. LoadSceneNow below needs
    // none, and it brings back the TableButton that the end of the test taps.
    engine().LoadScene("Other");
    Step();
    EXPECT_NE(engine().Find("OtherContent"), nullptr);
    ASSERT_NE(Overlay(), nullptr) << "the ad survives a scene load";
    engine().LoadSceneNow("Table");

    // Following the link reports "left" but does not close the ad: the close control is still
    // there for the next tap.
    Tap("AdLearnMore");
    EXPECT_EQ(events.back(), "left");
    Tap("AdClose");
    EXPECT_EQ(events.back(), "closed");
    EXPECT_EQ(Overlay(), nullptr);
    Tap("TableButton");
    // The button also lies under the two ad controls tapped before, so a count of exactly 1 shows
    // that neither of those taps went through to the game.
    EXPECT_EQ(tableClicks, 1) << "control is back with the game";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(DesktopAds, TheAdPanelTakesThePressesMeantForTheGame) {
    Make();
    auto ad = services->primary().CreateInterstitial("unit");
    ad->LoadAd(AdRequest{});
    Step(4);
    ad->Show();
    headless.Tap({100, 650});  // outside the panel, over the game
    Step();
    // The button fills the canvas, so this same tap would have counted had no ad been showing.
    EXPECT_EQ(tableClicks, 0);
}

// What the screen description and the page's own buttons offer: a control an ad lies in
// front of is out of reach and cannot be pressed through it, the ad's own controls can.
TEST_F(DesktopAds, ControlsBehindAnAdAreOutOfReachUntilItCloses) {
    Make();
    auto ad = services->primary().CreateInterstitial("unit");
    ad->LoadAd(AdRequest{});
    Step(4);
    // The reference stays good for the whole test because no scene is loaded after this point.
    GameObject& table = *engine().Find("TableButton");
    EXPECT_TRUE(ControlReachable(engine(), table));
    ad->Show();
    Step();
    EXPECT_FALSE(ControlReachable(engine(), table));
    EXPECT_TRUE(ControlReachable(engine(), *engine().Find("AdClose")));
    // The result tells that nothing was pressed, and the count after the Step confirms it. An
    // unknown name, at the end of this test, gives the same false.
    EXPECT_FALSE(PressControl(engine(), "TableButton"));
    Step();
    EXPECT_EQ(tableClicks, 0);

    EXPECT_TRUE(PressControl(engine(), "AdClose"));
    Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(ControlReachable(engine(), table));
    EXPECT_TRUE(PressControl(engine(), "TableButton"));
    Step();
    EXPECT_EQ(tableClicks, 1);
    EXPECT_FALSE(PressControl(engine(), "NoSuchControl"));
}

TEST_F(DesktopAds, LoadsFailAsTheSettingsSayAndAnAbandonedLoadAnswersNobody) {
    // Has to be set before Make, which hands the settings to the services.
    settings.failLoads = true;
    Make();
    auto failing = services->primary().CreateInterstitial("unit");
    // An empty unit id gets its own message even though failLoads is on, so the id is judged
    // before the setting.
    auto noUnit = services->primary().CreateInterstitial("");
    auto abandoned = services->primary().CreateInterstitial("unit");
    std::vector<std::string> abandonedEvents, noUnitEvents;
    Record(*failing, events);
    Record(*noUnit, noUnitEvents);
    Record(*abandoned, abandonedEvents);
    failing->LoadAd(AdRequest{});
    noUnit->LoadAd(AdRequest{});
    abandoned->LoadAd(AdRequest{});
    // Destroyed while its load is still waiting. The four Steps below are enough for the other two
    // to answer, so silence here means the answer was dropped, not that it is late.
    abandoned->Destroy();
    Step(4);
    EXPECT_EQ(events, std::vector<std::string>{"failed: No fill"});
    EXPECT_EQ(noUnitEvents, std::vector<std::string>{"failed: Invalid ad unit id"});
    EXPECT_TRUE(abandonedEvents.empty());
    // Show on an ad that never loaded puts nothing on screen.
    failing->Show();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << "failures are no errors";
}

TEST_F(DesktopAds, TheRewardedVideoCountsDownRewardsAndOnlyThenMayBeClosed) {
    Make();
    RewardBasedVideoAd& video = services->primary().RewardBasedVideo();
    video.OnAdLoaded.AddListener([this] { events.push_back("loaded"); });
    video.OnAdOpening.AddListener([this] { events.push_back("opening"); });
    video.OnAdStarted.AddListener([this] { events.push_back("started"); });
    video.OnAdRewarded.AddListener([this](const std::string& type, double amount) {
        // The amount comes as a double, which std::to_string would write as "5.000000"; the cast
        // gives "5".
        events.push_back("rewarded " + type + " " + std::to_string(static_cast<int>(amount)));
    });
    video.OnAdClosed.AddListener([this] { events.push_back("closed"); });
    video.LoadAd(AdRequest{}, "rewarded-unit");
    Step(4);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    // Show itself adds no event; opening and started both come with the next frame, in that order.
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started"}));
    EXPECT_FALSE(Shown("AdClose"));
    EXPECT_EQ(Text("AdCountdown"), "Video ends in 1 s");
    // With the Step above this makes seven since Show and the video still runs. The eighth ends
    // it, which brings the reward and the close control together, before the user closes anything.
    Step(6);
    EXPECT_FALSE(Shown("AdClose"));
    Step();
    EXPECT_TRUE(Shown("AdClose"));
    EXPECT_EQ(events.back(), "rewarded coins 5");
    Tap("AdClose");
    EXPECT_EQ(events.back(), "closed");
    EXPECT_FALSE(video.IsLoaded()) << "loaded again only when asked";
}

TEST_F(DesktopAds, VideoServicePlacementsGetReadyEndWithTheirResultAndReload) {
    Make();
    VideoAdService& service = services->video();
    EXPECT_FALSE(service.IsReady());
    // Initialize starts the loads of the placements by itself: no load is asked for here, yet both
    // are ready after the delay.
    service.Initialize("game-id", false);
    Step(4);
    EXPECT_TRUE(service.IsReady());
    EXPECT_TRUE(service.IsReady("rewardedVideo"));
    EXPECT_FALSE(service.IsReady("unknown"));

    std::vector<ShowResult> results;
    ShowOptions options;
    options.resultCallback = [&results](ShowResult r) { results.push_back(r); };
    service.Show(VideoAdService::kDefaultPlacement, options);
    EXPECT_FALSE(service.IsReady());
    // The skip control follows skipAfterSeconds, 0.5 s here: not there after three Steps, there
    // after four.
    Step(3);
    EXPECT_FALSE(Shown("AdSkip"));
    Step();
    EXPECT_TRUE(Shown("AdSkip"));
    Tap("AdSkip");
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    Step(4);
    EXPECT_TRUE(service.IsReady()) << "the service fetches the next video itself";

    service.Show("rewardedVideo", options);
    // Find rather than Shown, because the control must not exist at all, not merely be hidden
    // until later.
    EXPECT_EQ(engine().Find("AdSkip"), nullptr) << "a rewarded video cannot be skipped";
    Step(8);
    Tap("AdClose");
    EXPECT_EQ(results.back(), ShowResult::Finished);

    // The tap that closed the last video ran a single Step, and a reload takes four, so this Show
    // finds nothing ready. Its callback still gets an answer, Failed, one frame later.
    service.Show("rewardedVideo", options);  // still reloading
    EXPECT_EQ(results.size(), 2u) << "not inside the call";
    Step();
    EXPECT_EQ(results.back(), ShowResult::Failed);
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(DesktopAds, TheSecondaryNetworkCachesPerLocationAndTellsWhetherTheAdIsPersonalised) {
    Make();
    SecondaryAdNetwork& network = services->secondary();
    network.SetAutoCacheAds(true);
    network.CacheInterstitial("Default");
    EXPECT_FALSE(network.HasInterstitial("Default"));
    Step(4);
    EXPECT_TRUE(network.HasInterstitial("Default"));
    // Each location has a cache of its own: filling "Default" leaves this one empty.
    EXPECT_FALSE(network.HasInterstitial("Main Menu"));

    network.ShowInterstitial("Default");
    // No answer counts as no consent, but the text keeps it apart from a refusal.
    EXPECT_EQ(Text("AdPersonalisation"), "Non-personalised ad (no consent answer yet)");
    Tap("AdClose");
    EXPECT_FALSE(network.HasInterstitial("Default"));
    Step(4);
    EXPECT_TRUE(network.HasInterstitial("Default")) << "cached again by itself";

    for (bool consent : {false, true}) {
        // The ad about to be shown was cached before this call, so the text follows the consent at
        // the time of the show, not at the time of the caching.
        network.SetPersonalDataConsent(consent);
        network.ShowInterstitial("Default");
        EXPECT_EQ(Text("AdPersonalisation"), consent ? "Personalised ad (consent given)"
                                                     : "Non-personalised ad (consent refused)");
        Tap("AdClose");
        // Gives the automatic caching time to finish; without it the next round would have no ad
        // to show.
        Step(4);
    }
}

TEST_F(DesktopAds, TheVideoServiceReadsTheConsentMetadata) {
    Make();
    // Set before Initialize, and as a string: "false" has to read as a refusal, not as a missing
    // answer.
    services->video().SetMetaData("gdpr", "consent", "false");
    services->video().Initialize("game-id", false);
    Step(4);
    services->video().Show();
    EXPECT_EQ(Text("AdPersonalisation"), "Non-personalised ad (consent refused)");
}

TEST_F(DesktopAds, GoingBeforeTheEngineTakesTheirObjectsAndServicesAlong) {
    Make();
    services->video().Initialize("game-id", false);
    Step(4);
    services->video().Show();
    ASSERT_NE(Overlay(), nullptr);
    // Destroyed with a video on screen, the hardest moment. The engine's pointer to the service is
    // cleared at once, so the game cannot call a dead object; the ad's own objects are looked for
    // after a frame has run.
    services.reset();
    EXPECT_EQ(headless.services().videoAds, nullptr);
    Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(engine().Find("AdServices"), nullptr);
}

// The manager on the stand-ins, as the game runs on the desktop.
class DesktopAdsWithManager : public DesktopAds {
  protected:
    // The ids and the stored consent are written before the splash scene loads, because loading it
    // creates the manager that uses them. The five Steps cover the four a load takes with one to
    // spare.
    void Launch() {
        Make();
        Settings& s = engine().settings();
        s.Set("primaryAppId", "app");
        s.Set("InterstitialID", "interstitial");
        s.Set("RewardedVideoID", "rewarded");
        s.Set("VideoServiceID", "game");
        engine().RegisterScene(kSplashScene, [](Engine& e) { AddAdManager(e, nullptr); });
        engine().RegisterScene(kGameScene, [](Engine& e) { e.CreateObject("GameSceneContent"); });
        headless.prefs().SetInt("isConsentYes", 1);
        engine().LoadSceneNow(kSplashScene);
        Step(5);
    }
};

TEST_F(DesktopAdsWithManager, TheLoadsReachTheManagerAndAPlacementShowsAVideo) {
    Launch();
    EXPECT_TRUE(log.Contains("HandleInterstitialLoaded event received"));
    EXPECT_TRUE(log.Contains("HandleRewardBasedVideoLoaded event received"));
    AddsManager* manager = AddsManager::Instance(engine());
    manager->ShowAdds();
    // With everything loaded, ShowAdds picks the video service while LoadingGame below picks the
    // primary interstitial. The stored consent of 1 is what makes this ad personalised.
    EXPECT_EQ(Text("AdKind"), "Video from the video-ad service");
    EXPECT_EQ(Text("AdPersonalisation"), "Personalised ad (consent given)");
    Step(8);
    Tap("AdClose");
    manager->LoadingGame();
    EXPECT_EQ(Text("AdKind"), "Interstitial from the primary ad network");
    Tap("AdClose");
    EXPECT_TRUE(log.Contains("HandleInterstitialOpened event received"));
    EXPECT_TRUE(log.Contains("HandleInterstitialClosed event received"));
    // Nothing cached by the secondary network yet, the video and the primary interstitial
    // still loading: a miss, which caches the secondary network's location.
    manager->Pause();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(log.Contains("Interstitial is not ready yet."));
    Step(4);
    manager->Pause();
    EXPECT_EQ(Text("AdKind"), "Interstitial from the secondary ad network");
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(DesktopAdsWithManager, FailedLoadsShowNothingAndAreNoErrors) {
    settings.failLoads = true;
    Launch();
    AddsManager* manager = AddsManager::Instance(engine());
    manager->ShowAdds();
    manager->Pause();
    // Nothing has loaded, so the request is refused in the return value rather than by an event.
    EXPECT_FALSE(manager->ShowRewardedAd("coins", 1));
    // Leaves time for an ad that would come up late, so the missing overlay is not just a matter
    // of looking too early.
    Step(5);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(
        log.Contains("HandleInterstitialFailedToLoad event received with message: No fill"));
    EXPECT_TRUE(
        log.Contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace mj::testing

namespace mj::testing {
namespace {

TEST(ShippedAdSettings, GiveEveryIdAndTheStandInBehaviour) {
    Log log;
    log.SetEchoToStderr(false);
    Settings settings;
    ASSERT_TRUE(settings.MergeFile(std::string(MAHJONG_ASSET_DIR) + "/settings.json", log, true));
    // An empty id would not go unnoticed in play: the primary interstitial, for one, fails its
    // load when its unit id is empty.
    for (const char* id : {"primaryAppId", "InterstitialID", "RewardedVideoID", "VideoServiceID"})
        EXPECT_FALSE(settings.GetString(id).empty()) << id;
    DesktopAdSettings ads = DesktopAdSettings::From(settings);
    EXPECT_GT(ads.loadDelaySeconds, 0);
    EXPECT_FALSE(ads.failLoads);
    // If skipping were allowed only after the end, a video that can be skipped would never offer
    // it.
    EXPECT_GT(ads.videoSeconds, ads.skipAfterSeconds);
    EXPECT_DOUBLE_EQ(settings.GetNumber("timeToLoadNextScene", 0), 3.0);

    settings.Set("adsLoadDelaySeconds", -4);  // nonsense is clamped, not obeyed
    settings.Set("adsFailLoads", "yes");      // the wrong kind keeps the default
    // The struct is read again because the values set above are not in the one made earlier. The
    // delay of -4 becomes 0, and the string "yes" leaves failLoads false.
    ads = DesktopAdSettings::From(settings);
    EXPECT_EQ(ads.loadDelaySeconds, 0);
    EXPECT_FALSE(ads.failLoads);
}

}  // namespace
}  // namespace mj::testing
