// The settings files: merged key by key, and a file that is broken, unreadable, too large or
// nested too deep is ignored with one line, never a crash.
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"

namespace mj {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() {
        log.SetEchoToStderr(false);
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests in one process share the path, which the destructor removes after each.
        dir = fs::temp_directory_path() / ("mj-settings-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    ~SettingsTest() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed by the end of this statement, before
        // its path is handed on for reading.
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        return (dir / name).string();
    }
    Log log;
    fs::path dir;
};

TEST_F(SettingsTest, ALaterFileOverridesKeyByKey) {
    Settings s;
    ASSERT_TRUE(s.MergeFile(Write("a.json", R"({"x": "1", "y": 2})"), log, true));
    // y goes from 2 to 3, and x stays because this file does not mention it. The number in z is
    // left out when the list is read as strings.
    ASSERT_TRUE(s.MergeFile(Write("b.json", R"({"y": 3, "z": [1, "a"]})"), log, false));
    EXPECT_EQ(s.GetString("x"), "1");
    EXPECT_EQ(s.GetNumber("y", 0), 3);
    EXPECT_EQ(s.GetStringList("z"), std::vector<std::string>{"a"});
}

TEST_F(SettingsTest, AFileThatCannotBeUsedIsIgnoredWithOneLineThatSaysWhy) {
    fs::create_directories(dir / "folder.json");
    // 150000 arrays inside one object are far past the limit of 64. The object itself counts as a
    // level, which is why the accepted file at the end has 63 arrays and not 64.
    const std::string deep = std::string(150000, '[') + std::string(150000, ']');
    struct Case {
        const char* name;
        std::string path;
        std::string line;  // a part of the one line logged
    };
    const Case cases[] = {
        {"missing", (dir / "none.json").string(), "Settings file not found: "},
        {"a folder", (dir / "folder.json").string(),
         "Settings file cannot be read (Is a directory)"},
        {"not JSON", Write("bad.json", "{\"x\": "), "is not a JSON object"},
        {"not an object", Write("list.json", "[1]"), "is not a JSON object"},
        {"nested 150 000 deep", Write("deep.json", "{\"x\": " + deep + "}"),
         "nests deeper than 64 levels"},
        {"too large", Write("large.json", "{\"x\": \"" + std::string(2 << 20, 'x') + "\"}"),
         "is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value under the key that several of the files use, so a refused file that
        // still changed the settings would show.
        Settings s(nlohmann::json{{"x", "kept"}});
        LogCapture captured(log);
        EXPECT_FALSE(s.MergeFile(c.path, log, true));
        ASSERT_EQ(captured.Lines().size(), 1u);
        EXPECT_NE(captured.Lines()[0].text.find(c.line), std::string::npos)
            << captured.Lines()[0].text;
        EXPECT_NE(captured.Lines()[0].text.find(c.path), std::string::npos);
        EXPECT_EQ(s.GetString("x"), "kept");
    }
    // A per-user file that is simply absent is no error.
    LogCapture captured(log);
    Settings s;
    // False as the last argument keeps a missing file out of the log; the result is still false,
    // so the caller can tell that nothing was merged.
    EXPECT_FALSE(s.MergeFile((dir / "none.json").string(), log, false));
    EXPECT_TRUE(captured.Lines().empty());
    // 64 levels are fine.
    EXPECT_TRUE(s.MergeFile(
        Write("ok.json", "{\"x\": " + std::string(63, '[') + std::string(63, ']') + "}"), log,
        true));
}

}  // namespace
}  // namespace mj
