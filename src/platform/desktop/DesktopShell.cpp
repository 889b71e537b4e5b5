#include "platform/desktop/DesktopShell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/Log.h"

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
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    size_t prefix = lower.rfind("https://", 0) == 0 ? 8 : 7;
    if (!scheme || url.size() <= prefix) return false;
    // Control characters and spaces have no place in an address.
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x21 || u == 0x7f;
    });
}

void DesktopShell::OpenURL(const std::string& url) {
    ReapFinished(false);
    if (!IsWebAddress(url)) {
        _log.Error("Not opened (only http and https addresses are): \"" + url + "\"");
        return;
    }
    std::vector<char> program(opener.begin(), opener.end());
    program.push_back('\0');
    std::vector<char> address(url.begin(), url.end());
    address.push_back('\0');
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ);
    if (failed != 0) {
        _log.Error("Cannot start " + opener + " to open " + url + ": " + std::strerror(failed));
        return;
    }
    _log.Info("Opening " + url);
    _children.push_back(pid);
}

void DesktopShell::ReapFinished(bool wait) {
    _children.erase(std::remove_if(_children.begin(), _children.end(),
                                   [wait](pid_t pid) {
                                       int status = 0;
                                       return waitpid(pid, &status, wait ? 0 : WNOHANG) != 0;
                                   }),
                    _children.end());
}

void DesktopShell::KeepScreenOn(bool on) {
    if (onKeepScreenOn) onKeepScreenOn(on);
}

}  // namespace mj
