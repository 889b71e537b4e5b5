/*
 * Checks which folder UserDataFolder picks from three environment variables, and that the folder
 * exists afterwards. Each case sets or clears the variables through ScopedEnvironment, points them
 * into a ScratchFolder and compares the result with the expected path. The environment belongs to
 * the whole process, so these tests can't share it with threads that read or change it meanwhile.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "PreferenceTestSupport.h"
#include "platform/desktop/DataFolder.h"

namespace mj {
namespace {

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // or unsetenv has run.
        if (const char* old = getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object, as a literal does.
    const char* name_;
    std::optional<std::string> old_;
};

struct FolderCase {
    const char* name;
    std::optional<std::string> dataDir;  // relative to the scratch folder
    std::optional<std::string> xdgDataHome;
    std::string home;
    std::string expected;
};

class UserDataFolderChoice : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserDataFolderChoice, PicksTheFolderAndCreatesIt) {
    test::ScratchFolder scratch;
    const FolderCase& c = GetParam();
    auto inScratch = [&](const std::optional<std::string>& relative) -> std::optional<std::string> {
        if (!relative) return std::nullopt;
        // "/xdg" becomes a folder inside the scratch folder, while "relative/xdg" and "" are
        // passed on as they are. No value at all clears the variable.
        return relative->empty() || relative->front() != '/' ? *relative
                                                             : scratch.Path() + *relative;
    };
    // Declared after the scratch folder, so the old environment is back before the folder is
    // removed.
    ScopedEnvironment dataDir("MAHJONG_DATA_DIR", inScratch(c.dataDir));
    ScopedEnvironment xdg("XDG_DATA_HOME", inScratch(c.xdgDataHome));
    ScopedEnvironment home("HOME", scratch.Path() + c.home);

    std::string folder = UserDataFolder("mahjong");
    EXPECT_EQ(folder, scratch.Path() + c.expected);
    // Nothing was made beforehand, so parents such as .local/share have to be created too.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Paths starting with '/' are taken inside the scratch folder.
const FolderCase kFolderCases[] = {
    {"OverrideWins", "/ci/data", "/xdg", "/home", "/ci/data"},
    {"XdgDataHome", std::nullopt, "/xdg", "/home", "/xdg/mahjong"},
    {"HomeWhenNoXdg", std::nullopt, std::nullopt, "/home", "/home/.local/share/mahjong"},
    {"EmptyXdgIsIgnored", "", "", "/home", "/home/.local/share/mahjong"},
    {"RelativeXdgIsIgnored", std::nullopt, "relative/xdg", "/home", "/home/.local/share/mahjong"},
};

INSTANTIATE_TEST_SUITE_P(DataFolder, UserDataFolderChoice, ::testing::ValuesIn(kFolderCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mj
