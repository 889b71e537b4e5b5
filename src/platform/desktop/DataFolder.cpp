/*
 * Resolves the game's data folder from environment variables, the first usable one winning, then
 * makes sure it exists before handing back its path.
 */
#include "platform/desktop/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace mj {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path ChooseDataFolder(const std::string& appName) {
    std::string overridden = Environment("MAHJONG_DATA_DIR");
    // The override is used as it stands, without appName added.
    if (!overridden.empty()) return overridden;
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    std::filesystem::path xdgDataHome = Environment("XDG_DATA_HOME");
    // An unset variable gives an empty path, which is not absolute, so it falls through to HOME
    // too.
    if (xdgDataHome.is_absolute()) return xdgDataHome / appName;
    std::string home = Environment("HOME");
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / appName;
    return std::filesystem::path(".") / appName;
}

}  // namespace

std::string UserDataFolder(const std::string& appName) {
    std::filesystem::path folder = ChooseDataFolder(appName);
    std::error_code ignored;
    // The error_code overload reports failure without throwing.
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

}  // namespace mj
