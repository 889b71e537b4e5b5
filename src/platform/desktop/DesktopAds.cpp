/*
 * Builds the three desktop ad services around one shared Context and connects them to the engine.
 * Install() publishes plain pointers in the engine's Services, while ownership stays here, so the
 * destructor has to withdraw them before the members go away.
 */
#include "platform/desktop/DesktopAds.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/desktop/DesktopAdContext.h"

namespace mj {

DesktopAdSettings DesktopAdSettings::From(const Settings& settings) {
    DesktopAdSettings s;
    // Each member's initial value is passed as the fallback. Negative times are raised to 0, so a
    // delay of -2 becomes 0.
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

// The context must exist before the factories run. The primary network shares its ownership,
// because the interstitials it hands out keep weak pointers to it; the other two only borrow a
// reference.
DesktopAdServices::DesktopAdServices(Engine& engine, DesktopAdSettings settings)
    : _context(std::make_shared<Context>(engine, std::move(settings))),
      _primary(MakeDesktopPrimaryAdNetwork(_context)),
      _secondary(MakeDesktopSecondaryAdNetwork(*_context)),
      _video(MakeDesktopVideoAdService(*_context)) {}

DesktopAdServices::~DesktopAdServices() {
    // The engine outlives us: take our objects out of it and our services off it.
    Engine& engine = _context->engine;
    if (_context->pump) engine.Destroy(_context->pump);
    for (GameObject* overlay : _context->overlays) engine.Destroy(overlay);
    Services& services = engine.services();
    // A slot is cleared only while it still holds our service, so one installed later by somebody
    // else stays.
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
