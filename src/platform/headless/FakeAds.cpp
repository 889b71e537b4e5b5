/*
 * Records what the game asks of its ad services and lets a test play the network's part. Calls
 * from the game land in plain lists, flags and counters and, through Note, in a journal the fakes
 * can share, so order across services can be checked. A load or cache call makes nothing ready:
 * the test sets that itself, and FinishLoad, FailLoad and FinishShow bring the network's answers
 * to the game's handlers.
 */
#include "platform/headless/FakeAds.h"

#include <utility>

#include "platform/Services.h"

namespace mj {

namespace {
// A null journal makes this a no-op, so a fake also works on its own.
void Note(AdCallJournal* journal, std::string call) {
    if (journal) journal->push_back(std::move(call));
}
}  // namespace

void FakeInterstitial::LoadAd(const AdRequest&) {
    ++loads;
    Note(_journal, "interstitial.LoadAd");
}

void FakeInterstitial::Show() {
    ++shows;
    Note(_journal, "interstitial.Show");
}

void FakeInterstitial::Destroy() {
    destroyed = true;
    Note(_journal, "interstitial.Destroy");
}

void FakeInterstitial::FinishLoad() {
    // Set before the event, so a handler that asks IsLoaded() already gets true unless the ad was
    // destroyed.
    loaded = true;
    OnAdLoaded.Invoke();
}

void FakeInterstitial::FailLoad(const std::string& message) {
    loaded = false;
    OnAdFailedToLoad.Invoke(message);
}

void FakeRewardBasedVideo::LoadAd(const AdRequest&, const std::string& unitId) {
    loadedUnitIds.push_back(unitId);
    Note(journal, "rewarded.LoadAd " + unitId);
}

void FakeRewardBasedVideo::Show() {
    ++shows;
    loaded = false;  // a shown video is used up
    Note(journal, "rewarded.Show");
}

void FakePrimaryAdNetwork::Initialize(const std::string& appId) {
    initializedWith.push_back(appId);
    Note(journal, "primary.Initialize " + appId);
}

std::shared_ptr<PrimaryInterstitial> FakePrimaryAdNetwork::CreateInterstitial(
    const std::string& unitId) {
    // Shared with the caller, so a test can still inspect the ad after the game lets go of it.
    created.push_back(std::make_shared<FakeInterstitial>(unitId, journal));
    Note(journal, "primary.CreateInterstitial " + unitId);
    return created.back();
}

RewardBasedVideoAd& FakePrimaryAdNetwork::RewardBasedVideo() {
    Note(journal, "primary.RewardBasedVideo");
    return rewarded;
}

void FakeSecondaryAdNetwork::SetAutoCacheAds(bool on) {
    autoCache = on;
    Note(journal, std::string("secondary.SetAutoCacheAds ") + (on ? "on" : "off"));
}

void FakeSecondaryAdNetwork::ShowInterstitial(const std::string& location) {
    shows.push_back(location);
    ready.erase(location);
    Note(journal, "secondary.ShowInterstitial " + location);
}

void FakeSecondaryAdNetwork::CacheInterstitial(const std::string& location) {
    caches.push_back(location);
    Note(journal, "secondary.CacheInterstitial " + location);
}

void FakeSecondaryAdNetwork::SetPersonalDataConsent(bool yes) {
    consent = yes;
    Note(journal, std::string("secondary.SetPersonalDataConsent ") + (yes ? "yes" : "no"));
}

void FakeVideoAdService::Initialize(const std::string& id, bool test) {
    gameId = id;
    testMode = test;
    Note(journal, "video.Initialize " + id + (test ? " test" : ""));
}

void FakeVideoAdService::Show() {
    shows.push_back(kDefaultPlacement);
    Note(journal, "video.Show");
}

void FakeVideoAdService::Show(const std::string& placementId, ShowOptions options) {
    shows.push_back(placementId);
    // One callback is kept: a second Show with options before FinishShow replaces it.
    _pendingResult = std::move(options.resultCallback);
    Note(journal, "video.Show " + placementId);
}

void FakeVideoAdService::SetMetaData(const std::string& category, const std::string& key,
                                     const std::string& value) {
    // Setting "a" "b" twice leaves one entry "a.b" with the newer value, while metaDataWrites
    // counts both.
    metaData[category + "." + key] = value;
    ++metaDataWrites;
    Note(journal, "video.SetMetaData " + category + " " + key + " " + value);
}

void FakeVideoAdService::FinishShow(ShowResult result) {
    // Emptied before the call, so a callback that shows another video keeps its new callback
    // pending.
    auto callback = std::exchange(_pendingResult, nullptr);
    if (callback) callback(result);
}

std::optional<std::string> FakeVideoAdService::MetaData(const std::string& category,
                                                        const std::string& key) const {
    auto it = metaData.find(category + "." + key);
    if (it == metaData.end()) return std::nullopt;
    return it->second;
}

// The pointers aim at this object's own journal, so they would go wrong in a copy.
FakeAds::FakeAds() {
    primary.journal = &journal;
    primary.rewarded.journal = &journal;
    secondary.journal = &journal;
    video.journal = &journal;
}

void FakeAds::InstallInto(Services& services) {
    services.primaryAds = &primary;
    services.secondaryAds = &secondary;
    services.videoAds = &video;
}

}  // namespace mj
