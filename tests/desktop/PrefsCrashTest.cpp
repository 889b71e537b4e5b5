// A value is on disk once its write has returned: the writer is killed right after it says so.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PreferenceTestSupport.h"
#include "platform/desktop/SqlitePreferenceStore.h"

extern char** environ;

namespace mj {
namespace {

constexpr int kRounds = 50;
constexpr int kReplyTimeoutMs = 10000;

// Runs prefs-crash-writer with `arguments`, waits for its "written" line and kills it.
// Returns what it printed before it was killed.
std::string RunAndKillWriter(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    std::vector<std::string> words = {PREFS_CRASH_WRITER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return "spawn failed";
    }

    std::string printed;
    pollfd reply{out[0], POLLIN, 0};
    while (printed.find("written\n") == std::string::npos && poll(&reply, 1, kReplyTimeoutMs) > 0) {
        char buffer[256];
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        printed.append(buffer, static_cast<size_t>(got));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(out[0]);
    return printed;
}

TEST(PreferenceCrash, WrittenValuesSurviveAKilledWriter) {
    test::ScratchFolder folder;
    for (int round = 0; round < kRounds; ++round) {
        std::string number = std::to_string(round);
        std::string printed =
            RunAndKillWriter({folder.Path(), "int", "isConsentYes", std::to_string(round % 2),
                              "string", "Version", "v" + number, "int", "round", number});
        ASSERT_EQ(printed, "written\n") << "round " << round;

        test::CapturedLog log;
        auto store = SqlitePreferenceStore::Open(folder.Path(), log.log());
        ASSERT_EQ(store->GetInt("isConsentYes", -1), round % 2) << "round " << round;
        ASSERT_EQ(store->GetString("Version"), "v" + number) << "round " << round;
        ASSERT_EQ(store->GetInt("round", -1), round) << "round " << round;
        ASSERT_EQ(log.ErrorCount(), 0) << log.Errors();
    }
}

}  // namespace
}  // namespace mj
