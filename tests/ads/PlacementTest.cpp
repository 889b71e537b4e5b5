// Which service each placement shows, and what a miss asks for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"

namespace mj::testing {
namespace {

// None stands for a miss: no service in the placement's order has an ad ready.
enum class Source { Video, Primary, Secondary, None };

const char* SourceName(Source s) {
    switch (s) {
        case Source::Video:
            return "video";
        case Source::Primary:
            return "primary";
        case Source::Secondary:
            return "secondary";
        case Source::None:
            return "none";
    }
    // Reached only by a value outside the enum; the switch returns for all four named ones.
    return "?";
}

struct PlacementCase {
    const char* name;
    // A pointer to member, so that one loop can run every placement through the same checks.
    void (AddsManager::*operation)();
    // Services in the order they are tried. A service left out is not used at all: MoreGames lists
    // only the secondary one, so it misses even when the other two are ready.
    std::vector<Source> order;
};

const std::vector<PlacementCase> kPlacements = {
    {"ShowAdds", &AddsManager::ShowAdds, {Source::Video, Source::Primary, Source::Secondary}},
    {"LoadingGame", &AddsManager::LoadingGame, {Source::Primary, Source::Video, Source::Secondary}},
    {"Pause", &AddsManager::Pause, {Source::Secondary, Source::Video, Source::Primary}},
    {"Exit", &AddsManager::Exit, {Source::Secondary, Source::Video, Source::Primary}},
    {"GameOver", &AddsManager::GameOver, {Source::Video, Source::Primary, Source::Secondary}},
    {"GameComplete",
     &AddsManager::GameComplete,
     {Source::Video, Source::Primary, Source::Secondary}},
    {"MoreGames", &AddsManager::MoreGames, {Source::Secondary}},
};

// Which services have an ad ready.
struct Readiness {
    bool video, primary, secondary;
    // Source::None matches no clause and gives false, so a miss can never count as a ready
    // service.
    bool Has(Source s) const {
        return (s == Source::Video && video) || (s == Source::Primary && primary) ||
               (s == Source::Secondary && secondary);
    }
    std::string Describe() const {
        return std::string("video ") + (video ? "ready" : "empty") + ", primary " +
               (primary ? "loaded" : "empty") + ", secondary " + (secondary ? "cached" : "empty");
    }
};

class Placements : public AdsFixture {
  protected:
    void SetUp() override {
        // Stored before the launch, so that the game starts with consent already given.
        headless.prefs().SetInt("isConsentYes", 1);
        LaunchAndStart();
    }

    // Sets all three services afresh, so nothing left ready by an earlier round leaks into the
    // next. For the primary network only the newest interstitial is touched, because a shown or
    // missed one has already been replaced.
    void Prepare(const Readiness& r) {
        ads.video.ready.clear();
        if (r.video) ads.video.ready.insert(VideoAdService::kDefaultPlacement);
        ads.primary.Latest()->loaded = r.primary;
        ads.secondary.ready.clear();
        if (r.secondary) ads.secondary.ready.insert("Default");
    }
};

TEST_F(Placements, EachShowsTheFirstReadyServiceInItsOrderOrRecordsAMiss) {
    for (const PlacementCase& placement : kPlacements) {
        // The three bits of the mask walk through every combination of ready services. Mask 5 is
        // binary 101: video and secondary ready, primary empty. Pause then expects the secondary
        // ad, while LoadingGame skips the empty primary and expects the video.
        for (int mask = 0; mask < 8; ++mask) {
            Readiness ready{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
            SCOPED_TRACE(std::string(placement.name) + " with " + ready.Describe());
            Prepare(ready);
            Source expected = Source::None;
            for (Source s : placement.order)
                if (ready.Has(s)) {
                    expected = s;
                    break;
                }
            SCOPED_TRACE(std::string("expected ") + SourceName(expected));

            // Taken before the call, because Latest() names a different object once the
            // interstitial is replaced. The counts are also taken first: the lists and the log
            // keep growing over all rounds, so only the differences say what this call did.
            FakeInterstitial* before = ads.primary.Latest();
            size_t created = ads.primary.created.size();
            size_t videoShows = ads.video.shows.size();
            size_t secondaryShows = ads.secondary.shows.size();
            size_t caches = ads.secondary.caches.size();
            int misses = log.Count("Interstitial is not ready yet.");

            (manager()->*placement.operation)();

            EXPECT_EQ(ads.video.shows.size() - videoShows, expected == Source::Video ? 1u : 0u);
            // An absolute count is enough here. A shown interstitial is always replaced, so the
            // one that is current at the start of a round has not been shown yet.
            EXPECT_EQ(before->shows, expected == Source::Primary ? 1 : 0);
            EXPECT_EQ(ads.secondary.shows.size() - secondaryShows,
                      expected == Source::Secondary ? 1u : 0u);
            // A shown or missed primary interstitial is replaced by a new one, loading.
            bool replaced = expected == Source::Primary || expected == Source::None;
            EXPECT_EQ(ads.primary.created.size() - created, replaced ? 1u : 0u);
            EXPECT_EQ(before->destroyed, replaced);
            if (replaced) {
                // One load, made when the replacement was created; a second request for the same
                // object would fail here.
                EXPECT_EQ(ads.primary.Latest()->loads, 1);
                EXPECT_EQ(ads.primary.Latest()->unitId, "interstitial-unit");
            }
            // The secondary network caches again after its show and on a miss.
            bool cached = expected == Source::Secondary || expected == Source::None;
            // An assertion and not an expectation, since back() below needs at least one entry in
            // the list.
            ASSERT_EQ(ads.secondary.caches.size() - caches, cached ? 1u : 0u);
            if (cached) {
                EXPECT_EQ(ads.secondary.caches.back(), "Default");
            }
            EXPECT_EQ(log.Count("Interstitial is not ready yet.") - misses,
                      expected == Source::None ? 1 : 0);
            // The line must come last in every round, so it follows the miss line when nothing was
            // ready.
            if (placement.operation == &AddsManager::LoadingGame) {
                EXPECT_EQ(log.Lines().back().text, "Loading");
            }
            EXPECT_EQ(Errors(), 0) << "miss event names are valid";
        }
    }
}

TEST_F(Placements, AShownPrimaryInterstitialIsAlreadyReplacedSoTheNextCallFallsThrough) {
    // Video is empty and the primary is loaded, so the first ShowAdds shows created[0] and puts
    // created[1] in its place. That one is not loaded, so the second call passes over video and
    // primary and reaches the secondary ad.
    Prepare({false, true, true});
    manager()->ShowAdds();
    EXPECT_EQ(ads.primary.created[0]->shows, 1);
    EXPECT_TRUE(ads.secondary.shows.empty());
    manager()->ShowAdds();  // the new interstitial is still loading
    EXPECT_EQ(ads.secondary.shows, std::vector<std::string>{"Default"});
    EXPECT_EQ(ads.primary.created[1]->shows, 0);
}

TEST_F(Placements, NoCounterOrTimerHoldsAnAdBack) {
    Prepare({true, false, false});
    // The calls follow each other with no frame stepped between them, so a minimum interval or an
    // every-nth-call rule would give fewer than 5 shows.
    for (int i = 0; i < 5; ++i) manager()->GameOver();
    EXPECT_EQ(ads.video.shows.size(), 5u);
}

struct SingleCase {
    const char* name;
    void (AddsManager::*operation)();
    Source source;
    // The level of the one log line a miss writes; it differs between the operations, with the
    // secondary one logging at Info.
    LogLevel missLevel;
};

TEST_F(Placements, SingleServiceOperationsShowTheirOwnAdOrOnlyLogTheMiss) {
    const SingleCase cases[] = {
        {"ShowPrimaryInterstitial", &AddsManager::ShowPrimaryInterstitial, Source::Primary,
         LogLevel::Error},
        {"ShowVideoAdSkippable", &AddsManager::ShowVideoAdSkippable, Source::Video,
         LogLevel::Error},
        {"ShowSecondaryInterstitial", &AddsManager::ShowSecondaryInterstitial, Source::Secondary,
         LogLevel::Info},
    };
    for (const SingleCase& c : cases) {
        for (bool ready : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ready ? " ready" : " empty"));
            // Every other service has an ad: only the operation's own one counts.
            Prepare({c.source == Source::Video ? ready : true,
                     c.source == Source::Primary ? ready : true,
                     c.source == Source::Secondary ? ready : true});
            FakeInterstitial* before = ads.primary.Latest();
            size_t created = ads.primary.created.size();
            size_t videoShows = ads.video.shows.size();
            size_t secondaryShows = ads.secondary.shows.size();
            size_t caches = ads.secondary.caches.size();
            log.Clear();

            (manager()->*c.operation)();

            // Adds up the shows of all three services. In the empty round the other two are ready,
            // so an operation that fell through to one of them would make this 1 where 0 is
            // expected.
            size_t shown = (ads.video.shows.size() - videoShows) +
                           static_cast<size_t>(before->shows) +
                           (ads.secondary.shows.size() - secondaryShows);
            EXPECT_EQ(shown, ready ? 1u : 0u);
            if (ready) {
                EXPECT_TRUE(log.Lines().empty());
            } else {
                // Must hold before Lines()[0] is read.
                ASSERT_EQ(log.Lines().size(), 1u);
                EXPECT_EQ(log.Lines()[0].level, c.missLevel);
                // A miss requests nothing.
                EXPECT_EQ(ads.primary.created.size(), created);
                EXPECT_EQ(ads.secondary.caches.size(), caches);
            }
            // The sum above uses this count as it stands, not as a difference. If the same object
            // is still the newest in the next round, a show left in it would be counted again.
            before->shows = 0;
        }
    }
}

}  // namespace
}  // namespace mj::testing
