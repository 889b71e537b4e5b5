#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/WebClient.h"

namespace mj {

class CurlWebClient;
class DesktopAdServices;
class DesktopAndroidBridge;
class DesktopShell;
class DesktopSocialService;
class Engine;
class SqlitePreferenceStore;

// Starts libcurl and its TLS library with the first request, not with the game: most of
// a session needs no web request in its first seconds, and start-up and memory gain.
class OnDemandWebClient : public WebClient {
  public:
    OnDemandWebClient();
    ~OnDemandWebClient() override;
    std::unique_ptr<WebRequest> Get(const std::string& url) override;
    // Called on the client's thread when a reply arrives.
    std::function<void()> onReply;
    // The catalogue's address: no request reaches a network nearer than its own.
    std::string home;

  private:
    std::unique_ptr<CurlWebClient> _client;
};

// The desktop game's services behind the engine: SQLite preferences in the data folder, web
// requests, the window's screensaver switch for the shell, and the local stand-ins of the
// Android bridge, the social service and the ad networks. Made once the engine and its
// settings are there; it must go before the engine does, since the ad stand-ins hold objects
// of its scenes.
class DesktopGameServices {
  public:
    DesktopGameServices(Engine& engine, DesktopShell& shell, const std::string& dataFolder);
    ~DesktopGameServices();
    DesktopGameServices(const DesktopGameServices&) = delete;
    DesktopGameServices& operator=(const DesktopGameServices&) = delete;

  private:
    std::unique_ptr<SqlitePreferenceStore> _prefs;
    OnDemandWebClient _web;
    std::unique_ptr<DesktopAndroidBridge> _android;
    std::unique_ptr<DesktopSocialService> _social;
    std::unique_ptr<DesktopAdServices> _ads;
};

}  // namespace mj
