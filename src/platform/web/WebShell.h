#pragma once

#include <string>

#include "platform/SystemShell.h"

namespace mj {

class Log;

// The operating system as the game in a browser page sees it. Addresses open in a new tab
// (http and https only, never the page's own); a page cannot close itself, so there is no
// exit; keeping the screen on asks the browser for a screen wake lock where it has one.
// The data folder is a folder of the page's in-memory file system.
class WebShell : public SystemShell {
  public:
    static constexpr const char* kDataFolder = "/data";

    WebShell(Log& log, std::string appIdentifier);

    void OpenURL(const std::string& url) override;
    void Quit() override;
    bool QuitRequested() const override { return false; }
    bool CanQuit() const override { return false; }
    std::string AppIdentifier() const override { return _appIdentifier; }
    std::string VersionName() const override;
    std::string DataFolder() const override { return kDataFolder; }
    void KeepScreenOn(bool on) override;

  private:
    Log& _log;
    std::string _appIdentifier;
};

}  // namespace mj
