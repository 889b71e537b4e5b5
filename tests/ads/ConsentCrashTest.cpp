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
#include "support/KilledChild.h"

extern char** environ;

namespace mj {
namespace {

#ifdef CONSENT_CRASH

constexpr int kRounds = 40;
constexpr int kReplyTimeoutMs = 20000;

class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mj-consent-XXXXXX").string();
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

using ToolRun = mj::testing::ChildRun;

// Runs consent-crash on folder; once it has printed `until` it is killed with SIGKILL.
// With `until` empty it runs to its end.
ToolRun RunTool(const std::string& folder, const std::string& mode, const std::string& until) {
    return mj::testing::RunUntilPrinted({CONSENT_CRASH, folder, mode}, until, kReplyTimeoutMs);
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
