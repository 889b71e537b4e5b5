// Rewarded videos, event-name checks and the lines the ad events leave in the log.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdsFixture.h"

namespace mj::testing {
namespace {

class Rewards : public AdsFixture {
  protected:
    void SetUp() override { LaunchAndStart(); }
    // The rewarded placement has its own name, apart from the default one that skippable videos
    // use.
    void ReadyOnRewardedPlacement() { ads.video.ready.insert("rewardedVideo"); }
};

TEST_F(Rewards, TheVideoServiceComesFirstAndItsResultIsOnlyLogged) {
    ReadyOnRewardedPlacement();
    // Both sources have a video, so the checks below show which one wins and not merely which one
    // was available.
    ads.primary.rewarded.loaded = true;
    EXPECT_TRUE(manager()->ShowRewardedAd("coins", 25));
    EXPECT_EQ(ads.video.shows, std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(ads.primary.rewarded.shows, 0);
    EXPECT_EQ(manager()->RewardType, "coins");
    EXPECT_EQ(manager()->Reward, 25);
    // Two pairs are kept: one in the manager, for the latest request, and a class-wide one for the
    // latest request shown through the video service. Here they agree; the next tests make them
    // differ.
    EXPECT_EQ(AddsManager::LastVideoRewardType(), "coins");
    EXPECT_EQ(AddsManager::LastVideoReward(), 25);

    struct Outcome {
        ShowResult result;
        LogLevel level;
        const char* line;
    };
    const Outcome outcomes[] = {
        {ShowResult::Failed, LogLevel::Error, "The ad failed to be shown."},
        {ShowResult::Skipped, LogLevel::Info, "The ad was skipped before reaching the end."},
        {ShowResult::Finished, LogLevel::Info, "The ad was successfully shown."},
    };
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(ShowResultName(o.result));
        // Each result needs a show of its own to answer. The log is cleared after the show, so the
        // single line counted below can only come from the result.
        ASSERT_TRUE(manager()->ShowRewardedAd("coins", 25));
        log.Clear();
        ads.video.FinishShow(o.result);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, o.level);
        EXPECT_EQ(log.Lines()[0].text, o.line);
    }
}

TEST_F(Rewards, ThePrimaryVideoIsShownWhenTheServiceHasNoneAndLeavesTheServicePairAlone) {
    ReadyOnRewardedPlacement();
    // Fills the class-wide pair with gems and 3, to give the later request something it could
    // wrongly overwrite.
    ASSERT_TRUE(manager()->ShowRewardedAd("gems", 3));
    ads.video.ready.clear();
    ads.primary.rewarded.loaded = true;
    // With the service empty, the request goes to the primary network. The manager's pair becomes
    // lives and 1, while the class-wide pair stays at gems and 3.
    EXPECT_TRUE(manager()->ShowRewardedAd("lives", 1));
    EXPECT_EQ(ads.primary.rewarded.shows, 1);
    EXPECT_EQ(manager()->RewardType, "lives");
    EXPECT_EQ(manager()->Reward, 1);
    EXPECT_EQ(AddsManager::LastVideoRewardType(), "gems");
    EXPECT_EQ(AddsManager::LastVideoReward(), 3);
    // Not reloaded after the show.
    EXPECT_EQ(ads.primary.rewarded.loadedUnitIds.size(), 1u);
}

TEST_F(Rewards, WithNothingReadyItStoresThePairLoadsAgainAndReturnsFalse) {
    ReadyOnRewardedPlacement();
    ASSERT_TRUE(manager()->ShowRewardedAd("gems", 3));
    ads.video.ready.clear();
    log.Clear();
    // The manager's pair is stored even though nothing is shown, so its values alone do not tell
    // that a video was played. The return value does.
    EXPECT_FALSE(manager()->ShowRewardedAd("hints", 2));
    EXPECT_EQ(manager()->RewardType, "hints");
    EXPECT_EQ(manager()->Reward, 2);
    EXPECT_EQ(AddsManager::LastVideoRewardType(), "gems");
    EXPECT_EQ(AddsManager::LastVideoReward(), 3);
    // The first entry is the load made at the start, the second is the one that this miss asks
    // for.
    EXPECT_EQ(ads.primary.rewarded.loadedUnitIds,
              (std::vector<std::string>{"rewarded-unit", "rewarded-unit"}));
    EXPECT_TRUE(log.Contains("rewarded Ad not available"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Rewards, IsRewardedAdAsksBothAndRequestsNothing) {
    ReadyOnRewardedPlacement();
    EXPECT_TRUE(manager()->IsRewardedAd());
    // Assigning the set drops the rewarded placement. The true result below therefore comes from
    // the primary network alone.
    ads.video.ready = {VideoAdService::kDefaultPlacement};  // the skippable one does not count
    ads.primary.rewarded.loaded = true;
    EXPECT_TRUE(manager()->IsRewardedAd());
    ads.primary.rewarded.loaded = false;
    log.Clear();
    EXPECT_FALSE(manager()->IsRewardedAd());
    EXPECT_TRUE(log.Contains("No RewardedVideo Available"));
    // Still only the load from the start: unlike a failed ShowRewardedAd, the question does not
    // load again.
    EXPECT_EQ(ads.primary.rewarded.loadedUnitIds.size(), 1u);
    EXPECT_TRUE(ads.video.shows.empty());
}

using EventNames = AdsFixture;

TEST_F(EventNames, SpacesAndLengthsOfThirtyOrMoreAreReportedAndNothingElse) {
    LaunchAndStart();
    const std::string spaceError = "There is space in information string remove it/n ";
    const std::string lengthError =
        "Length of information string is heigh short it down to 29 characters./n ";
    // The two names sit on either side of the limit: 29 characters is the longest that passes, 30
    // the shortest that is reported.
    const std::string name29(29, 'x');
    const std::string name30(30, 'x');
    // 3 characters and 27 more make 30 with one space, so this name breaks both rules. The space
    // is reported first, then the length.
    const std::string spaced30 = "a b" + std::string(27, 'c');
    struct Case {
        std::string name;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {name29, {}},
        {"Add_Miss_GameComplete", {}},
        {name30, {lengthError + name30}},
        {std::string(64, 'y'), {lengthError + std::string(64, 'y')}},
        {"a b", {spaceError + "a b"}},
        {spaced30, {spaceError + spaced30, lengthError + spaced30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        manager()->LogEvent(c.name);
        std::vector<std::string> errors;
        // Lines of every level are looked at, so an accepted name must leave the log empty, and a
        // rejected one may leave nothing but its errors.
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.level, LogLevel::Error);
            errors.push_back(line.text);
        }
        // Compares number, text and order together; a name with two faults must give two separate
        // lines.
        EXPECT_EQ(errors, c.errors);
    }
}

using AdEvents = AdsFixture;

TEST_F(AdEvents, EachPrimaryEventLeavesItsOwnInformationLine) {
    LaunchAndStart();
    FakePrimaryAdNetwork& primary = ads.primary;
    RewardBasedVideoAd& rewarded = primary.rewarded;
    struct Case {
        // Invokes the event directly, as the network would, without loading or showing anything.
        // The lambdas refer to objects of the fixture and run within this test.
        std::function<void()> fire;
        std::string line;
    };
    // The reward cases also fix how amounts are written: 10 has no decimal point, 0.1 stays short
    // with no trailing digits, and 1e20 turns into 1E+20 with a capital E and a plus sign.
    const std::vector<Case> cases = {
        {[&] { primary.Latest()->OnAdLoaded.Invoke(); }, "HandleInterstitialLoaded event received"},
        {[&] { primary.Latest()->OnAdFailedToLoad.Invoke("No fill"); },
         "HandleInterstitialFailedToLoad event received with message: No fill"},
        {[&] { primary.Latest()->OnAdOpening.Invoke(); },
         "HandleInterstitialOpened event received"},
        {[&] { primary.Latest()->OnAdClosed.Invoke(); }, "HandleInterstitialClosed event received"},
        {[&] { primary.Latest()->OnAdLeavingApplication.Invoke(); },
         "HandleInterstitialLeftApplication event received"},
        {[&] { rewarded.OnAdLoaded.Invoke(); }, "HandleRewardBasedVideoLoaded event received"},
        {[&] { rewarded.OnAdFailedToLoad.Invoke("Network error"); },
         "HandleRewardBasedVideoFailedToLoad event received with message: Network error"},
        {[&] { rewarded.OnAdOpening.Invoke(); }, "HandleRewardBasedVideoOpened event received"},
        {[&] { rewarded.OnAdStarted.Invoke(); }, "HandleRewardBasedVideoStarted event received"},
        {[&] { rewarded.OnAdRewarded.Invoke("coins", 10); },
         "HandleRewardBasedVideoRewarded event received for 10 coins"},
        {[&] { rewarded.OnAdRewarded.Invoke("gems", 2.5); },
         "HandleRewardBasedVideoRewarded event received for 2.5 gems"},
        {[&] { rewarded.OnAdRewarded.Invoke("stars", 0.1); },
         "HandleRewardBasedVideoRewarded event received for 0.1 stars"},
        {[&] { rewarded.OnAdRewarded.Invoke("points", 1234.5); },
         "HandleRewardBasedVideoRewarded event received for 1234.5 points"},
        {[&] { rewarded.OnAdRewarded.Invoke("points", 1e20); },
         "HandleRewardBasedVideoRewarded event received for 1E+20 points"},
        {[&] { rewarded.OnAdClosed.Invoke(); }, "HandleRewardBasedVideoClosed event received"},
        {[&] { rewarded.OnAdLeavingApplication.Invoke(); },
         "HandleRewardBasedVideoLeftApplication event received"},
    };
    // Taken once before the loop, so one comparison at the end covers all the events together.
    size_t journal = ads.journal.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        c.fire();
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
        EXPECT_EQ(log.Lines()[0].text, c.line);
    }
    EXPECT_EQ(ads.journal.size(), journal) << "handlers change nothing";
}

TEST_F(AdEvents, AReplacedInterstitialKeepsItsHandlers) {
    headless.prefs().SetInt("isConsentYes", 1);
    LaunchAndStart();
    // The pointer is kept because ShowAdds replaces the object in Latest(). The old object must
    // outlive that, as its close event arrives later.
    FakeInterstitial* shown = ads.primary.Latest();
    shown->loaded = true;
    manager()->ShowAdds();
    log.Clear();
    shown->OnAdClosed.Invoke();  // the ad on screen closes after its object was replaced
    // Fires on the replacement, which must have been given handlers as well. Old and new object
    // each leave exactly one line.
    ads.primary.Latest()->FailLoad("No fill");
    EXPECT_EQ(log.Count("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(log.Count("HandleInterstitialFailedToLoad event received with message: No fill"), 1);
}

}  // namespace
}  // namespace mj::testing
