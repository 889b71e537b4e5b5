// A consent answer is kept once it has been given: the game is killed right after the
// press on the prompt, and the next launch finds the answer and shows no prompt.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/desktop/SqlitePreferenceStore.h"

extern char** environ;

namespace mj {
namespace {

#ifdef CONSENT_CRASH

constexpr int kRounds = 40;
constexpr int kReplyTimeoutMs = 20000;

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mj-consent-XXXXXX").string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

struct ToolRun {
    std::string printed;
    bool killed = false;
};

// Runs consent-crash on folder; once it has printed `until` it is killed with SIGKILL.
// With `until` empty it runs to its end.
ToolRun RunTool(const std::string& folder, const std::string& mode, const std::string& until) {
    ToolRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words = {CONSENT_CRASH, folder, mode};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    pollfd reply{out[0], POLLIN, 0};
    while ((until.empty() || run.printed.find(until) == std::string::npos) &&
           poll(&reply, 1, kReplyTimeoutMs) > 0) {
        char buffer[256];
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.printed.append(buffer, static_cast<size_t>(got));
    }
    if (!until.empty()) run.killed = kill(child, SIGKILL) == 0;
    waitpid(child, nullptr, 0);
    close(out[0]);
    return run;
}

TEST(ConsentCrash, AnAnswerIsStoredWhenTheGameIsKilledRightAfterIt) {
    TemporaryFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool accept = round % 2 == 0;
        std::string folder = scratch.Path() + "/launch" + std::to_string(round);

        ToolRun answered = RunTool(folder, accept ? "accept" : "reject", "answered\n");
        ASSERT_EQ(answered.printed, "answered\n") << "the prompt was shown and answered";
        ASSERT_TRUE(answered.killed);

        Log log;
        log.SetEchoToStderr(false);
        LogCapture lines(log);
        {
            auto store = SqlitePreferenceStore::Open(folder, log);
            ASSERT_TRUE(store->HasKey("isConsentYes"));
            EXPECT_EQ(store->GetInt("isConsentYes", -1), accept ? 1 : 0);
        }
        EXPECT_EQ(lines.CountLevel(LogLevel::Error), 0);

        if (round < 4) {
            EXPECT_EQ(RunTool(folder, "launch", "").printed, "prompt hidden\n");
        }
    }
}

TEST(ConsentCrash, AFreshFolderShowsThePrompt) {
    TemporaryFolder scratch;
    EXPECT_EQ(RunTool(scratch.Path() + "/fresh", "launch", "").printed, "prompt shown\n");
}

#endif

}  // namespace
}  // namespace mj
