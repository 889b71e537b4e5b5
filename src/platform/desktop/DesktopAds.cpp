#include "platform/desktop/DesktopAds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace mj {

DesktopAdSettings DesktopAdSettings::From(const Settings& settings) {
    DesktopAdSettings s;
    s.loadDelaySeconds = std::max(
        0.0f, static_cast<float>(settings.GetNumber("adsLoadDelaySeconds", s.loadDelaySeconds)));
    s.failLoads = settings.GetBool("adsFailLoads", s.failLoads);
    s.videoSeconds =
        std::max(0.0f, static_cast<float>(settings.GetNumber("adsVideoSeconds", s.videoSeconds)));
    s.skipAfterSeconds = std::max(0.0f, static_cast<float>(settings.GetNumber(
                                            "adsVideoSkipAfterSeconds", s.skipAfterSeconds)));
    s.rewardType = settings.GetString("adsRewardType", s.rewardType);
    s.rewardAmount = settings.GetNumber("adsRewardAmount", s.rewardAmount);
    return s;
}

// What the stand-ins share: the engine, the settings, the calls waiting for their time,
// and the objects they put into the engine.
struct DesktopAdServices::Context : std::enable_shared_from_this<Context> {
    Context(Engine& e, DesktopAdSettings s) : engine(e), settings(std::move(s)) {}

    Engine& engine;
    DesktopAdSettings settings;
    GameObject* pump = nullptr;
    std::vector<GameObject*> overlays;

    // Runs fn from the frame loop once the seconds of game time have passed (at the
    // earliest in the next frame).
    void After(float seconds, std::function<void()> fn);
    void Advance(float deltaTime);

  private:
    struct Task {
        float left;
        int64_t frame;
        std::function<void()> fn;
    };
    void EnsurePump();
    std::vector<Task> _tasks;
};

namespace {

using Context = DesktopAdServices::Context;

constexpr const char* kNoFill = "No fill";
constexpr int kOverlaySortOrder = 1000;

// The per-frame tick of the stand-ins: a hidden object that survives scene loads.
class AdServicePump : public ComponentBase<AdServicePump> {
  public:
    std::weak_ptr<Context> context;
    void Update() override {
        if (auto c = context.lock()) c->Advance(engine().time().deltaTime);
    }
    void OnDestroy() override {
        if (auto c = context.lock(); c && c->pump == &gameObject()) c->pump = nullptr;
    }
};

// One ad on screen, as the network describes it.
struct AdShow {
    std::string kind;                   // "Interstitial from the primary ad network", ...
    std::string personalisation;        // empty when the network has no consent setting
    float videoSeconds = 0;             // 0 for a still ad, which can be closed at once
    float skipAfterSeconds = -1;        // below 0: not skippable
    std::function<void()> onCompleted;  // a video played to its end
    std::function<void(bool finished)> onClosed;
    std::function<void()> onLeftApplication;  // null: no "Learn more" control
};

Label* AddLabel(Engine& engine, GameObject* parent, const std::string& name, Rect rect,
                const std::string& text, float size, bool bold = false) {
    GameObject* o = engine.CreateObject(name, parent);
    o->AddComponent<UiElement>(rect);
    auto* label = o->AddComponent<Label>();
    label->text = text;
    label->fontSize = size;
    label->bold = bold;
    return label;
}

Button* AddButton(Engine& engine, GameObject* parent, const std::string& name, Rect rect,
                  const std::string& caption) {
    GameObject* o = engine.CreateObject(name, parent);
    o->AddComponent<UiElement>(rect);
    auto* image = o->AddComponent<Image>();
    image->color = {0.16f, 0.47f, 0.36f, 1};
    image->style = ImageStyle::Rounded;
    auto* button = o->AddComponent<Button>();
    Label* label = AddLabel(engine, o, name + "Caption", {0, 0, rect.w, rect.h}, caption,
                            rect.h * 0.42f, true);
    label->color = {1, 1, 1, 1};
    return button;
}

// The panel that covers the game while an ad is shown. It counts a video down, offers
// the close control when the ad may be closed and removes itself when closed.
class AdOverlay : public ComponentBase<AdOverlay> {
  public:
    AdShow show;
    std::weak_ptr<Context> context;
    Label* countdown = nullptr;
    GameObject* closeControl = nullptr;
    GameObject* skipControl = nullptr;

    void Update() override {
        if (_closed || show.videoSeconds <= 0 || _completed) return;
        _elapsed += engine().time().deltaTime;
        if (skipControl && _elapsed >= show.skipAfterSeconds) skipControl->SetActive(true);
        float left = show.videoSeconds - _elapsed;
        if (left > 0) {
            countdown->text =
                "Video ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
            return;
        }
        _completed = true;
        countdown->text = "Video finished";
        if (skipControl) skipControl->SetActive(false);
        closeControl->SetActive(true);
        if (Alive() && show.onCompleted) show.onCompleted();
    }

    void Close() {
        if (_closed) return;
        _closed = true;
        engine().Destroy(&gameObject());
        bool finished = show.videoSeconds <= 0 || _completed;
        if (Alive() && show.onClosed) show.onClosed(finished);
    }

    void LeaveApplication() {
        if (Alive() && show.onLeftApplication) show.onLeftApplication();
    }

    void OnDestroy() override {
        if (auto c = context.lock()) {
            auto& list = c->overlays;
            list.erase(std::remove(list.begin(), list.end(), &gameObject()), list.end());
        }
    }

  private:
    bool Alive() const { return !context.expired(); }
    float _elapsed = 0;
    bool _completed = false;
    bool _closed = false;
};

void OpenOverlay(Context& context, AdShow show) {
    Engine& engine = context.engine;
    GameObject* root = engine.CreateObject("Advertisement");
    root->dontDestroyOnLoad = true;
    auto* element = root->AddComponent<UiElement>(Rect{0, 0, 1280, 720});
    element->fit = UiFit::Fill;
    element->sortOrder = kOverlaySortOrder + static_cast<int>(context.overlays.size());
    auto* backdrop = root->AddComponent<Image>();
    backdrop->color = {0.03f, 0.03f, 0.05f, 0.94f};
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->context = context.weak_from_this();

    GameObject* panel = engine.CreateObject("AdPanel", root);
    panel->AddComponent<UiElement>(Rect{240, 120, 800, 480})->fit = UiFit::Centre;
    auto* panelImage = panel->AddComponent<Image>();
    panelImage->color = {0.98f, 0.96f, 0.90f, 1};
    panelImage->style = ImageStyle::Panel;
    AddLabel(engine, panel, "AdTitle", {0, 80, 800, 70}, "Advertisement", 48, true);
    AddLabel(engine, panel, "AdKind", {0, 160, 800, 40}, show.kind, 24);
    if (!show.personalisation.empty())
        AddLabel(engine, panel, "AdPersonalisation", {0, 204, 800, 34}, show.personalisation, 20);
    overlay->countdown = AddLabel(engine, panel, "AdCountdown", {0, 260, 800, 50}, "", 30);

    Button* close = AddButton(engine, panel, "AdClose", {640, 20, 140, 52}, "Close");
    close->onClick.AddListener([overlay] { overlay->Close(); });
    overlay->closeControl = &close->gameObject();
    bool video = show.videoSeconds > 0;
    overlay->closeControl->SetActive(!video);
    if (video) {
        overlay->countdown->text = "Video ends in " +
                                   std::to_string(static_cast<int>(std::ceil(show.videoSeconds))) +
                                   " s";
    }
    if (video && show.skipAfterSeconds >= 0) {
        Button* skip = AddButton(engine, panel, "AdSkip", {580, 400, 200, 56}, "Skip video");
        skip->onClick.AddListener([overlay] { overlay->Close(); });
        overlay->skipControl = &skip->gameObject();
        overlay->skipControl->SetActive(false);
    }
    if (show.onLeftApplication) {
        Button* more = AddButton(engine, panel, "AdLearnMore", {300, 330, 200, 56}, "Learn more");
        more->onClick.AddListener([overlay] { overlay->LeaveApplication(); });
    }
    overlay->show = std::move(show);
    context.overlays.push_back(root);
}

std::string ConsentText(std::optional<bool> consent) {
    if (!consent) return "Non-personalised ad (no consent answer yet)";
    return *consent ? "Personalised ad (consent given)" : "Non-personalised ad (consent refused)";
}

enum class LoadState { Idle, Loading, Ready, Shown };

// ---- primary network ------------------------------------------------------------------------

class DesktopInterstitial : public PrimaryInterstitial,
                            public std::enable_shared_from_this<DesktopInterstitial> {
  public:
    DesktopInterstitial(std::weak_ptr<Context> context, std::string unitId)
        : _context(std::move(context)), _unitId(std::move(unitId)) {}

    void LoadAd(const AdRequest&) override {
        auto context = _context.lock();
        if (!context || _destroyed || _state != LoadState::Idle) return;
        _state = LoadState::Loading;
        std::weak_ptr<DesktopInterstitial> self = weak_from_this();
        context->After(context->settings.loadDelaySeconds, [self] {
            if (auto s = self.lock()) s->LoadAnswered();
        });
    }

    bool IsLoaded() const override { return !_destroyed && _state == LoadState::Ready; }

    void Show() override {
        auto context = _context.lock();
        if (!context) return;
        if (!IsLoaded()) {
            context->engine.log().Warning("Primary ad network: the interstitial is not loaded yet");
            return;
        }
        _state = LoadState::Shown;
        // The ad on screen keeps its object, and its events, until it is closed.
        auto self = shared_from_this();
        context->After(0, [self] { self->OnAdOpening.Invoke(); });
        AdShow show;
        show.kind = "Interstitial from the primary ad network";
        show.onClosed = [self](bool) { self->OnAdClosed.Invoke(); };
        show.onLeftApplication = [self] { self->OnAdLeavingApplication.Invoke(); };
        OpenOverlay(*context, std::move(show));
    }

    void Destroy() override { _destroyed = true; }

  private:
    void LoadAnswered() {
        if (_destroyed) return;  // an abandoned load answers nobody
        auto context = _context.lock();
        if (!context) return;
        if (context->settings.failLoads || _unitId.empty()) {
            _state = LoadState::Idle;
            OnAdFailedToLoad.Invoke(_unitId.empty() ? "Invalid ad unit id" : kNoFill);
            return;
        }
        _state = LoadState::Ready;
        OnAdLoaded.Invoke();
    }

    std::weak_ptr<Context> _context;
    std::string _unitId;
    LoadState _state = LoadState::Idle;
    bool _destroyed = false;
};

class DesktopRewardedVideo : public RewardBasedVideoAd {
  public:
    explicit DesktopRewardedVideo(Context& context) : _context(context) {}

    void LoadAd(const AdRequest&, const std::string& unitId) override {
        if (_state == LoadState::Loading || _state == LoadState::Ready) return;
        _state = LoadState::Loading;
        _context.After(_context.settings.loadDelaySeconds,
                       [this, unitId] { LoadAnswered(unitId); });
    }

    bool IsLoaded() const override { return _state == LoadState::Ready; }

    void Show() override {
        if (!IsLoaded()) {
            _context.engine.log().Warning(
                "Primary ad network: the rewarded video is not loaded yet");
            return;
        }
        _state = LoadState::Shown;
        _context.After(0, [this] {
            OnAdOpening.Invoke();
            OnAdStarted.Invoke();
        });
        AdShow show;
        show.kind = "Rewarded video from the primary ad network";
        show.videoSeconds = std::max(_context.settings.videoSeconds, 0.1f);
        show.onCompleted = [this] {
            OnAdRewarded.Invoke(_context.settings.rewardType, _context.settings.rewardAmount);
        };
        show.onClosed = [this](bool) {
            _state = LoadState::Idle;  // loaded again only when asked
            OnAdClosed.Invoke();
        };
        show.onLeftApplication = [this] { OnAdLeavingApplication.Invoke(); };
        OpenOverlay(_context, std::move(show));
    }

  private:
    void LoadAnswered(const std::string& unitId) {
        if (_context.settings.failLoads || unitId.empty()) {
            _state = LoadState::Idle;
            OnAdFailedToLoad.Invoke(unitId.empty() ? "Invalid ad unit id" : kNoFill);
            return;
        }
        _state = LoadState::Ready;
        OnAdLoaded.Invoke();
    }

    Context& _context;
    LoadState _state = LoadState::Idle;
};

class DesktopPrimaryAdNetwork : public PrimaryAdNetwork {
  public:
    explicit DesktopPrimaryAdNetwork(std::shared_ptr<Context> context)
        : _context(std::move(context)), _rewarded(*_context) {}

    void Initialize(const std::string& appId) override {
        _context->engine.log().Info(appId.empty() ? "Primary ad network started without an app id"
                                                  : "Primary ad network started");
    }
    std::shared_ptr<PrimaryInterstitial> CreateInterstitial(const std::string& unitId) override {
        return std::make_shared<DesktopInterstitial>(_context, unitId);
    }
    RewardBasedVideoAd& RewardBasedVideo() override { return _rewarded; }

  private:
    std::shared_ptr<Context> _context;
    DesktopRewardedVideo _rewarded;
};

// ---- secondary network ----------------------------------------------------------------------

class DesktopSecondaryAdNetwork : public SecondaryAdNetwork {
  public:
    explicit DesktopSecondaryAdNetwork(Context& context) : _context(context) {}

    void SetAutoCacheAds(bool on) override { _autoCache = on; }

    bool HasInterstitial(const std::string& location) override {
        return StateOf(location) == LoadState::Ready;
    }

    void ShowInterstitial(const std::string& location) override {
        if (!HasInterstitial(location)) {
            _context.engine.log().Info("Secondary ad network: no interstitial cached for " +
                                       location);
            return;
        }
        _locations[location] = LoadState::Shown;
        AdShow show;
        show.kind = "Interstitial from the secondary ad network";
        show.personalisation = ConsentText(_consent);
        show.onClosed = [this, location](bool) {
            _locations[location] = LoadState::Idle;
            if (_autoCache) CacheInterstitial(location);
        };
        OpenOverlay(_context, std::move(show));
    }

    void CacheInterstitial(const std::string& location) override {
        LoadState state = StateOf(location);
        if (state == LoadState::Loading || state == LoadState::Ready) return;
        _locations[location] = LoadState::Loading;
        _context.After(_context.settings.loadDelaySeconds,
                       [this, location] { CacheAnswered(location); });
    }

    void SetPersonalDataConsent(bool yes) override {
        _consent = yes;
        _context.engine.log().Info(std::string("Secondary ad network: personal-data consent ") +
                                   (yes ? "yes" : "no"));
    }

  private:
    LoadState StateOf(const std::string& location) const {
        auto it = _locations.find(location);
        return it == _locations.end() ? LoadState::Idle : it->second;
    }

    void CacheAnswered(const std::string& location) {
        if (StateOf(location) != LoadState::Loading) return;
        if (_context.settings.failLoads) {
            _locations[location] = LoadState::Idle;
            _context.engine.log().Info("Secondary ad network: no interstitial for " + location +
                                       " (" + kNoFill + ")");
            return;
        }
        _locations[location] = LoadState::Ready;
    }

    Context& _context;
    std::map<std::string, LoadState> _locations;
    bool _autoCache = false;
    std::optional<bool> _consent;
};

// ---- video-ad service -----------------------------------------------------------------------

class DesktopVideoAdService : public VideoAdService {
  public:
    explicit DesktopVideoAdService(Context& context) : _context(context) {
        _placements[kDefaultPlacement] = LoadState::Idle;
        _placements["rewardedVideo"] = LoadState::Idle;
    }

    void Initialize(const std::string& gameId, bool testMode) override {
        if (_initialized) return;
        _initialized = true;
        _gameId = gameId;
        _context.engine.log().Info(std::string("Video-ad service started") +
                                   (testMode ? " in test mode" : "") +
                                   (gameId.empty() ? " without a game id" : ""));
        for (auto& entry : _placements) Load(entry.first);
    }

    bool IsReady() override { return IsReady(kDefaultPlacement); }
    bool IsReady(const std::string& placementId) override {
        auto it = _placements.find(placementId);
        return it != _placements.end() && it->second == LoadState::Ready;
    }

    void Show() override { Show(kDefaultPlacement, {}); }

    void Show(const std::string& placementId, ShowOptions options) override {
        auto callback = std::move(options.resultCallback);
        if (!IsReady(placementId)) {
            _context.engine.log().Warning("Video-ad service: placement " + placementId +
                                          " is not ready");
            if (callback) _context.After(0, [callback] { callback(ShowResult::Failed); });
            return;
        }
        _placements[placementId] = LoadState::Shown;
        bool skippable = placementId == kDefaultPlacement;
        AdShow show;
        show.kind = skippable ? "Video from the video-ad service"
                              : "Rewarded video from the video-ad service";
        auto consent = _metaData.find("gdpr.consent");
        show.personalisation = ConsentText(consent == _metaData.end()
                                               ? std::nullopt
                                               : std::optional<bool>(consent->second == "true"));
        show.videoSeconds = std::max(_context.settings.videoSeconds, 0.1f);
        if (skippable) show.skipAfterSeconds = _context.settings.skipAfterSeconds;
        show.onClosed = [this, placementId, callback](bool finished) {
            _placements[placementId] = LoadState::Idle;
            Load(placementId);  // the service fetches the next video by itself
            if (callback) callback(finished ? ShowResult::Finished : ShowResult::Skipped);
        };
        OpenOverlay(_context, std::move(show));
    }

    void SetMetaData(const std::string& category, const std::string& key,
                     const std::string& value) override {
        _metaData[category + "." + key] = value;
    }

  private:
    void Load(const std::string& placementId) {
        _placements[placementId] = LoadState::Loading;
        _context.After(_context.settings.loadDelaySeconds, [this, placementId] {
            if (_context.settings.failLoads || _gameId.empty()) {
                _placements[placementId] = LoadState::Idle;
                _context.engine.log().Info("Video-ad service: no video for placement " +
                                           placementId);
                return;
            }
            _placements[placementId] = LoadState::Ready;
        });
    }

    Context& _context;
    bool _initialized = false;
    std::string _gameId;
    std::map<std::string, LoadState> _placements;
    std::map<std::string, std::string> _metaData;
};

}  // namespace

// ---- shared context -------------------------------------------------------------------------

void DesktopAdServices::Context::After(float seconds, std::function<void()> fn) {
    EnsurePump();
    _tasks.push_back({seconds, engine.time().frameCount, std::move(fn)});
}

void DesktopAdServices::Context::Advance(float deltaTime) {
    int64_t frame = engine.time().frameCount;
    std::vector<std::function<void()>> due;
    for (auto& task : _tasks) {
        if (task.frame == frame) continue;  // asked for in this frame: from the next one on
        task.left -= deltaTime;
        if (task.left <= 0) {
            due.push_back(std::move(task.fn));
            task.fn = nullptr;
        }
    }
    _tasks.erase(std::remove_if(_tasks.begin(), _tasks.end(), [](const Task& t) { return !t.fn; }),
                 _tasks.end());
    for (auto& fn : due) fn();
}

void DesktopAdServices::Context::EnsurePump() {
    if (pump) return;
    pump = engine.CreateObject("AdServices");
    pump->dontDestroyOnLoad = true;
    pump->AddComponent<AdServicePump>()->context = weak_from_this();
}

// ---- services -------------------------------------------------------------------------------

DesktopAdServices::DesktopAdServices(Engine& engine, DesktopAdSettings settings)
    : _context(std::make_shared<Context>(engine, std::move(settings))),
      _primary(std::make_unique<DesktopPrimaryAdNetwork>(_context)),
      _secondary(std::make_unique<DesktopSecondaryAdNetwork>(*_context)),
      _video(std::make_unique<DesktopVideoAdService>(*_context)) {}

DesktopAdServices::~DesktopAdServices() {
    // The engine outlives us: take our objects out of it and our services off it.
    Engine& engine = _context->engine;
    if (_context->pump) engine.Destroy(_context->pump);
    for (GameObject* overlay : _context->overlays) engine.Destroy(overlay);
    Services& services = engine.services();
    if (services.primaryAds == _primary.get()) services.primaryAds = nullptr;
    if (services.secondaryAds == _secondary.get()) services.secondaryAds = nullptr;
    if (services.videoAds == _video.get()) services.videoAds = nullptr;
}

void DesktopAdServices::Install() {
    Services& services = _context->engine.services();
    services.primaryAds = _primary.get();
    services.secondaryAds = _secondary.get();
    services.videoAds = _video.get();
}

PrimaryAdNetwork& DesktopAdServices::primary() {
    return *_primary;
}
SecondaryAdNetwork& DesktopAdServices::secondary() {
    return *_secondary;
}
VideoAdService& DesktopAdServices::video() {
    return *_video;
}

}  // namespace mj
