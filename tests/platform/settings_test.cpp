// The settings files: merged key by key, and a file that is broken, unreadable, too large or
// nested too deep is ignored with one line, never a crash.
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
    ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0644), 0);  // no writer: reading would wait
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
        {"a FIFO", (dir / "fifo.json").string(), "Settings file is not a regular file, ignored"},
        {"not JSON", Write("bad.json", "{\"x\": "), "is not a JSON object"},
        {"not an object", Write("list.json", "[1]"), "is not a JSON object"},
        {"nested 150 000 deep", Write("deep.json", "{\"x\": " + deep + "}"),
         "nests deeper than 64 levels"},
        {"too large", Write("large.json", "{\"x\": \"" + std::string(2 << 20, 'x') + "\"}"),
         "is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    EXPECT_FALSE(s.MergeFile((dir / "none.json").string(), log, false));
    EXPECT_TRUE(captured.Lines().empty());
    // 64 levels are fine.
    EXPECT_TRUE(s.MergeFile(
        Write("ok.json", "{\"x\": " + std::string(63, '[') + std::string(63, ']') + "}"), log,
        true));
}

// A player's file read over the shipped one: each key that cannot be taken is logged by its
// name, in the file's order, and keeps the shipped value; every other key of the file is taken.
TEST_F(SettingsTest, AKeyOfTheWrongKindOrOutOfRangeIsLoggedByNameAndKeepsItsDefault) {
    Settings s;
    ASSERT_TRUE(s.MergeFile(Write("shipped.json", R"({"delay": 3.0, "link": "https://a.example",
        "fails": false, "pages": ["p"], "count": 2, "deep": [1]})"),
                            log, true));
    LogCapture captured(log);
    ASSERT_TRUE(s.MergeFile(Write("player.json", R"({"delay": "soon", "link": 5, "fails": "yes",
        "pages": {"a": 1}, "count": 1e400, "deep": [[-1E+999]], "new\u0041": 1,
        "text": "kept 1e400", "edge": 2e308, "max": 1.7e308})"),
                            log, false));
    const std::vector<std::string> expected = {
        "Settings key \"count\" holds a number out of range, the default is kept: ",
        "Settings key \"deep\" holds a number out of range, the default is kept: ",
        "Settings key \"edge\" holds a number out of range, the default is kept: ",
        "Settings key \"delay\" is a string, not a number, the default is kept: ",
        "Settings key \"link\" is a number, not a string, the default is kept: ",
        "Settings key \"fails\" is a string, not true or false, the default is kept: ",
        "Settings key \"pages\" is an object, not a list, the default is kept: ",
    };
    ASSERT_EQ(captured.Lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(captured.Lines()[i].text, expected[i] + (dir / "player.json").string());
    }
    EXPECT_EQ(s.GetNumber("delay", 0), 3.0);
    EXPECT_EQ(s.GetString("link"), "https://a.example");
    EXPECT_FALSE(s.GetBool("fails", true));
    EXPECT_EQ(s.GetStringList("pages"), std::vector<std::string>{"p"});
    EXPECT_EQ(s.GetNumber("count", 0), 2);
    EXPECT_EQ(s.GetNumber("newA", 0), 1);
    EXPECT_EQ(s.GetString("text"), "kept 1e400");
    EXPECT_FALSE(s.Has("edge"));
    EXPECT_EQ(s.GetNumber("max", 0), 1.7e308);

    // A key no shipped file holds, read as another kind than it has, is said once.
    captured.Clear();
    EXPECT_EQ(s.GetString("newA", "fallback"), "fallback");
    EXPECT_EQ(s.GetString("newA", "fallback"), "fallback");
    ASSERT_EQ(captured.Lines().size(), 1u);
    EXPECT_EQ(captured.Lines()[0].text,
              "Settings key \"newA\" is a number, not a string, the default is used");
}

// Local paths are cut like any outside text: a 100 KB path makes no 100 KB line.
TEST_F(SettingsTest, ALongPathIsCutInTheLine) {
    Settings s;
    LogCapture captured(log);
    EXPECT_FALSE(s.MergeFile("/" + std::string(100000, 'p') + "/settings.json", log, true));
    ASSERT_EQ(captured.Lines().size(), 1u);
    EXPECT_LT(captured.Lines()[0].text.size(), kLogTextLimit + 100);
    EXPECT_NE(captured.Lines()[0].text.find("... (100015 bytes)"), std::string::npos);
}

}  // namespace
}  // namespace mj
