// The game's state file, watched from outside while the real game runs: it is only ever
// replaced whole, never written where a reader may be reading it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Seen {
    int writes = 0;   // the state file's own name opened and written, or closed after writing
    int renames = 0;  // a whole file moved to its name
};

// Reads every event the watch gathered about `name`.
Seen EventsAbout(int watch, const std::string& name) {
    Seen seen;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->len == 0 || name != event->name) continue;
            if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE)) ++seen.writes;
            if (event->mask & IN_MOVED_TO) ++seen.renames;
        }
    }
    return seen;
}

TEST(StateFile, IsReplacedWholeAndNeverWrittenInPlace) {
    const fs::path folder = ::testing::TempDir() + "state_file_" + std::to_string(getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Where an older version of the game put its temporary file, a link to someone's file.
    std::ofstream((folder / "victim").string()) << "victim";
    fs::create_symlink("victim", folder / "state.json.tmp");

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
              0);
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MAHJONG_DATA_DIR=" + folder.string() +
        "/data " + MAHJONG_GAME + " --skip-splash --seed 7 --deal 2-N-83611 --frames 40" +
        " --state-file " + (folder / "state.json").string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const Seen seen = EventsAbout(watch, "state.json");
    close(watch);
    EXPECT_GE(seen.renames, 1);
    EXPECT_EQ(seen.writes, 0) << "the state file was written where a reader reads it";
    const auto state = nlohmann::json::parse(Read(folder / "state.json"), nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["deal"], "2-N-83611");
    EXPECT_EQ(Read(folder / "victim"), "victim");
    EXPECT_TRUE(fs::is_symlink(folder / "state.json.tmp"));
    fs::remove_all(folder);
}

}  // namespace
