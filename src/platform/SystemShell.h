#pragma once

#include <string>

namespace mj {

// What the game asks of the operating system.
class SystemShell {
  public:
    virtual ~SystemShell() = default;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;
    // False where the game cannot end itself (a browser page): no exit control is shown.
    virtual bool CanQuit() const { return true; }
    virtual std::string AppIdentifier() const = 0;
    virtual std::string VersionName() const = 0;
    virtual std::string DataFolder() const = 0;
    virtual void KeepScreenOn(bool on) = 0;
    // True inside the engine's editor; a shipped game never is.
    virtual bool IsEditor() const { return false; }
};

}  // namespace mj
