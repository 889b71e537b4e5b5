#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Event.h"

namespace mj {

// The three ad services the game shows ads through. Their events arrive on the engine's
// main thread from the frame loop, never inside the call that caused them.

// A primary-network ad request: no targeting, keywords or test devices.
struct AdRequest {};

// One primary-network interstitial: created for a unit id, loaded once, shown once.
class PrimaryInterstitial {
  public:
    virtual ~PrimaryInterstitial() = default;

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;  // the network's message
    Event<> OnAdOpening;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Abandons a load under way; an ad already on screen stays until it is closed.
    virtual void Destroy() = 0;
};

// The primary network's rewarded video: one shared object per app, loaded again and again.
class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdStarted;
    Event<const std::string&, double> OnAdRewarded;  // reward type, amount
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;

    virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

// The primary ad network: interstitials and rewarded videos.
class PrimaryAdNetwork {
  public:
    virtual ~PrimaryAdNetwork() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<PrimaryInterstitial> CreateInterstitial(const std::string& unitId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

// The secondary ad network: interstitials cached and shown per named location.
class SecondaryAdNetwork {
  public:
    virtual ~SecondaryAdNetwork() = default;
    virtual std::string DefaultLocation() const { return "Default"; }
    virtual std::string MainMenuLocation() const { return "Main Menu"; }
    virtual void SetAutoCacheAds(bool on) = 0;
    virtual bool HasInterstitial(const std::string& location) = 0;
    virtual void ShowInterstitial(const std::string& location) = 0;
    virtual void CacheInterstitial(const std::string& location) = 0;
    // Whether the network may use the player's personal data.
    virtual void SetPersonalDataConsent(bool yes) = 0;
};

// How a video of the video-ad service ended.
enum class ShowResult { Failed, Skipped, Finished };

inline const char* ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    return "Unknown";
}

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

// The video-ad service: a skippable video on its default placement and other videos by
// placement id, each with a readiness test.
class VideoAdService {
  public:
    virtual ~VideoAdService() = default;
    static constexpr const char* kDefaultPlacement = "video";

    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady() = 0;
    virtual bool IsReady(const std::string& placementId) = 0;
    virtual void Show() = 0;
    virtual void Show(const std::string& placementId, ShowOptions options) = 0;
    virtual void SetMetaData(const std::string& category, const std::string& key,
                             const std::string& value) = 0;
};

}  // namespace mj
