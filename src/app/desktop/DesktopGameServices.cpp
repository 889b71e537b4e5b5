/*
 * Creates the desktop services and publishes them to the engine as raw pointers in
 * engine.services(), while DesktopGameServices keeps ownership. Preferences, web and the Android
 * bridge are in place before the social and ad services are built from the engine. No web client
 * exists until the first Get.
 */
#include "app/desktop/DesktopGameServices.h"

#include <SDL.h>

#include "platform/Engine.h"
#include "platform/desktop/CurlWebClient.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "platform/standins/DesktopAds.h"
#include "platform/standins/DesktopAndroidBridge.h"
#include "platform/standins/DesktopSocialService.h"

namespace mj {

// Defined here, where CurlWebClient is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
OnDemandWebClient::OnDemandWebClient() = default;
OnDemandWebClient::~OnDemandWebClient() = default;

std::unique_ptr<WebRequest> OnDemandWebClient::Get(const std::string& url) {
    // onReply and home are handed over only at the first call, so both must be set before it.
    if (!_client) _client = std::make_unique<CurlWebClient>(WebLimits{}, onReply, home);
    return _client->Get(url);
}

DesktopGameServices::DesktopGameServices(Engine& engine, DesktopShell& shell,
                                         const std::string& dataFolder) {
    shell.onKeepScreenOn = [](bool on) { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); };
    _prefs = SqlitePreferenceStore::Open(dataFolder, engine.log());
    _android = std::make_unique<DesktopAndroidBridge>(engine.log(), engine.settings());
    engine.services().prefs = _prefs.get();
    _web.onReply = engine.Waker();  // a reply ends the frame loop's sleep
    _web.home = engine.settings().GetString("webServiceUrl");
    engine.services().web = &_web;
    engine.services().android = _android.get();
    _social = std::make_unique<DesktopSocialService>(engine);
    engine.services().social = _social.get();
    _ads = std::make_unique<DesktopAdServices>(engine, DesktopAdSettings::From(engine.settings()));
    _ads->Install();
}

DesktopGameServices::~DesktopGameServices() = default;

}  // namespace mj
