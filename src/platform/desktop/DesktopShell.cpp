/*
 * Starts a separate program for each web address and remembers its process id until the finished
 * child has been collected. OpenURL() collects those that have ended before it starts another, and
 * the destructor waits for the rest, so no zombies pile up.
 */
#include "platform/desktop/DesktopShell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "platform/WebAddress.h"

extern char** environ;

namespace mj {

DesktopShell::DesktopShell(Log& log, std::string appIdentifier, std::string dataFolder)
    : _log(log), _appIdentifier(std::move(appIdentifier)), _dataFolder(std::move(dataFolder)) {}

DesktopShell::~DesktopShell() {
    ReapFinished(true);
}

std::string DesktopShell::VersionName() const {
    return MAHJONG_VERSION;
}

bool DesktopShell::IsWebAddress(const std::string& url) {
    // The mj:: prefix picks the free function; without it the method would call itself.
    return mj::IsWebAddress(url);
}

void DesktopShell::OpenURL(const std::string& url) {
    ReapFinished(false);
    if (!IsWebAddress(url)) {
        _log.Error("Not opened (only http and https addresses are): \"" + _log.Outside(url) + "\"");
        return;
    }
    // argv takes writable, null-terminated char arrays, hence the copies.
    std::vector<char> program(opener.begin(), opener.end());
    program.push_back('\0');
    std::vector<char> address(url.begin(), url.end());
    address.push_back('\0');
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (failed != 0) {
        _log.Error("Cannot start " + opener + " to open " + _log.Outside(url) + ": " +
                   std::strerror(failed));
        return;
    }
    _log.Info("Opening " + _log.Outside(url));
    _children.push_back(pid);
}

void DesktopShell::ReapFinished(bool wait) {
    _children.erase(std::remove_if(_children.begin(), _children.end(),
                                   [wait](pid_t pid) {
                                       int status = 0;
                                       // With WNOHANG, 0 means still running, and only then is the
                                       // id kept. An error (-1) drops it as well. When wait is
                                       // true the call blocks until the child exits.
                                       return waitpid(pid, &status, wait ? 0 : WNOHANG) != 0;
                                   }),
                    _children.end());
}

void DesktopShell::KeepScreenOn(bool on) {
    if (onKeepScreenOn) onKeepScreenOn(on);
}

}  // namespace mj
