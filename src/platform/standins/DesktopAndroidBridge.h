#pragma once

#include <string>
#include <vector>

#include "platform/AndroidBridge.h"

namespace mj {

class Log;
class Settings;

// The desktop has no Android side: this stand-in writes each call to the log and answers
// the installed-package query from the setting "desktopInstalledPackages" (a list of
// package names), so the code paths that depend on it can be tried out on the desktop.
class DesktopAndroidBridge : public AndroidBridge {
  public:
    DesktopAndroidBridge(Log& log, const Settings& settings) : _log(log), _settings(settings) {}

    bool HasCurrentActivity() override;
    bool StartSoundPool(const std::string& pluginClass) override;
    std::vector<std::string> InstalledPackages() override;
    void StartSendIntent(const SendIntent& intent) override;

  private:
    Log& _log;
    const Settings& _settings;
};

}  // namespace mj
