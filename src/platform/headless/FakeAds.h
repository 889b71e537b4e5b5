#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/AdServices.h"

namespace mj {

struct Services;

// Ad services for tests: nothing loads or shows by itself. A test sets what is ready,
// reads what was asked for and fires the events a real network would send.

// The calls of all fakes in the order they came ("primary.Initialize", ...), when a fake
// is given one.
using AdCallJournal = std::vector<std::string>;

class FakeInterstitial : public PrimaryInterstitial {
  public:
    FakeInterstitial(std::string unit, AdCallJournal* journal)
        : unitId(std::move(unit)), _journal(journal) {}
    void LoadAd(const AdRequest&) override;
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override;
    void Destroy() override;

    // The network's answers to a load.
    void FinishLoad();
    void FailLoad(const std::string& message);

    std::string unitId;
    bool loaded = false;
    bool destroyed = false;
    int loads = 0;
    int shows = 0;

  private:
    AdCallJournal* _journal;
};

class FakeRewardBasedVideo : public RewardBasedVideoAd {
  public:
    void LoadAd(const AdRequest&, const std::string& unitId) override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;

    bool loaded = false;
    int shows = 0;
    std::vector<std::string> loadedUnitIds;
    AdCallJournal* journal = nullptr;
};

class FakePrimaryAdNetwork : public PrimaryAdNetwork {
  public:
    void Initialize(const std::string& appId) override;
    std::shared_ptr<PrimaryInterstitial> CreateInterstitial(const std::string& unitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;

    // The newest interstitial, or null before the first one.
    FakeInterstitial* Latest() const { return created.empty() ? nullptr : created.back().get(); }

    std::vector<std::string> initializedWith;
    std::vector<std::shared_ptr<FakeInterstitial>> created;
    FakeRewardBasedVideo rewarded;
    AdCallJournal* journal = nullptr;
};

class FakeSecondaryAdNetwork : public SecondaryAdNetwork {
  public:
    void SetAutoCacheAds(bool on) override;
    bool HasInterstitial(const std::string& location) override { return ready.count(location) > 0; }
    // Showing uses up the location's ad.
    void ShowInterstitial(const std::string& location) override;
    void CacheInterstitial(const std::string& location) override;
    void SetPersonalDataConsent(bool yes) override;

    std::set<std::string> ready;
    std::optional<bool> autoCache;
    std::optional<bool> consent;
    std::vector<std::string> shows;
    std::vector<std::string> caches;
    AdCallJournal* journal = nullptr;
};

class FakeVideoAdService : public VideoAdService {
  public:
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady() override { return IsReady(kDefaultPlacement); }
    bool IsReady(const std::string& placementId) override { return ready.count(placementId) > 0; }
    void Show() override;
    void Show(const std::string& placementId, ShowOptions options) override;
    void SetMetaData(const std::string& category, const std::string& key,
                     const std::string& value) override;

    // Ends the last video shown with a callback, as the service would.
    void FinishShow(ShowResult result);
    // The last value set for category.key, or none.
    std::optional<std::string> MetaData(const std::string& category, const std::string& key) const;

    std::set<std::string> ready;
    std::optional<std::string> gameId;
    std::optional<bool> testMode;
    std::vector<std::string> shows;
    std::map<std::string, std::string> metaData;  // "category.key" -> value
    int metaDataWrites = 0;
    AdCallJournal* journal = nullptr;

  private:
    std::function<void(ShowResult)> _pendingResult;
};

// The three fakes together, writing one journal, handed to an engine's services.
struct FakeAds {
    FakeAds();
    FakeAds(const FakeAds&) = delete;
    FakeAds& operator=(const FakeAds&) = delete;

    FakePrimaryAdNetwork primary;
    FakeSecondaryAdNetwork secondary;
    FakeVideoAdService video;
    AdCallJournal journal;
    void InstallInto(Services& services);
};

}  // namespace mj
