#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/AdServices.h"
#include "platform/Component.h"

namespace mj {

class Engine;
class GameObject;

// The game's advertising component. It lives in the splash scene and survives every later
// scene load. It asks for consent to advertising on the first launch and then hands over
// to the next scene, starts the three ad services before its first frame, and shows an
// interstitial or a video at the moments the screens call its placements.
// Instance looks it up among the loaded objects; it is never created on demand, so with
// none loaded callers get null and go on without ads.
class AddsManager : public ComponentBase<AddsManager> {
  public:
    static constexpr const char* kConsentKey = "isConsentYes";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    static constexpr float kAnswerHandOffSeconds = 1.0f;

    // Settings given by the scene set-up.
    std::string AppID;  // the primary network's application id
    std::string InterstitialID;
    std::string RewardedVideoID;
    std::string VideoServiceID;
    GameObject* adsConcentPopup = nullptr;
    std::string nextSceneName = "LoadNextScene";
    float timeToLoadNextScene = 3.0f;

    // Run-time state.
    std::shared_ptr<PrimaryInterstitial> interstitial;
    RewardBasedVideoAd* rewardBasedVideo = nullptr;
    std::string RewardType;
    int32_t Reward = 0;

    static AddsManager* Instance(Engine& engine);

    void Awake() override;
    void Start() override;
    ~AddsManager() override;
    void OnDestroy() override;

    // Placements: each tries the services in its own order and shows the first ready ad.
    void ShowAdds();
    void LoadingGame();
    void Pause();
    void Exit();
    void GameOver();
    void GameComplete();
    void MoreGames();

    // One service each; a miss is only logged.
    void ShowPrimaryInterstitial();
    void ShowVideoAdSkippable();
    void ShowSecondaryInterstitial();

    void RequestInterstitial();
    bool ShowRewardedAd(const std::string& rewardType, int32_t reward);
    bool IsRewardedAd();
    void LogEvent(const std::string& Information);

    void AcceptConsent();
    void RejectConsent();

    // Hands the stored consent answer to the ad services.
    void SetConsentYes();

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    // The reward pair of the last rewarded video shown by the video-ad service.
    static const std::string& LastVideoRewardType() { return _rewardType; }
    static int32_t LastVideoReward() { return _reward; }

  private:
    bool _answerHandOffScheduled = false;
    enum class AdSource { Video, Primary, Secondary };
    struct Placement;

    void RequestRewardBasedVideo();
    AdRequest CreateAdRequest() const { return AdRequest{}; }
    void LoadNextScene();
    void HandleShowResult(ShowResult result);

    // True, with a log line, while an ad stands in front of the game: none goes over it.
    bool AdInFront();
    void Place(const Placement& placement);
    bool TryShow(AdSource source);
    void Miss(const char* missEventName);
    void StoreConsentAnswer(int32_t answer);
    void AttachRewardedVideoHandlers();
    // Wraps a handler so that it does nothing once this manager is gone.
    template <class... Args>
    auto Handler(void (AddsManager::*handler)(Args...));

    // Lets events of ads outliving this manager find it gone.
    std::shared_ptr<AddsManager*> _self;

    static inline AddsManager* instance = nullptr;
    static inline std::string _rewardType;
    static inline int32_t _reward = 0;
};

}  // namespace mj
