// Start-up of the ad manager, the consent prompt and the hand-off to the game scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"

namespace mj::testing {
namespace {

using StartUp = AdsFixture;

// Launch only loads the splash scene, so the manager exists but no frame has run. The journal
// lists the calls the fake services received, in order, and must still be empty at this point.
TEST_F(StartUp, CreatedStepsThenTheServicesOnceBeforeTheFirstFrame) {
    Launch();
    AddsManager* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(headless.shell().screenKeptOn);
    EXPECT_TRUE(m->gameObject().dontDestroyOnLoad);
    EXPECT_TRUE(popup()->activeSelf());
    EXPECT_TRUE(ads.journal.empty()) << "nothing reaches the services before the first frame";

    headless.Step(kStep);
    // The whole list is compared, so a missing, extra or reordered call fails the test.
    const std::vector<std::string> startUp = {
        "primary.Initialize app-id",
        "video.Initialize video-game",
        "secondary.SetAutoCacheAds on",
        "primary.RewardBasedVideo",
        "primary.CreateInterstitial interstitial-unit",
        "interstitial.LoadAd",
        "rewarded.LoadAd rewarded-unit",
    };
    EXPECT_EQ(ads.journal, startUp);
    EXPECT_EQ(ads.video.testMode, false);
    EXPECT_EQ(Errors(), 0) << "\"Splash_Scene\" is a valid event name";

    // Another 20 × 0.125 = 2.5 seconds of frames must add nothing to the journal: the start-up
    // belongs to the first frame alone.
    headless.Steps(20, kStep);
    EXPECT_EQ(ads.journal, startUp);
}

TEST_F(StartUp, WithoutAnyServiceEverythingGoesOnQuietly) {
    // The fixture has already installed the fakes, so they are taken out here, before Launch
    // creates the manager.
    headless.services().primaryAds = nullptr;
    headless.services().secondaryAds = nullptr;
    headless.services().videoAds = nullptr;
    headless.services().prefs = nullptr;
    LaunchAndStart();
    AddsManager* m = manager();
    m->ShowAdds();
    m->Pause();
    EXPECT_FALSE(m->ShowRewardedAd("coins", 5));
    m->AcceptConsent();
    // SecondsUntilGameScene returns -1 when its limit runs out, so a positive value shows that the
    // hand-off happened even with nowhere to store the answer.
    EXPECT_GT(SecondsUntilGameScene(), 0);
    EXPECT_EQ(Errors(), 0);
}

// One way to answer the prompt: the control to tap, the number then kept under isConsentYes, the
// text the video service gets and the flag the secondary service gets.
struct Answer {
    const char* control;
    int stored;
    const char* metaData;
    bool personalData;
};

class FirstLaunch : public AdsFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(FirstLaunch, ThePromptWaitsTheAnswerIsStoredAndPassedOnAndTheSceneFollowsASecondLater) {
    const Answer& answer = GetParam();
    LaunchAndStart();
    // This is well past the three seconds a launch with a stored answer takes, so what holds the
    // scene back is the missing answer and not the delay.
    headless.Steps(80, kStep);  // ten seconds
    EXPECT_EQ(engine().ActiveScene(), kSplashScene);
    EXPECT_TRUE(popup()->activeSelf());
    EXPECT_EQ(ads.primary.created.size(), 1u) << "ads are requested before the answer";
    EXPECT_EQ(ads.primary.rewarded.loadedUnitIds.size(), 1u);
    EXPECT_EQ(ads.video.metaDataWrites, 0) << "no answer, nothing to pass on";
    EXPECT_FALSE(ads.secondary.consent.has_value());

    AddsManager* m = manager();
    TapControl(answer.control);
    headless.Step(kStep);  // the frame of the answer
    EXPECT_EQ(headless.prefs().GetInt("isConsentYes", -1), answer.stored);
    EXPECT_EQ(ads.video.MetaData("gdpr", "consent"), answer.metaData);
    EXPECT_EQ(ads.secondary.consent, answer.personalData);
    // The count starts after the frame that handled the tap: 8 steps of 0.125 make exactly 1.0,
    // which is why the sum can be compared for equality.
    EXPECT_DOUBLE_EQ(SecondsUntilGameScene(), 1.0);

    // The manager lives on in the game scene; the prompt went with the splash scene.
    EXPECT_NE(engine().Find("GameSceneContent"), nullptr);
    // The same pointer as before the scene change: the manager was carried over, not built anew.
    EXPECT_EQ(manager(), m);
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(ads.primary.created.size(), 1u) << "the answer changes no request";
    EXPECT_EQ(Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(AcceptAndReject, FirstLaunch,
                         ::testing::Values(Answer{"Accept", 1, "true", true},
                                           Answer{"Reject", 0, "false", false}),
                         [](const auto& test) { return std::string(test.param.control); });

// The page reads where the controls are as soon as the game has built its first scene, and a
// busy phone may draw the first frame only after that: the prompt is laid out for the canvas
// from the moment it is built, so a touch at the place read then lands on the button.
class PromptBeforeTheFirstFrame : public AdsFixture,
                                  public ::testing::WithParamInterface<Vector2> {};

TEST_P(PromptBeforeTheFirstFrame, IsWhereTheFirstFrameDrawsItAndATouchThereIsTaken) {
    // The size has to be set before Launch, because the prompt is laid out while the scene is
    // being built.
    engine().SetCanvasSize(GetParam());
    Launch();
    auto place = [this] {
        return engine().Find("Accept")->GetComponent<UiElement>()->CanvasRect();
    };
    const Rect read = place();
    headless.Step(kStep);
    const Rect drawn = place();
    // As vectors the four numbers are compared exactly, and all of them are printed when they
    // differ.
    EXPECT_EQ(std::vector<float>({read.x, read.y, read.w, read.h}),
              std::vector<float>({drawn.x, drawn.y, drawn.w, drawn.h}));

    headless.Steps(3, kStep);
    // The tap goes to the place read before any frame ran; a stored 1 shows that it landed on
    // Accept.
    headless.Tap(read.Center());
    headless.Step(kStep);
    EXPECT_EQ(headless.prefs().GetInt("isConsentYes", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Phones, PromptBeforeTheFirstFrame,
                         ::testing::Values(Vector2{390, 844}, Vector2{844, 390}),
                         [](const auto& test) {
                             return test.param.x < test.param.y ? "Upright" : "OnItsSide";
                         });

// An answer kept from an earlier launch and the form in which each service should receive it.
struct Stored {
    int value;
    const char* metaData;
    bool personalData;
};

class LaterLaunch : public AdsFixture, public ::testing::WithParamInterface<Stored> {};

TEST_P(LaterLaunch, NoPromptTheStoredAnswerReachesTheServicesAndTheSceneFollowsAfterThreeSeconds) {
    const Stored& stored = GetParam();
    // Stored before Launch, since the manager passes the answer on while it is being created.
    headless.prefs().SetInt("isConsentYes", stored.value);
    Launch();
    EXPECT_FALSE(popup()->activeSelf());
    // Passed on when the manager is created, before the services start.
    const std::vector<std::string> consent = {
        std::string("video.SetMetaData gdpr consent ") + stored.metaData,
        std::string("secondary.SetPersonalDataConsent ") + (stored.personalData ? "yes" : "no"),
    };
    // No frame has run yet, so the two consent calls stand alone here; the services' own start-up
    // calls come with the first step.
    EXPECT_EQ(ads.journal, consent);
    EXPECT_DOUBLE_EQ(SecondsUntilGameScene(), 3.0);
    // Still one write after the whole three-second wait: the answer is not sent again when the
    // services start or the scene changes.
    EXPECT_EQ(ads.video.metaDataWrites, 1);
    EXPECT_EQ(headless.prefs().GetInt("isConsentYes", -1), stored.value);
}

INSTANTIATE_TEST_SUITE_P(AcceptedAndRejected, LaterLaunch,
                         ::testing::Values(Stored{1, "true", true}, Stored{0, "false", false}),
                         [](const auto& test) {
                             return "Stored" + std::to_string(test.param.value);
                         });

TEST_F(StartUp, TheHandOffDelayIsASetting) {
    // Set before Launch; the wait becomes 16 steps of 0.125, where the fixture's untouched
    // settings give three seconds.
    engine().settings().Set("timeToLoadNextScene", 2.0);
    headless.prefs().SetInt("isConsentYes", 1);
    Launch();
    EXPECT_DOUBLE_EQ(SecondsUntilGameScene(), 2.0);
}

TEST_F(StartUp, AStoredValueOtherThanOneCountsAsRefused) {
    // Any stored value counts as an answer and keeps the prompt hidden, but 7 is passed on as a
    // refusal, just like 0.
    headless.prefs().SetInt("isConsentYes", 7);
    Launch();
    EXPECT_FALSE(popup()->activeSelf());
    EXPECT_EQ(ads.video.MetaData("gdpr", "consent"), "false");
    EXPECT_EQ(ads.secondary.consent, false);
}

TEST_F(StartUp, InstanceFindsNoneUntilAManagerIsLoadedAndForgetsADestroyedOne) {
    EXPECT_EQ(manager(), nullptr);
    // The second lookup must cope with the first having found nothing.
    EXPECT_EQ(manager(), nullptr) << "searched again, still none";
    Launch();
    AddsManager* first = manager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager(), first);

    // No step runs between Destroy and the next lookup, so the manager must stop being found at
    // once and not just from the next frame.
    engine().Destroy(&first->gameObject());
    EXPECT_EQ(manager(), nullptr) << "a manager on its way out is not handed out";
    headless.Step(kStep);
    EXPECT_EQ(manager(), nullptr);
    Launch();
    EXPECT_NE(manager(), nullptr);
}

TEST_F(StartUp, EventsOfAnAdThatOutlivesItsManagerGoNowhere) {
    LaunchAndStart();
    // Fetched while the manager is alive; the ad belongs to the fake service and can still raise
    // events afterwards.
    FakeInterstitial* old = ads.primary.Latest();
    engine().Destroy(&manager()->gameObject());
    headless.Step(kStep);
    // Clearing the log here leaves only lines caused by the two late events, so a handler still
    // attached to the old manager would show up if it logged anything.
    log.Clear();
    old->FinishLoad();
    ads.primary.rewarded.OnAdRewarded.Invoke("coins", 3);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StartUp, ASecondPressOnThePromptChangesTheAnswerButLoadsTheGameOnce) {
    LaunchAndStart();
    TapControl("Accept");
    headless.Step(kStep);
    // The second tap comes one frame after the first, well inside the one-second delay, while the
    // prompt is still on screen.
    TapControl("Reject");
    headless.Step(kStep);
    EXPECT_EQ(headless.prefs().GetInt("isConsentYes", -1), 0);
    ASSERT_GT(SecondsUntilGameScene(), 0);
    GameObject* content = engine().Find("GameSceneContent");
    // 40 steps are five seconds, whereas a second hand-off would be due about 0.125 seconds after
    // the first. A reload would replace the content object, which the pointer comparison looks
    // for.
    headless.Steps(40, kStep);  // past the second press's hand-off time
    EXPECT_EQ(engine().Find("GameSceneContent"), content) << "the game scene was built again";
}

}  // namespace
}  // namespace mj::testing
