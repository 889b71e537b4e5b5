// The command line of the game in a window, run as the real binary: a bad option, a value
// out of range or a path that cannot be used ends the start with a message naming it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Starts the real game binary through the shell and judges it by its exit code, what it wrote to
// stderr and the files it left. RunGame turns one launch into an Outcome. The first test goes
// through a table of refused options, each of which must end with code 2 and a short message; the
// second gives valid options, lets the game run three frames and expects code 0. Scratch names
// carry the process id, so that test processes running side by side do not share files.
struct Outcome {
    int code = -1;
    std::string errors;
};

// Runs the game with the arguments on the window-less dummy video driver.
Outcome RunGame(const std::string& args) {
    const std::string errors =
        ::testing::TempDir() + "options_" + std::to_string(getpid()) + ".txt";
    // The arguments go into a shell command as they are, so a case containing "&" has to bring its
    // own single quotes, or the shell would cut the command there.
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MAHJONG_DATA_DIR=" + ::testing::TempDir() +
        " " + MAHJONG_GAME + " " + args + " 2>" + errors + " >/dev/null";
    // Returns only when the game has ended, so the error file is complete when it is read.
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    fs::remove(errors);
    // Anything but a normal exit becomes -1, which neither test accepts, so it cannot pass for a
    // refusal (2) or a good run (0).
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(GameOptions, EachBadOptionIsRefusedWithWhatItTakes) {
    const std::string missing = "/nonexistent-folder/file.json";
    // What may sit where the game is to write its file, and must stay as it is.
    const fs::path scratch = ::testing::TempDir() + "options_paths_" + std::to_string(getpid());
    fs::create_directories(scratch);
    const std::string fifo = (scratch / "fifo").string();
    const std::string link = (scratch / "link").string();
    // Opening a FIFO for writing waits for a reader, and there is none here: the game has to look
    // at the kind of file before opening it, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream((scratch / "victim").string()) << "victim";
    // The target is relative, so the link leads to the victim file beside it in the scratch
    // folder.
    ASSERT_EQ(symlink("victim", link.c_str()), 0);
    struct Case {
        std::string args;
        std::string message;
    };
    // Each message is searched for as a part of the output, so some stop before wording that comes
    // from the system or a limit. The long values check the cut: 100000 digits come back as the
    // first 2048 and the byte count. That value cannot grow much, as Linux takes at most 128 KiB
    // in one argument and the shell gets the whole command as one.
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--seed", "--seed needs a value"},
        {"--window 0x0", "--window 0x0 is out of range: from 320x180 to 7680x4320"},
        {"--window 16384x16384", "--window 16384x16384 is out of range: from 320x180 to 7680x4320"},
        {"--window 1280x720junk",
         "--window takes WIDTHxHEIGHT in whole points (from 320x180 to 7680x4320), not "
         "'1280x720junk'"},
        // The dummy driver's display is 1024x768.
        {"--window 1280x720",
         "--window 1280x720 is larger than the display (1024x768): allowed "
         "from 320x180 to 1024x768"},
        {"--seed 99999999999999999999", "--seed takes a whole number from"},
        {"--frames 0x10", "--frames takes a whole number from 1 to"},
        {"--exit-after 1e3", "--exit-after takes seconds above 0 and at most 86400"},
        {"--deal 9-N-1",
         "--deal takes LAYOUT-N-SEED or LAYOUT-H-SEED (such as 2-N-83611) with a "
         "layout from 0 to 5 and a seed from 0 to 999999, not '9-N-1'"},
        {"--deal '2-N-83611&moves=2.001'",
         "--deal: the position of deal 2-N-83611 does not read (moves of an unknown version)"},
        {"--state-file " + missing, "--state-file " + missing + " cannot be written (No such"},
        {"--timing-file " + ::testing::TempDir(),
         "--timing-file " + ::testing::TempDir() + " is a folder, not a file"},
        {"--assets " + missing, "--assets " + missing + " is not a folder that can be read"},
        {"--state-file " + fifo, "--state-file " + fifo + " is a FIFO, not a file"},
        {"--timing-file " + link, "--timing-file " + link + " is a symbolic link, not a file"},
        {"--deal " + std::string(100000, '9'),
         "--deal takes LAYOUT-N-SEED or LAYOUT-H-SEED (such as 2-N-83611) with a layout from 0 to "
         "5 "
         "and a seed from 0 to 999999, not '" +
             std::string(2048, '9') + "... (100000 bytes)'"},
        {"--state-file " + std::string(3000, 'x'),
         "--state-file " + std::string(2048, 'x') + "... (3000 bytes) cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome outcome = RunGame(c.args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.errors.find("mahjong: " + c.message), std::string::npos)
            << outcome.errors;
        EXPECT_EQ(outcome.errors.find("Usage:"), std::string::npos);  // one line, not the help
        // The longest message expected, the cut --deal value with its explanation, is about 2200
        // bytes, so the limit leaves some room but would catch a value printed whole.
        EXPECT_LT(outcome.errors.size(), 2500u);  // what came from outside is cut
    }
    // Still the same kinds of file, so neither was replaced by a regular one; the victim's text
    // shows that nothing was written through the link.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream victim((scratch / "victim").string());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "victim");
    fs::remove_all(scratch);
}

TEST(GameOptions, GoodOptionsStartTheGameAndWriteTheirFiles) {
    const std::string timing = ::testing::TempDir() + "timing_" + std::to_string(getpid());
    // The window fits the dummy display of 1024x768, the quotes keep the "&" parts of the deal
    // together, and --frames 3 makes the game end by itself.
    const Outcome outcome = RunGame(
        "--window 800x600 --skip-splash --seed 7 --deal '2-N-83611&moves=1.fbs8azcru&time=5' "
        "--frames 3 "
        "--timing-file " +
        timing);
    EXPECT_EQ(outcome.code, 0) << outcome.errors;
    EXPECT_TRUE(fs::exists(timing));
    fs::remove(timing);
}

}  // namespace
