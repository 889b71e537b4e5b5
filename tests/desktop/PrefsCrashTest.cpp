// A value is on disk once its write has returned: the writer is killed right after it says so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PreferenceTestSupport.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "support/KilledChild.h"

extern char** environ;

namespace mj {
namespace {

constexpr int kRounds = 50;
constexpr int kReplyTimeoutMs = 10000;

// Runs prefs-crash-writer with `arguments`, waits for its "written" line and kills it.
// Returns what it printed before it was killed.
std::string RunAndKillWriter(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {PREFS_CRASH_WRITER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    mj::testing::ChildRun run = mj::testing::RunUntilPrinted(words, "written\n", kReplyTimeoutMs);
    return run.started ? run.printed : "spawn failed";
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
