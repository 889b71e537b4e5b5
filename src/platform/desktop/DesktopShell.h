#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/SystemShell.h"

namespace mj {

class Log;

// The operating system as the desktop game sees it. Web addresses open in the user's
// browser through xdg-open, started directly with the address as its one argument (no
// shell ever reads it); anything that is not an http or https address is refused.
class DesktopShell : public SystemShell {
  public:
    DesktopShell(Log& log, std::string appIdentifier, std::string dataFolder);
    ~DesktopShell() override;
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    void OpenURL(const std::string& url) override;
    void Quit() override { _quit = true; }
    bool QuitRequested() const override { return _quit; }
    std::string AppIdentifier() const override { return _appIdentifier; }
    std::string VersionName() const override;
    std::string DataFolder() const override { return _dataFolder; }
    void KeepScreenOn(bool on) override;

    // What keeping the screen on does in this backend (the window's screensaver switch).
    std::function<void(bool)> onKeepScreenOn;
    // The program that opens addresses (tests point it at a recorder).
    std::string opener = "xdg-open";

    static bool IsWebAddress(const std::string& url);

  private:
    void ReapFinished(bool wait);
    Log& _log;
    std::string _appIdentifier;
    std::string _dataFolder;
    bool _quit = false;
    std::vector<pid_t> _children;
};

}  // namespace mj
