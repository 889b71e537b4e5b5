#pragma once

namespace mj {

class AudioDevice;
class ResourceLoader;
class SystemShell;
class PreferenceStore;
class WebClient;
class PrimaryAdNetwork;
class SecondaryAdNetwork;
class VideoAdService;
class SocialService;
class AndroidBridge;
class ScreenCapture;

// The services a backend hands to the engine at start. Game code sees only the interfaces;
// a service the backend does not have is null, and its callers go quietly without it.
struct Services {
    ResourceLoader* resources = nullptr;
    AudioDevice* audio = nullptr;
    SystemShell* shell = nullptr;
    PreferenceStore* prefs = nullptr;
    WebClient* web = nullptr;
    PrimaryAdNetwork* primaryAds = nullptr;
    SecondaryAdNetwork* secondaryAds = nullptr;
    VideoAdService* videoAds = nullptr;
    SocialService* social = nullptr;
    AndroidBridge* android = nullptr;
    ScreenCapture* capture = nullptr;
};

}  // namespace mj
