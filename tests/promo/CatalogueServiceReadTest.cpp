// The connector and the keeper with the real web client against the catalogue stand-in
// on 127.0.0.1, in each of its modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/desktop/CurlWebClient.h"
#include "promo/PromoTestSupport.h"
#include "web/WebTestSupport.h"

namespace mj::test {
namespace {

using ::testing::MatchesRegex;

// Joins the game fixture to a service process. Each test starts a service, points a connector at
// its address, steps frames until the routine ends, then checks the status text, the stored
// preferences or the service's log.
class CatalogueServiceReadTest : public PromoFixture, public ServiceFixture {
  protected:
    // Members are built before this body runs, so the engine is handed the address of a finished
    // client.
    CatalogueServiceReadTest() { engine().services().web = &curl; }

    RemoteDataConnector* ConnectorFor(const ServiceProcess& service,
                                      const std::string& password = kPassword) {
        RemoteDataConnector* c = Connector(service.Base() + "/exec");
        c->password = password;
        return c;
    }

    // Frames go on in real time (a few milliseconds each) while game time advances a
    // sixtieth of a second per frame.
    void StepUntil(const std::function<bool()>& done, int frameLimit = 3000) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default 3000 frames make 50 seconds of game time and at least 6 seconds of real time.
        for (int i = 0; i < frameLimit && !done(); ++i) {
            headless.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Evaluates the condition once more, so it must be repeatable. A failure here returns only
        // from this helper; the calling test goes on.
        ASSERT_TRUE(done());
    }

    void ReadFrom(RemoteDataConnector* c) {
        RoutineHandle read = c->StartRoutine(c->GetData());
        StepUntil([&] { return !read.Running(); });
    }

    CurlWebClient curl{WebLimits{}, {}, kStandInHome};
};

struct ModeCase {
    const char* mode;
    std::vector<std::string> args;
    float maxWaitTime;
    // MatchesRegex must match the whole text, so literal dots are escaped and an open end needs a
    // trailing ".*", as in the huge row.
    std::string status;  // a regular expression
    // Where this is "stored-earlier", the read must leave the preference as it was.
    std::string storedVersion;
    // Lets GoogleTest print a failing case by its mode.
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode; }
};

class CatalogueModeTest : public CatalogueServiceReadTest,
                          public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CatalogueModeTest, StatusAndStoredVersion) {
    const ModeCase& m = GetParam();
    auto service = Start(m.mode, m.args);
    ASSERT_TRUE(service->Started());
    // Seeded before the read, so that an untouched value can be told from a missing one and from
    // the "1.2" of the normal mode.
    prefs().SetString("Version", "stored-earlier");
    RemoteDataConnector* c = ConnectorFor(*service);
    c->maxWaitTime = m.maxWaitTime;
    ReadFrom(c);
    EXPECT_THAT(c->currentStatus, MatchesRegex(m.status));
    EXPECT_EQ(prefs().GetString("Version"), m.storedVersion);
}

// Modes double as test names, so each must be unique and made of letters, digits or underscores.
// The empty mode counts as a successful read yet stores no version.
INSTANTIATE_TEST_SUITE_P(
    Modes, CatalogueModeTest,
    ::testing::Values(
        ModeCase{"normal", {}, 10, "Data Successfully Retrieved!", "1.2"},
        ModeCase{"slow",
                 {"--delay-ms", "3000"},
                 0.5f,
                 "Connection error after0\\.5[0-9]*seconds: ",
                 "stored-earlier"},
        ModeCase{
            "silent", {}, 10, "Connection error after10(\\.0[0-9]*)?seconds: ", "stored-earlier"},
        ModeCase{"garbage",
                 {},
                 10,
                 "Data error: could not parse retrieved data as json\\.",
                 "stored-earlier"},
        ModeCase{"huge",
                 {},
                 10,
                 "Connection error after[0-9.]+seconds: reply too large.*",
                 "stored-earlier"},
        ModeCase{"refuse", {}, 10, "Connection error: Incorrect Password\\.", "stored-earlier"},
        ModeCase{"empty", {}, 10, "Data Successfully Retrieved!", "stored-earlier"}),
    [](const auto& test) { return std::string(test.param.mode); });

TEST_F(CatalogueServiceReadTest, AWrongPasswordIsRefused) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    RemoteDataConnector* c = ConnectorFor(*service, "not the password");
    ReadFrom(c);
    EXPECT_EQ(c->currentStatus, "Connection error: Incorrect Password.");
    // Nothing was seeded here, so a refused read must not even create the key.
    EXPECT_FALSE(prefs().HasKey("Version"));
}

TEST_F(CatalogueServiceReadTest, AStatisticsWriteReachesTheService) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    RemoteDataConnector* c = ConnectorFor(*service);
    c->saveToGS = true;
    RoutineHandle write = c->StartRoutine(c->SendData("red ball", 3.5f));
    StepUntil([&] { return !write.Running(); });
    // The process is stopped before its log is read, so the request must be logged by then.
    service->Stop();
    EXPECT_THAT(service->Log(), ::testing::HasSubstr("GET /exec SetData -> 200"));
}

TEST_F(CatalogueServiceReadTest, PicturesNamedInTheCatalogueArriveAsTextures) {
    // One service serves the pictures; a second one serves rows that point at them.
    auto files = Start("normal", {"--files", std::string(MAHJONG_ASSET_DIR) + "/icons"});
    ASSERT_TRUE(files->Started());
    const std::string at = files->Base() + "/files/";
    // The picture service has to be running first, because its address is written into these rows.
    // Links and pictures are comma-separated lists of three; the third picture names a file the
    // service answers with 404.
    const std::string rows =
        scratch.Write("rows.json", R"([{"bundleIdentifier":"com.example.mahjong",
          "MoreGamesLink":"https://store.example/a,https://store.example/b,https://store.example/c",
          "moreGamesImageLink":")" + at +
                                       "app.png," + at + "hint.png," + at + "missing.png" +
                                       R"(","Version":"1.0"}])");
    auto catalogue = Start("normal", {"--rows", rows});
    ASSERT_TRUE(catalogue->Started());

    RemoteDataConnector* c = ConnectorFor(*catalogue);
    MoreGame* keeper = c->gameObject().AddComponent<MoreGame>();
    keeper->moreGameLoadingTime = 1;
    // No read is started by hand: stepping frames with the keeper on the connector's object brings
    // in the catalogue and then the pictures. The list is shared and may still be null or partly
    // filled, hence the checks in this order.
    StepUntil([] {
        auto& pictures = MoreGame::moreGameImage;
        return pictures && pictures->size() == 3 && (*pictures)[0] && (*pictures)[1] &&
               (*pictures)[2];
    });
    EXPECT_EQ(c->currentStatus, "Data Successfully Retrieved!");
    const auto& pictures = *MoreGame::moreGameImage;
    // The differing widths, 256 and 64, show that the pictures keep the order of the row.
    EXPECT_EQ(pictures[0]->Width(), 256);
    EXPECT_EQ(pictures[1]->Width(), 64);
    EXPECT_FALSE(pictures[1]->IsPlaceholder());
    EXPECT_TRUE(pictures[2]->IsPlaceholder());  // 404: a visible stand-in
    ASSERT_TRUE(MoreGame::MoreGameLinks);
    EXPECT_EQ(MoreGame::MoreGameLinks->at(2), "https://store.example/c");
}

}  // namespace
}  // namespace mj::test
