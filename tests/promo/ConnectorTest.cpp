// The catalogue connector against replies of every kind: request forms, status texts,
// log lines and what ends up in the preference store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "promo/PromoTestSupport.h"
#include "promo/PromoText.h"

namespace mj::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// The read address as the connector has to build it. Every special character of the password is
// percent-encoded: a space becomes %20, & becomes %26, = becomes %3D, ? becomes %3F, + becomes %2B
// and % becomes %25. Reply() registers its answer under this text, so a change in parameter order
// or encoding has to be made here too.
const std::string kReadUrl =
    "http://catalogue.test/exec?ssid=sheet-1&sheet=Catalogue&pass=pa%20ss%26w%3Drd%3F%2B%25"
    "&action=GetData";

// The row with this app's identifier stands second, so a connector that simply took the first row
// would store version 2.0 and fail. Its links and pictures are comma-separated lists inside one
// string and are stored unsplit.
const char kTwoRows[] = R"([
  {"bundleIdentifier": "com.example.sudoku", "MoreGamesLink": "https://s1",
   "moreGamesImageLink": "https://s1.png", "Version": "2.0"},
  {"bundleIdentifier": "com.example.mahjong", "MoreGamesLink": "https://m1,https://m2",
   "moreGamesImageLink": "https://m1.png,https://m2.png", "Version": "1.2"}
])";

// Reply() has to come before the read it is meant for. StoreEarlierRow() and
// ExpectEarlierRowKept() work as a pair around a read that must leave the store alone.
class ConnectorTest : public PromoFixture {
  protected:
    // A reply as the web client reports it: with no error, a 200 reply; with an error, no
    // reply at all (status 0) unless the server's status is given.
    void Reply(std::string body, std::string error = "", bool held = false, long status = -1) {
        // -1 stands for "not given": an empty error then yields 200, any other error 0. This has
        // to happen before the next line, which moves the error text away.
        if (status < 0) status = error.empty() ? 200 : 0;
        // A held reply stays pending until fakeWeb.Release(), which lets a test look at the
        // connector while it waits.
        fakeWeb.Answer(kReadUrl, {std::move(body), std::move(error), status, held});
    }
    // These values differ from those in the replies, so an overwritten key can be told from an
    // untouched one.
    void StoreEarlierRow() {
        prefs().SetString("MoreGamesLinks", "https://old");
        prefs().SetString("MoreGameImageLink", "https://old.png");
        prefs().SetString("Version", "0.9");
    }
    void ExpectEarlierRowKept() {
        EXPECT_EQ(prefs().GetString("MoreGamesLinks"), "https://old");
        EXPECT_EQ(prefs().GetString("MoreGameImageLink"), "https://old.png");
        EXPECT_EQ(prefs().GetString("Version"), "0.9");
    }
};

TEST_F(ConnectorTest, ReadsThisAppsRowAndStoresIt) {
    LogCapture log(engine().log());
    auto* c = Connector();
    EXPECT_EQ(c->currentStatus, "Offline");
    Reply(kTwoRows);
    Read(c);

    // Comparing the whole list checks two things at once: one request went out, and its address
    // matches to the last character.
    EXPECT_EQ(fakeWeb.Requested(), (std::vector<std::string>{kReadUrl}));
    EXPECT_EQ(c->currentStatus, "Data Successfully Retrieved!");
    // Both parsed rows stay in ssObjects, although just the matching one reaches the preference
    // store.
    EXPECT_EQ(c->ssObjects.size(), 2u);
    EXPECT_EQ(prefs().GetString("MoreGamesLinks"), "https://m1,https://m2");
    EXPECT_EQ(prefs().GetString("MoreGameImageLink"), "https://m1.png,https://m2.png");
    EXPECT_EQ(prefs().GetString("Version"), "1.2");
    // Log texts are matched letter by letter, so the spelling here has to follow the connector's.
    EXPECT_TRUE(log.Contains("Lenght count 2"));
    EXPECT_TRUE(log.Contains("cubdle identifier com.example.mahjong"));
    EXPECT_TRUE(log.Contains("version 1.2"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(ConnectorTest, StatusWhileWaitingThenTheBodyIsLoggedWithTheElapsedTime) {
    LogCapture log(engine().log());
    auto* c = Connector();
    Reply("[]", "", true);
    headless.Step(kFrame);  // the read starts inside a frame, as it does in the game
    RoutineHandle read = c->StartRoutine(c->GetData());
    headless.Steps(3, kFrame);
    EXPECT_EQ(c->currentStatus, "Stablishing Connection... ");
    fakeWeb.Release();
    // This frame finds the released reply and ends the routine without adding to the elapsed time.
    // The total is therefore four frames: one for the frame in which the read started and three
    // for the steps spent waiting.
    headless.Step(kFrame);
    EXPECT_FALSE(read.Running());
    // Elapsed counts the starting frame's time and each frame waited.
    EXPECT_TRUE(log.Contains(DecimalText(4 * kFrame) + " : []")) << log.Lines().at(0).text;
    EXPECT_TRUE(log.Contains("Lenght count 0"));
    EXPECT_EQ(c->currentStatus, "Data Successfully Retrieved!");
    // HasKey is asked because a stored empty text and an absent key could look alike through
    // GetString. An empty array counts as a successful read that writes nothing.
    EXPECT_FALSE(prefs().HasKey("Version"));
}

struct FailureCase {
    const char* name;
    std::string body;
    std::string error;
    // MatchesRegex has to match the whole status, so dots, brackets and backslashes in the cases
    // are escaped.
    std::string status;    // a regular expression
    long httpStatus = -1;  // the server's reply status, where one arrived with the error
    // Without this, GoogleTest would print the struct as raw bytes when a case fails.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ConnectorFailureTest : public ConnectorTest,
                             public ::testing::WithParamInterface<FailureCase> {};

// A failed read has to leave one trace: a single error line, last in the log and equal to the
// status. The absence of "Lenght count" shows that the rows were not processed.
TEST_P(ConnectorFailureTest, StatusAndErrorLineAndNothingStored) {
    const FailureCase& f = GetParam();
    LogCapture log(engine().log());
    StoreEarlierRow();
    auto* c = Connector();
    Reply(f.body, f.error, false, f.httpStatus);
    Read(c);
    EXPECT_THAT(c->currentStatus, MatchesRegex(f.status));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(log.Lines().back().text, c->currentStatus);
    EXPECT_FALSE(log.Contains("Lenght count"));
    ExpectEarlierRowKept();
}

// "after0seconds" appears because these replies are there at once, before any waiting. In
// InvalidUtf8, \xc3 opens a two-byte character but \x28 cannot continue it. LongerThanACatalogue
// carries 200 * 1024 = 204800 spaces, well over the limit of 131072 bytes. In the last case the
// line break and the escape byte must come out as visible \n and \x1b, so the status and its log
// line stay one line.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConnectorFailureTest,
    ::testing::Values(FailureCase{"RefusedPassword", "\"Incorrect Password.\"", "",
                                  "Connection error: Incorrect Password\\."},
                      FailureCase{"NotJson", "<html>busy</html>", "",
                                  "Data error: could not parse retrieved data as json\\."},
                      FailureCase{"NotAnArrayOfObjects", "[\"a\"]", "",
                                  "Data error: could not parse retrieved data as json\\."},
                      FailureCase{"InvalidUtf8", "[{\"Version\":\"\xc3\x28\"}]", "",
                                  "Data error: could not parse retrieved data as json\\."},
                      FailureCase{"HttpError", "", "HTTP 500",
                                  "Connection error after0seconds: HTTP 500", 500},
                      FailureCase{"Unreachable", "", "Could not connect to server",
                                  "Connection error after0seconds: Could not connect to server"},
                      // Well-formed rows, but more than a catalogue: never parsed.
                      FailureCase{"LongerThanACatalogue",
                                  "[" + std::string(200 * 1024, ' ') + "{\"Version\":\"9\"}]", "",
                                  "Connection error after0seconds: reply too large \\(over "
                                  "131072 bytes\\)"},
                      FailureCase{"ErrorWithControlCharacters", "", "refused\n[info] forged\x1b[2J",
                                  "Connection error after0seconds: refused\\\\n\\[info\\] "
                                  "forged\\\\x1b\\[2J"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConnectorTest, ASilentServiceIsGivenUpOnAfterMaxWaitTime) {
    LogCapture log(engine().log());
    StoreEarlierRow();
    auto* c = Connector();
    Reply("[]", "", true);
    RoutineHandle read = c->StartRoutine(c->GetData());
    int frames = 0;
    // The cap of 1000 frames ends the loop even if the connector waits for ever. About 600 frames
    // make ten seconds, and the tolerance of 2 absorbs the rounding of summed frame times.
    for (; frames < 1000 && read.Running(); ++frames) headless.Step(kFrame);
    EXPECT_NEAR(frames, 600, 2);  // 10 s of game time
    EXPECT_TRUE(log.Contains("Max wait time reached, connection aborted."));
    // The summed time may overshoot slightly, so both 10 and values such as 10.01 are accepted.
    // Nothing may follow "seconds: ", as no error text came from the web client.
    EXPECT_THAT(c->currentStatus, MatchesRegex("Connection error after10(\\.0[0-9]*)?seconds: "));
    EXPECT_EQ(log.Lines().back().text, c->currentStatus);
    EXPECT_EQ(log.Lines().back().level, LogLevel::Error);
    // The request is not cancelled, and a late reply is ignored.
    fakeWeb.Release();
    // Frames have to run after the release, or a reply that was still being listened for would go
    // unnoticed.
    headless.Steps(3, kFrame);
    EXPECT_FALSE(log.Contains("Lenght count"));
    ExpectEarlierRowKept();
}

TEST_F(ConnectorTest, WithoutAnAddressNothingIsRequested) {
    auto* c = Connector("");
    Read(c);
    EXPECT_TRUE(fakeWeb.Requested().empty());
    EXPECT_EQ(c->currentStatus, "Offline");
}

TEST_F(ConnectorTest, ThePasswordNeverReachesTheLog) {
    LogCapture log(engine().log());
    auto* c = Connector();
    c->debugMode = true;
    // Without this switch SaveDataOnTheCloud sends nothing, and the write address could not be
    // checked.
    c->saveToGS = true;
    // The error text repeats the password in both its forms, encoded inside the address and plain
    // after it. Both have to be removed before the status is logged.
    Reply("", "Failed to fetch " + kReadUrl + " pa ss&w=rd?+%");
    Read(c);
    c->SaveDataOnTheCloud("ball", 2.5f);
    headless.Steps(3, kFrame);
    EXPECT_TRUE(log.Contains(
        "Connecting to webservice on "
        "http://catalogue.test/exec?ssid=sheet-1&sheet=Catalogue&pass=&action=GetData"));
    EXPECT_TRUE(
        log.Contains("Connection String: http://catalogue.test/exec?ssid=sheet-1"
                     "&sheet=Statistics&pass=&val1=ball&val2=2.5&action=SetData"));
    for (const auto& line : log.Lines()) {
        EXPECT_THAT(line.text, Not(HasSubstr("pa ss&w=rd?+%")));
        // The first part of the encoded form is enough to find it, even if the rest were cut off
        // or altered.
        EXPECT_THAT(line.text, Not(HasSubstr("pa%20ss")));
    }
}

TEST_F(ConnectorTest, WritesGoOutOnlyWhileSaveToGSIsOn) {
    auto* c = Connector();
    // This save is dropped, not queued: after the switch is turned on, the request list holds the
    // second save alone.
    c->SaveDataOnTheCloud("ball", 12.5f);
    headless.Step(kFrame);
    EXPECT_TRUE(fakeWeb.Requested().empty());

    c->saveToGS = true;
    // The name is encoded like the password, so "red ball&co" is sent as red%20ball%26co and its &
    // does not start a new parameter.
    c->SaveDataOnTheCloud("red ball&co", 12.5f);
    headless.Step(kFrame);
    EXPECT_EQ(
        fakeWeb.Requested(),
        (std::vector<std::string>{
            "http://catalogue.test/exec?ssid=sheet-1&sheet=Statistics"
            "&pass=pa%20ss%26w%3Drd%3F%2B%25&val1=red%20ball%26co&val2=12.5&action=SetData"}));
}

struct StoreCase {
    const char* name;
    std::string rows;
    std::string links, pictures, version;  // what the store holds afterwards
    friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }
};

class LoadDataContainerTest : public ConnectorTest,
                              public ::testing::WithParamInterface<StoreCase> {};

TEST_P(LoadDataContainerTest, StoresTheChosenRow) {
    const StoreCase& s = GetParam();
    StoreEarlierRow();
    auto* c = Connector();
    // The rows are handed over directly, without a web request, so the choice of row and the
    // storing are tested apart from the waiting and the status texts.
    c->LoadDataContainer(ParseCatalogueReply(s.rows).rows);
    EXPECT_EQ(prefs().GetString("MoreGamesLinks"), s.links);
    EXPECT_EQ(prefs().GetString("MoreGameImageLink"), s.pictures);
    EXPECT_EQ(prefs().GetString("Version"), s.version);
}

// The cases fix three rules. The row of this app wins, otherwise the first row is taken. A links
// or pictures text that is present but empty keeps both stored lists, while the version is still
// written. A field absent from the row is not treated as empty by that check: absent links are
// stored as an empty text beside the new pictures.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadDataContainerTest,
    ::testing::Values(
        StoreCase{
            "NoMatchTakesTheFirstRow",
            R"([{"bundleIdentifier":"x","MoreGamesLink":"l","moreGamesImageLink":"p","Version":"3"},
                      {"bundleIdentifier":"y","MoreGamesLink":"L","moreGamesImageLink":"P","Version":"4"}])",
            "l", "p", "3"},
        StoreCase{
            "EmptyPicturesKeepBothListsButStoreTheVersion",
            R"([{"bundleIdentifier":"com.example.mahjong","MoreGamesLink":"l","moreGamesImageLink":"","Version":"3"}])",
            "https://old", "https://old.png", "3"},
        StoreCase{"EmptyLinksKeepBothLists",
                  R"([{"MoreGamesLink":"","moreGamesImageLink":"p","Version":"3"}])", "https://old",
                  "https://old.png", "3"},
        StoreCase{"MissingVersionStoresEmpty",
                  R"([{"MoreGamesLink":"l","moreGamesImageLink":"p"}])", "l", "p", ""},
        StoreCase{"AbsentLinksPassAndAreWrittenEmpty",
                  R"([{"moreGamesImageLink":"p","Version":"3"}])", "", "p", "3"},
        StoreCase{"NoRowsStoreNothing", "[]", "https://old", "https://old.png", "0.9"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mj::test
