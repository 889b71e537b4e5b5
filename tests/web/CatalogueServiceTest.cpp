// The catalogue stand-in service, spoken to through the real web client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/desktop/CurlWebClient.h"
#include "web/WebTestSupport.h"

namespace mj::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The body is a JSON string, so the quotes belong to it: 19 characters of text plus two quotes
// make the 21 that a test below counts.
const char kRefusedRead[] = "\"Incorrect Password.\"";

// A 1x1 PNG: binary, with NUL bytes in it.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// parse throws on a missing or empty file, so a lost sample fails the calling test instead of
// comparing the reply with nothing.
nlohmann::json SampleRows() {
    std::ifstream in(CATALOGUE_SAMPLE_ROWS);
    return nlohmann::json::parse(in);
}

// All columns are kept as text, so a value is compared digit for digit ("12.5") and not as a
// rounded number.
struct StoredRow {
    std::string sheet, name, value, time;
};

// Reads the table over a connection of its own. A file that cannot be opened or a query that
// cannot be prepared gives an empty list, so callers must check the size before indexing.
std::vector<StoredRow> StoredRows(const std::string& dbFile) {
    std::vector<StoredRow> rows;
    sqlite3* db = nullptr;
    // Read-only without the create flag: a missing file is an error here and is not replaced by a
    // new empty database.
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT sheet, name, value, time FROM statistics ORDER BY id", -1,
                           &query, nullptr);
        // SQLite leaves the statement null when preparing fails, for instance because the table
        // does not exist; the loop is then skipped.
        while (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
            // SQLite owns the returned text only until the next step or finalize, hence the copy
            // into a string.
            auto column = [&](int i) {
                return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, i)));
            };
            rows.push_back({column(0), column(1), column(2), column(3)});
        }
        // Must come before the close, which refuses while a statement is still open. Finalizing
        // null does nothing.
        sqlite3_finalize(query);
    }
    // Stands outside the if because a failed open usually still hands back a handle that has to be
    // released.
    sqlite3_close(db);
    return rows;
}

// GoogleTest builds a new fixture for each test, so no client, service or scratch file is carried
// from one test to the next.
class CatalogueServiceTest : public ::testing::Test, public ServiceFixture {
  protected:
    CurlWebClient client{WebLimits{2.0, 5.0, 1024 * 1024}, {}, kStandInHome};
};

TEST_F(CatalogueServiceTest, ReadAnswersTheRowsFile) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());

    auto reply = Fetch(client, ReadUrl(*service, kPassword));

    ASSERT_TRUE(reply->IsDone());
    EXPECT_EQ(reply->Error(), "");
    EXPECT_EQ(reply->Status(), 200);
    // Compared as parsed JSON, so white space and the order of keys within an object do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(reply->Text()), SampleRows());
}

// A refusal leaves Error() empty, so only the body tells the two outcomes apart: an array of rows
// when admitted, a JSON string when refused.
TEST_F(CatalogueServiceTest, OnlyTheExactPasswordIsAdmitted) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    struct Case {
        std::string password;
        bool admitted;
    };
    // The password cut by one character and the one longer by one catch a comparison that looks
    // only at a common prefix, in either direction.
    const Case cases[] = {
        {kPassword, true},
        {"wrong", false},
        {"", false},
        {kPassword.substr(0, kPassword.size() - 1), false},
        {kPassword + "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("password '" + c.password + "'");
        auto reply = Fetch(client, ReadUrl(*service, c.password));
        EXPECT_EQ(reply->Error(), "");
        if (c.admitted) {
            EXPECT_TRUE(nlohmann::json::parse(reply->Text()).is_array());
        } else {
            EXPECT_EQ(reply->Text(), kRefusedRead);
            EXPECT_EQ(reply->Text().size(), 21u);
        }
    }
}

TEST_F(CatalogueServiceTest, RefuseModeRefusesEvenTheRightPassword) {
    auto service = Start("refuse");
    ASSERT_TRUE(service->Started());

    EXPECT_EQ(Fetch(client, ReadUrl(*service, kPassword))->Text(), kRefusedRead);
    // The write refusal is matched by its wording alone; unlike the read, its exact body is not
    // fixed here.
    EXPECT_THAT(Fetch(client, WriteUrl(*service, kPassword, "ball", "1"))->Text(),
                HasSubstr("Incorrect Password"));
}

// No rows is still a successful reply: callers can tell it from a refusal, which is a string, and
// from garbage, which does not parse.
TEST_F(CatalogueServiceTest, EmptyModeAnswersAnEmptyArray) {
    auto service = Start("empty");
    ASSERT_TRUE(service->Started());

    auto reply = Fetch(client, ReadUrl(*service, kPassword));

    EXPECT_EQ(reply->Error(), "");
    EXPECT_EQ(reply->Text(), "[]");
}

// The client judges the transfer and not the content: a body that is no JSON still arrives with
// status 200 and no error, and the caller must cope with it.
TEST_F(CatalogueServiceTest, GarbageModeBodyReachesTheCallerUnparsed) {
    auto service = Start("garbage");
    ASSERT_TRUE(service->Started());

    auto reply = Fetch(client, ReadUrl(*service, kPassword));

    EXPECT_EQ(reply->Error(), "");
    EXPECT_EQ(reply->Status(), 200);
    EXPECT_FALSE(reply->Text().empty());
    // accept answers with a bool where parse would throw.
    EXPECT_FALSE(nlohmann::json::accept(reply->Text()));
}

TEST_F(CatalogueServiceTest, AdmittedWritesAreStoredVerbatimAndRefusedOnesAreNot) {
    const std::string db = scratch.Path() + "/stats.db";
    auto service = Start("normal", {"--stats-db", db});
    ASSERT_TRUE(service->Started());
    // The quote and the SQL after it must come back as plain text. Were the name pasted into the
    // statement, the row would be altered or missing and the checks on it below would fail.
    const std::string name = "ball'); DROP TABLE statistics; --";

    auto stored = Fetch(client, WriteUrl(*service, kPassword, name, "12.5"));
    auto refused = Fetch(client, WriteUrl(*service, "wrong", "intruder", "1"));

    EXPECT_THAT(stored->Text(), HasSubstr("RCVD OK"));
    EXPECT_THAT(refused->Text(), HasSubstr("Incorrect Password"));
    EXPECT_THAT(refused->Text(), Not(HasSubstr("RCVD OK")));
    // The service has to end, and with status 0, before its database is opened, so the rows are
    // read from a finished file and not from one in use.
    ASSERT_EQ(service->Stop(), 0);
    auto rows = StoredRows(db);
    // One row for two writes: the refused one left nothing. An ASSERT, since the lines below index
    // into rows.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].sheet, "Statistics");
    EXPECT_EQ(rows[0].name, name);
    EXPECT_EQ(rows[0].value, "12.5");
    // The service stamps the time itself, so only its shape is checked: eight digits or colons as
    // in 07:05:09, then milliseconds and Z for UTC.
    EXPECT_THAT(rows[0].time,
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\\.[0-9]{3}Z"));
}

TEST_F(CatalogueServiceTest, BadRequestsAreErrorsWithStatusAndBody) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    // Password and sheet are right but the action is missing. The cases add an unknown action,
    // nothing at all, or SetData with val1 alone; the third builds its own address without ssid
    // and sheet.
    const std::string exec =
        service->Base() + "/exec?ssid=1&sheet=S&pass=" + PercentEncode(kPassword);
    struct Case {
        std::string url;
        long status;
    };
    const Case cases[] = {
        {exec + "&action=DropSheet", 400},
        {exec, 400},
        {service->Base() + "/exec?action=GetData&pass=" + PercentEncode(kPassword), 400},
        {exec + "&val1=ball&action=SetData", 400},
        {service->Base() + "/nothing-here", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto reply = Fetch(client, c.url);
        EXPECT_EQ(reply->Status(), c.status);
        // A status of 400 or 404 becomes the error text "HTTP 400" or "HTTP 404", while the status
        // and the body stay readable.
        EXPECT_EQ(reply->Error(), "HTTP " + std::to_string(c.status));
        EXPECT_FALSE(reply->Text().empty());
    }
}

TEST_F(CatalogueServiceTest, FilesAreServedByteForByteAndEscapesRefused) {
    // The length is passed because the picture contains NUL bytes; built from the pointer alone,
    // the string would end after eight bytes.
    const std::string png(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
    scratch.Write("files/tiny.png", png);
    scratch.Write("files/.hidden", "hidden");
    scratch.Write("files/sub/inner.txt", "inner");
    // Lies one level above the served directory, so only a name that climbs out could reach it.
    // Its content, like that of inner.txt, is searched for in the replies below.
    scratch.Write("secret.txt", "secret");
    auto service = Start("normal", {"--files", scratch.Path() + "/files"});
    ASSERT_TRUE(service->Started());

    auto picture = Fetch(client, service->Base() + "/files/tiny.png");
    EXPECT_EQ(picture->Error(), "");
    EXPECT_EQ(picture->Text(), png);

    struct Case {
        std::string name;
        long status;
    };
    // 403 goes by the form of the name: sub/inner.txt exists and is refused for its encoded
    // separator. 404 is for well-formed names that are no file, such as the directory sub. The
    // slashes are encoded because libcurl by default resolves plain ../ steps before sending.
    const Case cases[] = {
        {"%2e%2e%2fsecret.txt", 403},
        {"..%2Fsecret.txt", 403},
        {"%2E%2E", 403},
        {".hidden", 403},
        {"sub%2Finner.txt", 403},
        {"sub%5Cinner.txt", 403},
        {"missing.png", 404},
        {"sub", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = Fetch(client, service->Base() + "/files/" + c.name);
        EXPECT_EQ(reply->Status(), c.status);
        EXPECT_THAT(reply->Text(), Not(HasSubstr("secret")));
        EXPECT_THAT(reply->Text(), Not(HasSubstr("inner")));
    }
}

TEST_F(CatalogueServiceTest, PasswordFromTheEnvironmentIsUsedAndNeverLogged) {
    // The command line carries only the variable's name; the password itself travels in the
    // child's environment. No rows file is given, which is why the admitted read below answers an
    // empty array.
    const std::vector<std::string> args = {"--port", "0", "--password-env", "MJ_CATALOGUE_PASS"};
    ServiceProcess service(args, LogFile(), {"MJ_CATALOGUE_PASS=" + kPassword});
    ASSERT_TRUE(service.Started());

    auto admitted = Fetch(client, ReadUrl(service, kPassword));
    auto written = Fetch(client, WriteUrl(service, kPassword, "ball", "2"));
    auto refused = Fetch(client, ReadUrl(service, "wrong-guess"));

    EXPECT_EQ(admitted->Text(), "[]");
    EXPECT_THAT(written->Text(), HasSubstr("RCVD OK"));
    EXPECT_EQ(refused->Text(), kRefusedRead);
    EXPECT_EQ(service.Stop(), 0);
    const std::string log = service.Log();
    // Shows that requests are logged at all; without it the three absence checks below would pass
    // on an empty log. The password is looked for both plain and percent-encoded, as it stands in
    // an address.
    EXPECT_THAT(log, HasSubstr("GetData"));
    EXPECT_THAT(log, Not(HasSubstr(kPassword)));
    EXPECT_THAT(log, Not(HasSubstr(PercentEncode(kPassword))));
    EXPECT_THAT(log, Not(HasSubstr("wrong-guess")));
}

TEST_F(CatalogueServiceTest, BadSetUpStopsTheServiceWithAReason) {
    const std::string notArray = scratch.Write("rows.json", R"({"bundleIdentifier": "x"})");
    const std::string emptyPassword = scratch.Write("empty-password", "\n");
    // In order: no password source, two sources, a missing file, a file holding only a line end,
    // an unset variable, rows that are an object and not an array, an unknown mode, and a port
    // above 65535.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "0"},
        {"--port", "0", "--password-file", PasswordFile(), "--password-env", "HOME"},
        {"--port", "0", "--password-file", scratch.Path() + "/no-such-file"},
        {"--port", "0", "--password-file", emptyPassword},
        {"--port", "0", "--password-env", "MJ_SURELY_UNSET_VARIABLE"},
        {"--port", "0", "--password-file", PasswordFile(), "--rows", notArray},
        {"--port", "0", "--password-file", PasswordFile(), "--mode", "sleepy"},
        {"--port", "70000", "--password-file", PasswordFile()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ServiceProcess service(args, LogFile());
        EXPECT_FALSE(service.Started());
        // The service must end by itself with exit code 1.
        EXPECT_EQ(service.Stop(), 1);
    }
    EXPECT_THAT(ServiceProcess({"--port", "0"}, LogFile()).Log(),
                HasSubstr("give exactly one of --password-file and --password-env"));
}

}  // namespace
}  // namespace mj::test
