// The primary ad network's stand-in: interstitials, each loaded and shown on its own, and the
// one rewarded video.
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "platform/Engine.h"
#include "platform/desktop/DesktopAdContext.h"
#include "platform/desktop/DesktopAdPanel.h"

namespace mj {

namespace {

using Context = DesktopAdServices::Context;

// One interstitial, good for one showing: Idle, Loading, Ready, Shown. Only a failed load leads
// back to Idle, so after a showing LoadAd() does nothing and the game has to create another
// object.
class DesktopInterstitial : public PrimaryInterstitial,
                            public std::enable_shared_from_this<DesktopInterstitial> {
  public:
    DesktopInterstitial(std::weak_ptr<Context> context, std::string unitId)
        : _context(std::move(context)), _unitId(std::move(unitId)) {}

    void LoadAd(const AdRequest&) override {
        auto context = _context.lock();
        if (!context || _destroyed || _state != LoadState::Idle) return;
        _state = LoadState::Loading;
        // The pending load holds only a weak pointer, so an interstitial the game has dropped is
        // not kept alive by it and its answer is discarded.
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
        // Set before the panel opens, so a second Show() is turned down as not loaded.
        _state = LoadState::Shown;
        // The ad on screen keeps its object, and its events, until it is closed.
        auto self = shared_from_this();
        // Handed to After() with no delay instead of being invoked directly from Show().
        context->After(0, [self] { self->OnAdOpening.Invoke(); });
        AdShow show;
        show.kind = "Interstitial from the primary ad network";
        show.onClosed = [self](bool) { self->OnAdClosed.Invoke(); };
        show.onLeftApplication = [self] { self->OnAdLeavingApplication.Invoke(); };
        OpenAdPanel(*context, std::move(show));
    }

    // Only sets a flag: a pending load then stays silent and IsLoaded() turns false. A panel
    // already open still raises its events, since its callbacks do not look at the flag.
    void Destroy() override { _destroyed = true; }

  private:
    void LoadAnswered() {
        if (_destroyed) return;  // an abandoned load answers nobody
        auto context = _context.lock();
        if (!context) return;
        // An empty unit id fails even when loads are set to succeed, and its message takes
        // precedence over kNoFill. The state is Idle before the event, so a handler can call
        // LoadAd() on the same object again.
        if (context->settings.failLoads || _unitId.empty()) {
            _state = LoadState::Idle;
            OnAdFailedToLoad.Invoke(_unitId.empty() ? "Invalid ad unit id" : kNoFill);
            return;
        }
        _state = LoadState::Ready;
        OnAdLoaded.Invoke();
    }

    // Weak, because the game may hold an interstitial longer than the ad services live; LoadAd()
    // and Show() then do nothing.
    std::weak_ptr<Context> _context;
    std::string _unitId;
    LoadState _state = LoadState::Idle;
    bool _destroyed = false;
};

// The single rewarded video, reused for every showing, unlike an interstitial. Its callbacks
// capture a plain this, so none of them may run once the network that holds it is gone.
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
        // AdShow reads 0 seconds as a still ad, so a setting of 0 becomes 0.1 and the panel still
        // treats this as a video. skipAfterSeconds keeps its -1, which makes it not skippable.
        show.videoSeconds = std::max(_context.settings.videoSeconds, 0.1f);
        // The reward hangs on the video playing to its end, not on the panel closing. Type and
        // amount are read from the settings at that moment.
        show.onCompleted = [this] {
            OnAdRewarded.Invoke(_context.settings.rewardType, _context.settings.rewardAmount);
        };
        show.onClosed = [this](bool) {
            _state = LoadState::Idle;  // loaded again only when asked
            OnAdClosed.Invoke();
        };
        show.onLeftApplication = [this] { OnAdLeavingApplication.Invoke(); };
        OpenAdPanel(_context, std::move(show));
    }

  private:
    void LoadAnswered(const std::string& unitId) {
        if (_context.settings.failLoads || unitId.empty()) {
            _state = LoadState::Idle;
            OnAdFailedToLoad.Invoke(unitId.empty() ? "Invalid ad unit id" : kNoFill);
            return;
        }
        // Ready comes before the event, so a handler of OnAdLoaded can call Show() directly.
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
        // Must be made as a shared_ptr: LoadAd() and Show() obtain pointers to the object from
        // itself.
        return std::make_shared<DesktopInterstitial>(_context, unitId);
    }
    RewardBasedVideoAd& RewardBasedVideo() override { return _rewarded; }

  private:
    // Has to stay declared above _rewarded, which is initialised from *_context; members are built
    // in declaration order.
    std::shared_ptr<Context> _context;
    DesktopRewardedVideo _rewarded;
};

}  // namespace

std::unique_ptr<PrimaryAdNetwork> MakeDesktopPrimaryAdNetwork(std::shared_ptr<Context> context) {
    return std::make_unique<DesktopPrimaryAdNetwork>(std::move(context));
}

}  // namespace mj
