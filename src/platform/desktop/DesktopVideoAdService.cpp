// The video-ad service's stand-in: a skippable video and a rewarded one, each fetched again
// by the service once it has been shown.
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

// Runs a fixed set of placements, each going from Loading to Ready to Shown and, on closing, to
// Loading again. Nothing loads before Initialize(), and the game learns how a showing ended
// through its result callback.
class DesktopVideoAdService : public VideoAdService {
  public:
    explicit DesktopVideoAdService(Context& context) : _context(context) {
        // These entries are the whole set: an id not listed here is never ready, so Show() fails
        // for it.
        _placements[kDefaultPlacement] = LoadState::Idle;
        _placements["rewardedVideo"] = LoadState::Idle;
    }

    void Initialize(const std::string& gameId, bool testMode) override {
        // Later calls are ignored, so the first game id stays in force and no second round of
        // loads starts.
        if (_initialized) return;
        _initialized = true;
        _gameId = gameId;
        _context.engine.log().Info(std::string("Video-ad service started") +
                                   (testMode ? " in test mode" : "") +
                                   (gameId.empty() ? " without a game id" : ""));
        // Load() assigns to keys that already exist, so the map does not grow while it is being
        // walked.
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
            // A refused showing still answers its callback, with Failed, so a caller waiting for a
            // result gets one. It goes through After() instead of being called from here.
            if (callback) _context.After(0, [callback] { callback(ShowResult::Failed); });
            return;
        }
        _placements[placementId] = LoadState::Shown;
        bool skippable = placementId == kDefaultPlacement;
        AdShow show;
        show.kind = skippable ? "Video from the video-ad service"
                              : "Rewarded video from the video-ad service";
        auto consent = _metaData.find("gdpr.consent");
        // No metadata means no answer; otherwise only the exact text "true" is a yes.
        // SetMetaData("gdpr", "consent", "false") is stored as "gdpr.consent" and gives a no.
        show.personalisation = ConsentText(consent == _metaData.end()
                                               ? std::nullopt
                                               : std::optional<bool>(consent->second == "true"));
        show.videoSeconds = std::max(_context.settings.videoSeconds, 0.1f);
        // Other placements keep the -1 of AdShow, which means not skippable.
        if (skippable) show.skipAfterSeconds = _context.settings.skipAfterSeconds;
        // The next load is requested before the result is reported, so the callback finds the
        // placement already past its Shown state.
        show.onClosed = [this, placementId, callback](bool finished) {
            _placements[placementId] = LoadState::Idle;
            Load(placementId);  // the service fetches the next video by itself
            if (callback) callback(finished ? ShowResult::Finished : ShowResult::Skipped);
        };
        OpenAdPanel(_context, std::move(show));
    }

    void SetMetaData(const std::string& category, const std::string& key,
                     const std::string& value) override {
        _metaData[category + "." + key] = value;
    }

  private:
    void Load(const std::string& placementId) {
        _placements[placementId] = LoadState::Loading;
        _context.After(_context.settings.loadDelaySeconds, [this, placementId] {
            // Checked when the answer is due, not when the load was requested. Without a game id
            // no load succeeds, and a failure leaves the placement Idle with just a log line.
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

std::unique_ptr<VideoAdService> MakeDesktopVideoAdService(Context& context) {
    return std::make_unique<DesktopVideoAdService>(context);
}

}  // namespace mj
