/*
 * Answers the Android calls without Android: each method writes one line to the log, and those
 * that return something give plain success or the package list from the settings.
 */
#include "platform/standins/DesktopAndroidBridge.h"

#include "platform/Log.h"
#include "platform/Settings.h"

namespace mj {

bool DesktopAndroidBridge::HasCurrentActivity() {
    _log.Info("Android bridge (desktop stand-in): currentActivity read");
    return true;
}

// Nothing is loaded; pluginClass only appears in the log line.
bool DesktopAndroidBridge::StartSoundPool(const std::string& pluginClass) {
    _log.Info("Android bridge (desktop stand-in): new " + pluginClass +
              "().initSound(currentActivity)");
    return true;
}

// The setting is read anew on each call, so a changed list shows at the next query.
std::vector<std::string> DesktopAndroidBridge::InstalledPackages() {
    std::vector<std::string> packages = _settings.GetStringList("desktopInstalledPackages");
    _log.Info("Android bridge (desktop stand-in): getInstalledPackages gives " +
              std::to_string(packages.size()) + " package(s)");
    return packages;
}

void DesktopAndroidBridge::StartSendIntent(const SendIntent& intent) {
    // The share text has a line break of its own: escaped, it stays one line of the log.
    _log.Info("Android bridge (desktop stand-in): ACTION_SEND type " + intent.type + ", stream " +
              _log.Outside(intent.streamUri) + ", text \"" + _log.Outside(intent.text) + "\"");
}

}  // namespace mj
