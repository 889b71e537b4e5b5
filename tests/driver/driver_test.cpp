/*
 * Runs the command-line game as a separate process and checks what it prints on standard output,
 * mostly one JSON object per line of input. RunCli is the only way in, and each call starts a
 * fresh process. A test that needs an earlier game therefore rebuilds it by repeating the same
 * seed and commands, or by passing on a deal id or position string from an earlier answer. Answers
 * are matched to commands by index, so a script and the indices checked after it must change
 * together.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs mahjong-cli with the arguments and a script on standard input; returns its lines.
std::vector<std::string> RunCli(const std::string& args, const std::string& script) {
    // The running test's name and the process id keep test processes running side by side from
    // sharing an input file. There is a current test only while one is running, so call this from
    // inside a test body.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string input = ::testing::TempDir() + "cli_input_" + test->name() + "_" +
                        std::to_string(::getpid()) + ".txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it. Passing the script through a file also lets it hold raw
    // bytes and a megabyte-long line.
    std::ofstream(input) << script;
    std::string command = std::string(MAHJONG_CLI) + " " + args + " < " + input + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    std::string current;
    // A line counts only once its newline arrives, so unterminated text at the end is dropped. If
    // popen fails, the loop is skipped and the caller gets an empty list.
    for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    // Waits for the child to exit, so the next call in the same test can overwrite the input file.
    if (pipe) pclose(pipe);
    return lines;
}

TEST(Driver, PositionsOfALayoutInIdOrder) {
    auto lines = RunCli("positions --layout 0", "");
    ASSERT_EQ(lines.size(), 1u);
    // The ordered variant keeps keys as they were printed, so the exact text comparison below also
    // pins the key order.
    auto positions = nlohmann::ordered_json::parse(lines[0]);
    ASSERT_EQ(positions.size(), 144u);
    EXPECT_EQ(
        positions[0].dump(),
        R"({"id":0,"x":-5.5,"floor":0,"z":3.5,"left":[],"right":[1],"top":[],"bottom":[],"edge":true})");
    EXPECT_EQ(positions[143]["floor"], 4);
    EXPECT_EQ(positions[143]["bottom"].size(), 4u);
}

TEST(Driver, AScriptedGameIsReproducibleAndAnswersEveryLine) {
    // Ten commands, answers 0 to 9: foo is 3, touch 999 is 4, frames x is 5, selfplay is 7 and
    // menu is 8.
    const std::string script =
        "new 0 pairwise\nstate\nhint\nfoo\ntouch 999\nframes x\nback\nselfplay\nmenu\nresume\n";
    auto first = RunCli("play --seed 11", script);
    auto second = RunCli("play --seed 11", script);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first, second);
    auto dealt = nlohmann::json::parse(first[0]);
    EXPECT_TRUE(dealt["isGame"].get<bool>());
    EXPECT_EQ(dealt["tiles"], 144);
    EXPECT_EQ(dealt["menu"], "hidden");
    EXPECT_EQ(dealt["onTable"].size(), 144u);
    EXPECT_TRUE(nlohmann::json::parse(first[3]).contains("error"));
    EXPECT_TRUE(nlohmann::json::parse(first[4]).contains("error"));
    EXPECT_TRUE(nlohmann::json::parse(first[5]).contains("error"));
    auto ended = nlohmann::json::parse(first[7]);
    EXPECT_FALSE(ended["isGame"].get<bool>());
    EXPECT_TRUE(ended["result"] == "victory" || ended["result"] == "defeat");
    // Each entry of "removed" is a pair: with 30 entries, 144 - 60 = 84 tiles remain.
    EXPECT_EQ(ended["tiles"].get<int>(), 144 - 2 * static_cast<int>(ended["removed"].size()));
    EXPECT_EQ(nlohmann::json::parse(first[8])["menu"], "main");

    // Without this, a program that ignored its seed would still pass the comparison of the two
    // runs above.
    auto other = RunCli("play --seed 12", "new 0 pairwise\n");
    EXPECT_NE(nlohmann::json::parse(other[0])["onTable"], dealt["onTable"]);
}

TEST(Driver, TouchesTakeAPairAndBackUndoesIt) {
    auto lines = RunCli("play --seed 3", "new 1 random\n");
    auto state = nlohmann::json::parse(lines.at(0));
    // Find a matching free pair from the table: the ids tell the face (catalogue order).
    auto key = [](int id) {
        // Ids with equal keys can be paired. For example, 40 and 49 both give 1 * 100 + 4 = 104.
        // The remainder stays below 9, so the groups of 36 never overlap, and the later ranges
        // start at 300. Any two of 136 to 139 match, as do any two from 140 up.
        if (id < 108) return id / 36 * 100 + id % 9;
        if (id < 124) return 300 + (id - 108) % 4;
        if (id < 136) return 400 + (id - 124) % 3;
        return id < 140 ? 500 : 600;
    };
    std::vector<int> free = state["free"].get<std::vector<int>>();
    int a = -1, b = -1;
    // The break leaves only the inner loop; a no longer being negative is what ends the outer one.
    for (size_t i = 0; i < free.size() && a < 0; ++i)
        for (size_t j = i + 1; j < free.size(); ++j)
            if (key(free[i]) == key(free[j])) {
                a = free[i];
                b = free[j];
                break;
            }
    ASSERT_GE(a, 0);
    std::ostringstream script;
    script << "new 1 random\ntouch " << a << "\ntouch " << b << "\nback\nredo\n";
    // The same seed and the same first command deal the same table again, which keeps the ids
    // found in the first run valid here.
    lines = RunCli("play --seed 3", script.str());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["selected"], a);
    auto taken = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(taken["removed"],
              nlohmann::json::parse("[[" + std::to_string(a) + "," + std::to_string(b) + "]]"));
    EXPECT_EQ(taken["tiles"], 142);
    auto undone = nlohmann::json::parse(lines[3]);
    EXPECT_TRUE(undone["removed"].empty());
    EXPECT_EQ(undone["redo"], taken["removed"]);
    EXPECT_EQ(undone["tiles"], 144);
    auto redone = nlohmann::json::parse(lines[4]);
    EXPECT_EQ(redone["removed"], taken["removed"]);
    EXPECT_TRUE(redone["redo"].empty());
    EXPECT_EQ(redone["tiles"], 142);
}

TEST(Driver, ADealIdDealsItsTableWhateverTheSeedOfTheRun) {
    auto first =
        RunCli("play --seed 1", "deal 2-N-83611\nnew 2 pairwise 83611\nnew 2 random 83611\n");
    // No seed is given and frames are run first, yet the deal must still equal the first run's.
    // The id's letter is accepted in lower case.
    auto second = RunCli("play", "frames 37\ndeal 2-n-83611\ndeal 2-N-x\nnew 2 pairwise 1000000\n");
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 4u);
    auto byId = nlohmann::json::parse(first[0]);
    EXPECT_EQ(byId["deal"], "2-N-83611");
    EXPECT_EQ(byId["menu"], "hidden");
    EXPECT_EQ(byId["tiles"], 144);
    EXPECT_EQ(nlohmann::json::parse(first[1])["onTable"], byId["onTable"]);
    // The letter in the id follows the kind of deal: pairwise gives N, random gives H. The same
    // number with another letter is another table.
    EXPECT_EQ(nlohmann::json::parse(first[2])["deal"], "2-H-83611");
    EXPECT_NE(nlohmann::json::parse(first[2])["onTable"], byId["onTable"]);
    EXPECT_EQ(nlohmann::json::parse(second[1])["onTable"], byId["onTable"]);
    EXPECT_TRUE(nlohmann::json::parse(second[2]).contains("error"));
    EXPECT_TRUE(nlohmann::json::parse(second[3]).contains("error"));
}

TEST(Driver, APositionDealsItsGameWithTheClockUndoAndRedoWhereTheyWere) {
    auto played = RunCli("play --seed 2", "deal 3-H-4242\nselfplay\n");
    ASSERT_EQ(played.size(), 2u);
    auto end = nlohmann::json::parse(played[1]);
    // The slicing below and the comparison with removed[3] need at least four pairs.
    ASSERT_GE(end["removed"].size(), 4u);
    // The first three pairs of that game taken, its fourth undone, 7 s on the clock.
    const std::string whole = end["position"];
    // The 9 is the length of "&moves=1.". Each pair takes three characters after it, so nine
    // characters are three taken pairs; the three after the dot are the undone one.
    const size_t moves = whole.find("&moves=1.") + 9;
    const std::string position =
        "3-H-4242&moves=1." + whole.substr(moves, 9) + "." + whole.substr(moves + 9, 3) + "&time=7";
    auto lines = RunCli("play --seed 9", "deal " + position + "\nback\nredo\nredo\n");
    ASSERT_EQ(lines.size(), 4u);
    auto restored = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(restored["position"], position);
    EXPECT_EQ(restored["timerMs"], 7000);
    EXPECT_TRUE(restored["isGame"].get<bool>());
    EXPECT_EQ(restored["tiles"], 138);
    EXPECT_EQ(restored["removed"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(restored["removed"][i], end["removed"][i]);
    // The expected value is a list holding one pair, so the pair is wrapped in an array.
    EXPECT_EQ(restored["redo"], nlohmann::json::array({end["removed"][3]}));
    EXPECT_EQ(nlohmann::json::parse(lines[1])["removed"].size(), 2u);  // undo
    EXPECT_EQ(nlohmann::json::parse(lines[3])["removed"].size(), 4u);  // redo twice
    // The same line in another run deals the same state; a game's end shows its result.
    EXPECT_EQ(RunCli("play", "deal " + position + "\n").at(0), lines[0]);
    auto ended = nlohmann::json::parse(RunCli("play", "deal " + whole + "\n").at(0));
    EXPECT_EQ(ended["result"], end["result"]);
    EXPECT_EQ(ended["onTable"], end["onTable"]);
}

TEST(Driver, SolveAnswersForAStateLineAndPlayReportsTheSameVerdict) {
    auto lines = RunCli("play --seed 5", "new 4 pairwise\n");
    ASSERT_EQ(lines.size(), 1u);
    auto state = nlohmann::json::parse(lines[0]);
    ASSERT_TRUE(state.contains("clearable"));
    // The state line goes to solve exactly as play printed it.
    auto answer = nlohmann::json::parse(RunCli("solve --layout 4", lines[0]).at(0));
    ASSERT_TRUE(answer["verdict"] == "clearable" || answer["verdict"] == "stuck");
    EXPECT_EQ(state["clearable"].get<bool>(), answer["verdict"] == "clearable");
    if (answer["verdict"] == "clearable") {
        // Clearing 144 tiles two at a time takes 72 moves.
        EXPECT_EQ(answer["line"].size(), 72u);
    }
    EXPECT_GE(answer["ms"].get<double>(), 0.0);

    // Either answer will do for a state from another layout; what matters is that a JSON line
    // comes back.
    auto wrongLayout = RunCli("solve --layout 2", lines[0]);
    EXPECT_TRUE(nlohmann::json::parse(wrongLayout.at(0)).contains("error") ||
                nlohmann::json::parse(wrongLayout.at(0)).contains("verdict"));
    EXPECT_TRUE(
        nlohmann::json::parse(RunCli("solve --layout 4", "not json").at(0)).contains("error"));
}

TEST(Driver, BadInputGetsAnErrorLineAndTheDriverGoesOn) {
    // One script of hostile lines, each followed by "state": every line gets its answer.
    const std::string script = std::string("\xff\n") + "state\n" + std::string(1 << 20, 'x') +
                               "\n" + "state\n" + "frames 5 0x10\n" + "frames 5 1e3\n" +
                               "frames 0x10\n" + "touch +5\n" + "touch 99999999999999999999\n" +
                               "new -0 random\n" + "frames 2 0.5\n";
    auto lines = RunCli("play --seed 1", script);
    ASSERT_EQ(lines.size(), 11u);
    // Gives an empty string when the answer holds no error, so comparing with "" means the command
    // was accepted.
    auto error = [&](size_t i) {
        auto answer = nlohmann::json::parse(lines.at(i));
        return answer.contains("error") ? answer["error"].get<std::string>() : std::string();
    };
    EXPECT_EQ(error(0), "command is not valid UTF-8");
    EXPECT_EQ(error(1), "");
    EXPECT_EQ(error(2), "line of 1048576 bytes is too long (at most 4096)");
    EXPECT_LT(lines[2].size(), 100u);  // not echoed back
    for (size_t i = 4; i <= 8; ++i) EXPECT_NE(error(i), "") << lines[i];
    EXPECT_EQ(error(9), "");                                       // "-0" is a whole number
    EXPECT_EQ(nlohmann::json::parse(lines[10])["timerMs"], 1000);  // two frames of 0.5 s
    // Random bytes are answered line by line, without a crash.
    std::string noise;
    // The formula gives the same bytes on every run, newlines among them: i = 75 gives 593925 + 5,
    // whose low byte is 10. The largest product, about 1.58 billion, still fits an int.
    for (int i = 0; i < 200000; ++i) noise += static_cast<char>((i * 7919 + i / 13) & 0xFF);
    // The added newline ends whatever line the noise left open, so state stands alone and its
    // answer is the last one.
    auto answers = RunCli("play --seed 1", noise + "\nstate\n");
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(nlohmann::json::parse(answers.back()).contains("isGame"));
}

TEST(Driver, EveryBlankLineGetsTheSameOneAnswer) {
    const std::vector<std::string> blanks = {"",   " ",   "  ",   "\t", " \t ",
                                             "\r", " \r", "\x0b", "\f"};
    std::string script;
    for (const std::string& blank : blanks) script += blank + "\n";
    auto lines = RunCli("play --seed 1", script + "state\n");
    ASSERT_EQ(lines.size(), blanks.size() + 1);
    for (size_t i = 0; i < blanks.size(); ++i)
        EXPECT_EQ(lines[i], R"({"error":"empty command"})") << "line " << i;
    EXPECT_TRUE(nlohmann::json::parse(lines.back()).contains("isGame"));
}

TEST(Driver, OptionsOutOfRangeAreRefused) {
    // Empty output means the run ended before answering state. This seed is too large for 64 bits,
    // while the one accepted below is the smallest signed 64-bit value.
    EXPECT_TRUE(RunCli("play --seed 99999999999999999999", "state\n").empty());
    EXPECT_TRUE(RunCli("play --seed 0x10", "state\n").empty());
    EXPECT_TRUE(RunCli("positions --layout 1junk", "").empty());
    EXPECT_EQ(RunCli("play --seed -9223372036854775808", "state\n").size(), 1u);
}

}  // namespace
