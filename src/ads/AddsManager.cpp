/*
 * Shows ads from up to three services and passes the player's consent answer to them. Awake
 * settles the consent prompt and the move to the next scene; Start initializes the services and
 * requests the first ads. Screens then call a placement, which goes through Place and TryShow
 * until one service has an ad ready, or ends in Miss, which requests new ones. Ad events come back
 * through wrapped handlers that hold a weak reference to the manager, so a late event finds it
 * gone instead of calling into it. A service that is absent is skipped throughout.
 */
#include "ads/AddsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SystemShell.h"

namespace mj {

namespace {

// Counted in characters, not bytes. LogEvent complains about a longer name.
constexpr size_t kLongestEventName = 29;

// Characters of a UTF-8 text (continuation bytes do not start one).
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    // The bytes 6E C3 A9 ("n" and an accented "e") count as two: A9 masked with C0 gives 80 and is
    // skipped, while C3 gives C0 and counts.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// A number as plain decimal text, as short as reads back to the same value ("10", "2.5",
// "0.1"); very large and very small ones in exponent form ("1E+20").
std::string DefaultNumberText(double value) {
    // These three cases must leave before the logarithm below, which has no finite value for them
    // and could not be converted to int. Negative zero also comes out as "0".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buffer[64];
    int digits = 1;
    // Looks for the fewest significant digits that read back to the same double. If none up to 16
    // do, the loop ends with 17, which is enough for every double.
    for (; digits < 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    // The power of ten of the leading digit: 250 gives 2 and 0.025 gives -2.
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    if (exponent >= -5 && exponent < 15) {
        // Turns significant digits into decimals. 2.5 has two digits and exponent 0, so one
        // decimal; 10 has one digit and exponent 1, which gives -1 and is raised to 0. 0.1 has
        // exponent -1 and gets one decimal.
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, digits - 1 - exponent), value);
    } else {
        // One digit is written before the point, so digits - 1 follow it: 1e20 needs one digit and
        // prints as "1E+20".
        std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, value);
    }
    return buffer;
}

}  // namespace

// The order in which a placement tries the services, and the event name of its miss.
struct AddsManager::Placement {
    // Only the first count entries are meant. Unfilled ones hold the zero enumerator, which is
    // Video, so a count too high would try the video service unasked.
    AdSource order[3];
    int count;
    const char* missEventName;
};

// ---- finding the manager --------------------------------------------------------------------

AddsManager* AddsManager::Instance(Engine& engine) {
    // The cached pointer is used only while it belongs to the engine asked about and its object is
    // not destroyed. Otherwise the loaded objects are searched again, and the result, possibly
    // null, is cached. This keeps several engines in one process from getting each other's
    // manager.
    bool alive = instance && &instance->engine() == &engine && !instance->gameObject().destroyed();
    if (!alive) instance = engine.FindObjectOfType<AddsManager>();
    return instance;
}

// ---- life cycle -----------------------------------------------------------------------------

void AddsManager::Awake() {
    // The handlers made later take weak references to this, so it must be set before Start
    // attaches any.
    _self = std::make_shared<AddsManager*>(this);
    if (auto* shell = engine().services().shell) shell->KeepScreenOn(true);
    gameObject().dontDestroyOnLoad = true;
    auto* prefs = engine().services().prefs;
    // Without a preference store the question counts as unanswered and the prompt is shown.
    bool answered = prefs && prefs->HasKey(kConsentKey);
    if (adsConcentPopup) adsConcentPopup->SetActive(!answered);
    if (answered) {
        // Only an answered question starts this timer. Otherwise the scene waits until
        // StoreConsentAnswer schedules the move.
        Invoke([this] { LoadNextScene(); }, timeToLoadNextScene);
        SetConsentYes();  // the answer given on an earlier launch still holds
    }
}

void AddsManager::Start() {
    Services& services = engine().services();
    if (services.primaryAds) services.primaryAds->Initialize(AppID);
    if (services.videoAds) services.videoAds->Initialize(VideoServiceID, false);
    if (services.secondaryAds) services.secondaryAds->SetAutoCacheAds(true);
    if (services.primaryAds) {
        // The rewarded video belongs to the service and is only pointed to here. Its handlers go
        // on before RequestRewardBasedVideo below, so the outcome of the first load is not missed.
        rewardBasedVideo = &services.primaryAds->RewardBasedVideo();
        AttachRewardedVideoHandlers();
    }
    RequestInterstitial();
    RequestRewardBasedVideo();
    LogEvent("Splash_Scene");
}

AddsManager::~AddsManager() {
    // The cache may already point at another manager, which must stay.
    if (instance == this) instance = nullptr;
}

void AddsManager::OnDestroy() {
    // Expires the weak references in all handlers at once, so ad events arriving after this do
    // nothing even if the C++ object still exists.
    _self.reset();
    if (instance == this) instance = nullptr;
}

template <class... Args>
auto AddsManager::Handler(void (AddsManager::*handler)(Args...)) {
    // Capturing the shared pointer itself would keep it alive for as long as an ad holds the
    // listener, and the check would then always pass.
    std::weak_ptr<AddsManager*> self = _self;
    return [self, handler](Args... args) {
        if (auto alive = self.lock()) ((*alive)->*handler)(args...);
    };
}

void AddsManager::AttachRewardedVideoHandlers() {
    // Done once, as the same video object is used for every load. Interstitials are new objects
    // each time and get their handlers in RequestInterstitial.
    RewardBasedVideoAd& video = *rewardBasedVideo;
    video.OnAdLoaded.AddListener(Handler(&AddsManager::HandleRewardBasedVideoLoaded));
    video.OnAdFailedToLoad.AddListener(Handler(&AddsManager::HandleRewardBasedVideoFailedToLoad));
    video.OnAdOpening.AddListener(Handler(&AddsManager::HandleRewardBasedVideoOpened));
    video.OnAdStarted.AddListener(Handler(&AddsManager::HandleRewardBasedVideoStarted));
    video.OnAdRewarded.AddListener(Handler(&AddsManager::HandleRewardBasedVideoRewarded));
    video.OnAdClosed.AddListener(Handler(&AddsManager::HandleRewardBasedVideoClosed));
    video.OnAdLeavingApplication.AddListener(
        Handler(&AddsManager::HandleRewardBasedVideoLeftApplication));
}

// ---- requests -------------------------------------------------------------------------------

void AddsManager::RequestInterstitial() {
    auto* network = engine().services().primaryAds;
    if (!network) return;
    // The old interstitial is released whether or not it was shown, since one is held at a time.
    if (interstitial) interstitial->Destroy();
    auto next = network->CreateInterstitial(InterstitialID);
    if (!next) {
        // The old one is already destroyed, so the pointer is cleared to keep TryShow from asking
        // it.
        interstitial = nullptr;
        return;
    }
    next->OnAdLoaded.AddListener(Handler(&AddsManager::HandleInterstitialLoaded));
    next->OnAdFailedToLoad.AddListener(Handler(&AddsManager::HandleInterstitialFailedToLoad));
    next->OnAdOpening.AddListener(Handler(&AddsManager::HandleInterstitialOpened));
    next->OnAdClosed.AddListener(Handler(&AddsManager::HandleInterstitialClosed));
    next->OnAdLeavingApplication.AddListener(
        Handler(&AddsManager::HandleInterstitialLeftApplication));
    interstitial = std::move(next);
    // Loading comes last, so an event raised within the call finds the handlers attached and the
    // member pointing at the new ad.
    interstitial->LoadAd(CreateAdRequest());
}

void AddsManager::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(CreateAdRequest(), RewardedVideoID);
}

// ---- placements -----------------------------------------------------------------------------

void AddsManager::ShowAdds() {
    // The order is the preference: the video service is asked first and the secondary network only
    // if the other two have nothing ready.
    static const Placement kShowAdds{
        {AdSource::Video, AdSource::Primary, AdSource::Secondary}, 3, "Add_Miss_ShowAdd"};
    Place(kShowAdds);
}

void AddsManager::LoadingGame() {
    static const Placement kLoading{
        {AdSource::Primary, AdSource::Video, AdSource::Secondary}, 3, "Add_Miss_Loading"};
    Place(kLoading);
    engine().log().Info("Loading");
}

void AddsManager::Pause() {
    static const Placement kPause{
        {AdSource::Secondary, AdSource::Video, AdSource::Primary}, 3, "Add_Miss_Pause"};
    Place(kPause);
}

void AddsManager::Exit() {
    static const Placement kExit{
        {AdSource::Secondary, AdSource::Video, AdSource::Primary}, 3, "Add_Miss_Exit"};
    Place(kExit);
}

void AddsManager::GameOver() {
    static const Placement kGameOver{
        {AdSource::Video, AdSource::Primary, AdSource::Secondary}, 3, "Add_Miss_GameOver"};
    Place(kGameOver);
}

void AddsManager::GameComplete() {
    static const Placement kGameComplete{
        {AdSource::Video, AdSource::Primary, AdSource::Secondary}, 3, "Add_Miss_GameComplete"};
    Place(kGameComplete);
}

void AddsManager::MoreGames() {
    // A single service is asked, so a miss here says nothing about the other two.
    static const Placement kMoreGames{{AdSource::Secondary}, 1, "Add_Miss_MoreGame"};
    Place(kMoreGames);
}

bool AddsManager::AdInFront() {
    if (!engine().CoveredInFront()) return false;
    engine().log().Info("An ad is on screen already: no other one is shown over it.");
    return true;
}

void AddsManager::Place(const Placement& placement) {
    // A placement blocked by an ad in front ends here: it is not a miss, so nothing is requested
    // and no miss name is logged.
    if (AdInFront()) return;
    for (int i = 0; i < placement.count; ++i)
        if (TryShow(placement.order[i])) return;
    Miss(placement.missEventName);
}

// Shows an ad of one service if it is ready. True means that the ad was handed over for showing,
// not that it was watched; false leaves the caller free to try the next service.
bool AddsManager::TryShow(AdSource source) {
    Services& services = engine().services();
    switch (source) {
        case AdSource::Video:
            if (!services.videoAds || !services.videoAds->IsReady()) return false;
            services.videoAds->Show();
            return true;
        case AdSource::Primary:
            if (!interstitial || !interstitial->IsLoaded()) return false;
            interstitial->Show();
            RequestInterstitial();  // a shown interstitial is never shown again
            return true;
        case AdSource::Secondary: {
            auto* network = services.secondaryAds;
            if (!network) return false;
            // The location is read once so that the check, the showing and the refill all concern
            // the same one.
            std::string location = network->DefaultLocation();
            if (!network->HasInterstitial(location)) return false;
            network->ShowInterstitial(location);
            // Asks for the next ad right after this one is used, so that a later placement can
            // find one ready.
            network->CacheInterstitial(location);
            return true;
        }
    }
    return false;
}

// Asks both interstitial networks for new ads, so that the next placement has a better chance. The
// video service gets no request here.
void AddsManager::Miss(const char* missEventName) {
    RequestInterstitial();
    if (auto* network = engine().services().secondaryAds)
        network->CacheInterstitial(network->DefaultLocation());
    engine().log().Info("Interstitial is not ready yet.");
    LogEvent(missEventName);
}

// ---- single services ------------------------------------------------------------------------

void AddsManager::ShowPrimaryInterstitial() {
    // Checked before TryShow so that an ad in front is not reported as an uncached one.
    if (AdInFront()) return;
    if (!TryShow(AdSource::Primary))
        engine().log().Error("The primary network's interstitial is not cached.");
}

void AddsManager::ShowVideoAdSkippable() {
    if (AdInFront()) return;
    if (!TryShow(AdSource::Video)) engine().log().Error("No video ad is cached.");
}

void AddsManager::ShowSecondaryInterstitial() {
    if (AdInFront()) return;
    if (!TryShow(AdSource::Secondary))
        engine().log().Info("The secondary network has not loaded an interstitial.");
}

// ---- rewarded video -------------------------------------------------------------------------

bool AddsManager::ShowRewardedAd(const std::string& rewardType, int32_t reward) {
    // The public pair records what was asked for, even if no ad is shown. The static pair below
    // changes only when the video service shows the ad.
    RewardType = rewardType;
    Reward = reward;
    if (AdInFront()) return false;
    auto* video = engine().services().videoAds;
    if (video && video->IsReady(kRewardedPlacement)) {
        // Stored before Show, so the pair is in place even if the result comes back during the
        // call.
        _rewardType = rewardType;
        _reward = reward;
        ShowOptions options;
        options.resultCallback = Handler(&AddsManager::HandleShowResult);
        video->Show(kRewardedPlacement, std::move(options));
        return true;
    }
    // The fallback when the video service has nothing ready. It leaves the static pair alone, so
    // LastVideoReward still describes the earlier video; the outcome arrives through the
    // rewarded-video handlers.
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        return true;
    }
    // The load may finish later, so this call still returns false and the caller has to ask again.
    RequestRewardBasedVideo();
    engine().log().Info("rewarded Ad not available");
    return false;
}

// Asks the same two sources in the same order as ShowRewardedAd, but does not look for an ad in
// front, so true here does not guarantee that showing will succeed. It does not request a load
// either.
bool AddsManager::IsRewardedAd() {
    auto* video = engine().services().videoAds;
    if (video && video->IsReady(kRewardedPlacement)) return true;
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) return true;
    engine().log().Info("No RewardedVideo Available");
    return false;
}

void AddsManager::HandleShowResult(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            engine().log().Error("The ad failed to be shown.");
            break;
        case ShowResult::Skipped:
            engine().log().Info("The ad was skipped before reaching the end.");
            break;
        case ShowResult::Finished:
            engine().log().Info("The ad was successfully shown.");
            break;
    }
}

// ---- event names ----------------------------------------------------------------------------

void AddsManager::LogEvent(const std::string& Information) {
    // Both checks run, so one name can log two errors. "Add_Miss_GameComplete" passes both with
    // its 21 characters and no space.
    Log& log = engine().log();
    if (Information.find(' ') != std::string::npos)
        log.Error("There is space in information string remove it/n " + Information);
    if (CharacterCount(Information) > kLongestEventName)
        log.Error("Length of information string is heigh short it down to 29 characters./n " +
                  Information);
}

// ---- consent and hand-off -------------------------------------------------------------------

void AddsManager::AcceptConsent() {
    StoreConsentAnswer(1);
}

void AddsManager::RejectConsent() {
    StoreConsentAnswer(0);
}

void AddsManager::StoreConsentAnswer(int32_t answer) {
    // Stored before SetConsentYes runs, because that method reads the answer back from the store.
    // With no store it reads 0, so even an acceptance is passed on as a refusal.
    if (auto* prefs = engine().services().prefs) prefs->SetInt(kConsentKey, answer);
    gameObject().SetActive(true);
    SetConsentYes();  // the services hear the answer at once, not on the next launch
    // The prompt stays up until the scene goes: a second press changes the answer but must
    // not load the next scene twice.
    if (_answerHandOffScheduled) return;
    // Set once and not cleared in this code, so later answers are stored and passed on without a
    // second timer.
    _answerHandOffScheduled = true;
    Invoke([this] { LoadNextScene(); }, kAnswerHandOffSeconds);
}

// Passes on a refusal as well as an acceptance, in spite of the name. Awake calls it for an answer
// from an earlier launch, StoreConsentAnswer for a new one.
void AddsManager::SetConsentYes() {
    Services& services = engine().services();
    int32_t answer = services.prefs ? services.prefs->GetInt(kConsentKey, 0) : 0;
    // Only a stored 1 is consent; a missing key or any other value counts as a refusal.
    bool yes = answer == 1;
    if (services.videoAds)
        services.videoAds->SetMetaData("gdpr", "consent", yes ? "true" : "false");
    if (services.secondaryAds) services.secondaryAds->SetPersonalDataConsent(yes);
}

void AddsManager::LoadNextScene() {
    engine().LoadScene(nextSceneName);
}

// ---- event handlers -------------------------------------------------------------------------

void AddsManager::HandleInterstitialLoaded() {
    engine().log().Info("HandleInterstitialLoaded event received");
}

void AddsManager::HandleInterstitialFailedToLoad(const std::string& message) {
    Log& log = engine().log();
    // The message comes from the ad service, so it goes through Outside before it joins the log
    // line.
    log.Info("HandleInterstitialFailedToLoad event received with message: " + log.Outside(message));
}

void AddsManager::HandleInterstitialOpened() {
    engine().log().Info("HandleInterstitialOpened event received");
}

void AddsManager::HandleInterstitialClosed() {
    engine().log().Info("HandleInterstitialClosed event received");
}

void AddsManager::HandleInterstitialLeftApplication() {
    engine().log().Info("HandleInterstitialLeftApplication event received");
}

void AddsManager::HandleRewardBasedVideoLoaded() {
    engine().log().Info("HandleRewardBasedVideoLoaded event received");
}

void AddsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    Log& log = engine().log();
    log.Info("HandleRewardBasedVideoFailedToLoad event received with message: " +
             log.Outside(message));
}

void AddsManager::HandleRewardBasedVideoOpened() {
    engine().log().Info("HandleRewardBasedVideoOpened event received");
}

void AddsManager::HandleRewardBasedVideoStarted() {
    engine().log().Info("HandleRewardBasedVideoStarted event received");
}

void AddsManager::HandleRewardBasedVideoRewarded(const std::string& type, double amount) {
    // The amount is a double; DefaultNumberText makes 10 read "10" in the log, where
    // std::to_string would give "10.000000".
    Log& log = engine().log();
    log.Info("HandleRewardBasedVideoRewarded event received for " + DefaultNumberText(amount) +
             " " + log.Outside(type));
}

void AddsManager::HandleRewardBasedVideoClosed() {
    engine().log().Info("HandleRewardBasedVideoClosed event received");
}

void AddsManager::HandleRewardBasedVideoLeftApplication() {
    engine().log().Info("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace mj
