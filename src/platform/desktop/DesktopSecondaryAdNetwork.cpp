// The secondary ad network's stand-in: interstitials cached per location, with the
// personal-data consent it was given.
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

// Keeps one load state per location, so locations load and show independently. The game gets no
// events from it: it asks HasInterstitial() and reads the outcome of a load there.
class DesktopSecondaryAdNetwork : public SecondaryAdNetwork {
  public:
    explicit DesktopSecondaryAdNetwork(Context& context) : _context(context) {}

    void SetAutoCacheAds(bool on) override { _autoCache = on; }

    bool HasInterstitial(const std::string& location) override {
        return StateOf(location) == LoadState::Ready;
    }

    void ShowInterstitial(const std::string& location) override {
        // A miss is only logged; it does not start a load, so the location has to be cached first.
        if (!HasInterstitial(location)) {
            _context.engine.log().Info("Secondary ad network: no interstitial cached for " +
                                       location);
            return;
        }
        _locations[location] = LoadState::Shown;
        AdShow show;
        show.kind = "Interstitial from the secondary ad network";
        // The consent is turned into text now, so a later change shows up only in the next panel.
        show.personalisation = ConsentText(_consent);
        // The location is captured by value because the caller's string may be gone by the time
        // the panel closes. _autoCache is read at closing, so switching it while the ad is up
        // still counts.
        show.onClosed = [this, location](bool) {
            _locations[location] = LoadState::Idle;
            if (_autoCache) CacheInterstitial(location);
        };
        OpenAdPanel(_context, std::move(show));
    }

    void CacheInterstitial(const std::string& location) override {
        LoadState state = StateOf(location);
        // One load at a time for a location, and a cached ad is kept until shown.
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
    // Uses find() rather than [], so that asking about an unknown location reports Idle without
    // adding an entry.
    LoadState StateOf(const std::string& location) const {
        auto it = _locations.find(location);
        return it == _locations.end() ? LoadState::Idle : it->second;
    }

    void CacheAnswered(const std::string& location) {
        // An answer counts only while its location is still waiting for one.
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
    // Empty until the game has given an answer, which keeps "not asked" apart from "no".
    std::optional<bool> _consent;
};

}  // namespace

std::unique_ptr<SecondaryAdNetwork> MakeDesktopSecondaryAdNetwork(Context& context) {
    return std::make_unique<DesktopSecondaryAdNetwork>(context);
}

}  // namespace mj
