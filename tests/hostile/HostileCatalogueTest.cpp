// A hostile catalogue cannot hurt the player: what it sends is bounded before it costs
// memory or frame time, nothing of it forges or leaks a log line, and nothing it names is
// opened or fetched unless it is a web address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/GameScene.h"
#include "app/PromoScene.h"
#include "platform/LogText.h"
#include "platform/Ui.h"
#include "platform/desktop/CurlWebClient.h"
#include "platform/sdl/SdlResources.h"
#include "play/Game.h"
#include "promo/MoreGamesPager.h"
#include "promo/PromoTestSupport.h"
#include "promo/RateUS_Popup.h"
#include "web/WebTestSupport.h"

namespace mj::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What the game's frames may do with what the catalogue sends, whatever it sends: no
// picture is decoded in a frame (the decoders run on a worker thread), the frames turn at
// most the pager's six pictures, each cut to its 800x800, into textures, and each stored
// list is cut to the six games the pager shows. The counts, not the frames' times: a loaded
// machine makes every frame slow, the faults made frames do more.
constexpr int kPagerGames = 6;
constexpr uint64_t kKeptPicturePixels = 800u * 800u;

// The game as the player has it, but on the headless engine: the real web client, the
// real decoders, the catalogue read from a stand-in on 127.0.0.1.
class HostileCatalogueTest : public PromoFixture, public ServiceFixture {
  protected:
    HostileCatalogueTest() {
        engine().services().web = &curl;
        engine().services().resources = &pictures;
        Game::isGamaStart = false;
        Game::Instance = nullptr;
        RateUS_Popup::instance = nullptr;
    }
    ~HostileCatalogueTest() override {
        // The scene's objects go before the services they hold on to.
        for (GameObject* o : engine().Objects()) engine().Destroy(o);
        headless.Step(kFrame);
    }

    // The game scene with the catalogue at `service`, pictures fetched a second after start.
    void StartGame(const ServiceProcess& service) {
        Settings& s = engine().settings();
        s.Set("webServiceUrl", service.Base() + "/exec");
        s.Set("spreadsheetId", "sheet-1");
        s.Set("worksheetName", "Catalogue");
        s.Set("cataloguePassword", kPassword);
        AddPromotion(engine());
        MoreGame::instance->moreGameLoadingTime = 1;
        RegisterScenes(engine());
        engine().LoadSceneNow(kGameScene);
        headless.Steps(2, kFrame);
    }

    RemoteDataConnector& connector() {
        return *MoreGame::instance->gameObject().GetComponent<RemoteDataConnector>();
    }

    // Frames in real time, a sixtieth of a second of game time each, until done. The
    // downloads and decoding run on worker threads in real time, so the bound is real time
    // too, and only against a hang: two loaded cores take far longer than one fast machine.
    void StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            headless.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done());
    }

    void ReadCatalogue() {
        StepUntil([&] {
            const std::string& status = connector().currentStatus;
            return status != "Offline" && status != "Stablishing Connection... " &&
                   status != "Connection stablished, parsing data...";
        });
    }

    static bool AllPicturesArrived() {
        const auto& slots = MoreGame::moreGameImage;
        if (!slots) return false;
        for (const TexturePtr& t : *slots)
            if (!t) return false;
        return true;
    }

    // No line of the log breaks, steers the terminal or carries the password.
    void ExpectCleanLog(const LogCapture& log) {
        for (const auto& line : log.Lines()) {
            SCOPED_TRACE(line.text.substr(0, 200));
            for (char c : line.text)
                ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
            EXPECT_TRUE(IsValidUtf8(line.text));
            EXPECT_LE(line.text.size(), 4 * kLogTextLimit + 200);
            for (const std::string& form : AddressForms(kPassword))
                EXPECT_THAT(line.text, Not(HasSubstr(form)));
        }
    }

    // Nothing the catalogue sent made the frames do more than the pager needs.
    void ExpectNoHeavyFrameWork() {
        const DownloadedPictureStats stats = pictures.PictureStats();
        EXPECT_EQ(stats.decodedOnMainThread, 0);
        EXPECT_LE(stats.keptPixels, kPagerGames * kKeptPicturePixels);
        ASSERT_TRUE(MoreGame::moreGameImage && MoreGame::MoreGameLinks);
        EXPECT_LE(MoreGame::moreGameImage->size(), static_cast<size_t>(kPagerGames));
        EXPECT_LE(MoreGame::MoreGameLinks->size(), static_cast<size_t>(kPagerGames));
    }

    CurlWebClient curl{WebLimits{2.0, 10.0, 8u * 1024u * 1024u}, {}, kStandInHome};
    SdlResources pictures{MAHJONG_ASSET_DIR, engine().log()};
};

TEST_F(HostileCatalogueTest, AReplyRepeatingThePasswordLeavesNoTraceOfItInTheLog) {
    auto service = Start("echo");
    ASSERT_TRUE(service->Started());
    LogCapture log(engine().log());
    StartGame(*service);
    ASSERT_NO_FATAL_FAILURE(ReadCatalogue());
    EXPECT_EQ(connector().currentStatus, "Data error: could not parse retrieved data as json.");
    EXPECT_TRUE(log.Contains(" : You asked for GET /exec?ssid=sheet-1&sheet=Catalogue&pass=***"));
    ExpectCleanLog(log);
}

TEST_F(HostileCatalogueTest, EscapeCodesLineBreaksAndBinaryStayInsideOneCleanLine) {
    auto service = Start("forge");
    ASSERT_TRUE(service->Started());
    LogCapture log(engine().log());
    StartGame(*service);
    ASSERT_NO_FATAL_FAILURE(ReadCatalogue());
    ExpectCleanLog(log);
    EXPECT_EQ(log.Count("[info] Data Successfully Retrieved!"), 1);  // inside the body's line
    EXPECT_TRUE(log.Contains("[]\\n[info] Data Successfully Retrieved!\\r\\n[error] \\x1b[2J"));
    EXPECT_TRUE(log.Contains("\\u2028 next line \\u0085 after NEL"));
    EXPECT_EQ(log.Count("Data error: could not parse retrieved data as json."), 1);
}

TEST_F(HostileCatalogueTest, BombsAndDisguisedPicturesCostNoMemoryAndItsLinksStayClosed) {
    auto service = Start("bombs");
    ASSERT_TRUE(service->Started());
    LogCapture log(engine().log());
    StartGame(*service);
    ASSERT_NO_FATAL_FAILURE(StepUntil(AllPicturesArrived));

    const auto& slots = *MoreGame::moreGameImage;
    ASSERT_EQ(slots.size(), 6u);
    for (size_t i : {0u, 1u, 3u, 4u, 5u}) EXPECT_TRUE(slots[i]->IsPlaceholder()) << i;
    EXPECT_FALSE(slots[2]->IsPlaceholder());  // the honest large picture, kept shrunk
    EXPECT_EQ(slots[2]->Width(), 800);
    const DownloadedPictureStats stats = pictures.PictureStats();
    EXPECT_EQ(stats.decodedPixels, 4096u * 4096u);  // the bombs made no pixels at all
    EXPECT_EQ(stats.keptPixels, 800u * 800u);
    const std::string at = service->Base() + "/hostile/";
    EXPECT_TRUE(log.Contains("Promotion picture from " + at +
                             "gif-bomb.gif is not shown: GIF image 1 is 16000x16000, larger than "
                             "the 4096x4096 (16777216 pixels) allowed"));
    EXPECT_TRUE(log.Contains("Promotion picture from " + at +
                             "svg-in-jpeg.jpg is not shown: JPEG picture is malformed after its "
                             "frame header"));
    EXPECT_TRUE(log.Contains("gif-late-bomb.gif is not shown: GIF image 21 is 16000x16000"));

    // The catalogue's links are kept as it sent them, and refused when the player follows one.
    EXPECT_THAT(prefs().GetString("MoreGamesLinks"), HasSubstr("javascript:alert"));
    engine().Find("HudMoreGames")->GetComponent<Button>()->Click();
    headless.Step(kFrame);
    auto* pager = engine().FindObjectOfType<MoreGamesPager>();
    ASSERT_TRUE(pager);
    pager->OpenURl();
    pager->SetPage(1);
    pager->OpenURl();
    pager->SetPage(2);
    pager->OpenURl();
    EXPECT_EQ(headless.shell().openedUrls, std::vector<std::string>{"https://store.example/large"});
    EXPECT_EQ(log.Count("Refused to open a link that is not http, https or market"), 2);
    ExpectCleanLog(log);
    ExpectNoHeavyFrameWork();
}

TEST_F(HostileCatalogueTest, FiveHundredPicturesAreCutToTheFewThePagerCanShow) {
    auto service = Start("many");
    ASSERT_TRUE(service->Started());
    LogCapture log(engine().log());
    StartGame(*service);
    ASSERT_NO_FATAL_FAILURE(StepUntil(AllPicturesArrived));
    ASSERT_EQ(MoreGame::moreGameImage->size(), 6u);
    EXPECT_EQ(MoreGame::MoreGameLinks->size(), 6u);
    EXPECT_EQ(log.Count("holds 500 entries: the first 6 are taken"), 2);
    const DownloadedPictureStats stats = pictures.PictureStats();
    EXPECT_EQ(stats.decoded, 6);
    EXPECT_EQ(stats.largestDecodePixels, 4096u * 4096u);
    EXPECT_EQ(stats.keptPixels, 6u * 800u * 800u);  // 15 MB kept, not 6 x 64 MB
    service->Stop();
    const std::string served = service->Log();
    size_t fetched = 0;
    for (size_t at = served.find("GET /hostile/large.png"); at != std::string::npos;
         at = served.find("GET /hostile/large.png", at + 1))
        ++fetched;
    EXPECT_EQ(fetched, 6u);
    ExpectNoHeavyFrameWork();
}

TEST_F(HostileCatalogueTest, AHundredThousandCommasAreSixEmptyEntries) {
    auto service = Start("commas");
    ASSERT_TRUE(service->Started());
    LogCapture log(engine().log());
    StartGame(*service);
    ASSERT_NO_FATAL_FAILURE(StepUntil(AllPicturesArrived));
    EXPECT_EQ(MoreGame::moreGameImage->size(), 6u);
    EXPECT_EQ(MoreGame::MoreGameLinks->size(), 6u);
    EXPECT_EQ(log.Count("Promotion list MoreGameImageLink holds 100001 entries: the first 6"), 1);
    EXPECT_EQ(log.Count("Promotion list MoreGamesLinks holds 101 entries: the first 6"), 1);
    EXPECT_EQ(log.Count("is not an http or https address"), 6);
    // The player still gets the pager, with the built-in pages.
    engine().Find("HudMoreGames")->GetComponent<Button>()->Click();
    headless.Step(kFrame);
    EXPECT_TRUE(engine().Find("MoreGamesPanel")->activeSelf());
    ExpectCleanLog(log);
    ExpectNoHeavyFrameWork();
}

TEST_F(HostileCatalogueTest, APictureCutOffByTheTimeLimitLogsTheTransfersOwnError) {
    auto files = Start("normal", {"--delay-ms", "20000"});
    ASSERT_TRUE(files->Started());
    const std::string rows = scratch.Write(
        "rows.json", R"([{"bundleIdentifier":"com.example.mahjong","MoreGamesLink":"https://a",
                         "moreGamesImageLink":")" +
                         files->Base() + R"(/hostile/slow.png"}])");
    auto catalogue = Start("normal", {"--rows", rows});
    ASSERT_TRUE(catalogue->Started());
    CurlWebClient hasty(WebLimits{1.0, 1.0, 8u * 1024u * 1024u}, {}, kStandInHome);
    engine().services().web = &hasty;
    LogCapture log(engine().log());
    StartGame(*catalogue);
    ASSERT_NO_FATAL_FAILURE(StepUntil(AllPicturesArrived));
    EXPECT_TRUE((*MoreGame::moreGameImage)[0]->IsPlaceholder());
    EXPECT_TRUE(log.Contains("Promotion picture not downloaded from " + files->Base() +
                             "/hostile/slow.png: Operation timed out"));
    EXPECT_FALSE(log.Contains("declared size"));
    EXPECT_EQ(pictures.PictureStats().decodedPixels, 0u);  // a cut-off body is never decoded
    files->Stop();
}

// A catalogue on the public internet (its stand-in's port, and that of the host of its
// pictures, marked public) names a picture on another port of this machine: it is not
// fetched, and the log says why; the picture on its own level is shown.
TEST_F(HostileCatalogueTest, APictureNearerThanTheCatalogueIsNotFetched) {
    auto files = Start("normal");
    ServiceFixture localFixture;
    auto local = localFixture.Start("normal");
    ASSERT_TRUE(files->Started());
    ASSERT_TRUE(local->Started());
    const std::string near = local->Base() + "/hostile/large.png";
    const std::string rows = scratch.Write(
        "rows.json",
        R"([{"bundleIdentifier":"com.example.mahjong","MoreGamesLink":"https://a,https://b",
                         "moreGamesImageLink":")" +
            files->Base() + "/hostile/large.png," + near + R"("}])");
    auto catalogue = Start("normal", {"--rows", rows});
    ASSERT_TRUE(catalogue->Started());
    ScopedEnvironment marked("MAHJONG_TEST_PUBLIC_PORTS", std::to_string(catalogue->Port()) + "," +
                                                              std::to_string(files->Port()));
    CurlWebClient publicHome(WebLimits{2.0, 10.0, 8u * 1024u * 1024u}, {},
                             catalogue->Base() + "/exec");
    engine().services().web = &publicHome;
    LogCapture log(engine().log());
    StartGame(*catalogue);
    ASSERT_NO_FATAL_FAILURE(StepUntil(AllPicturesArrived));

    const auto& slots = *MoreGame::moreGameImage;
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_FALSE(slots[0]->IsPlaceholder());
    EXPECT_TRUE(slots[1]->IsPlaceholder());
    EXPECT_TRUE(log.Contains("Promotion picture not downloaded from " + near +
                             ": refused to reach 127.0.0.1 port " + std::to_string(local->Port()) +
                             " (this machine): nearer than the catalogue (the public internet)"));
    EXPECT_THAT(local->Log(), Not(HasSubstr("GET /hostile")));
    ExpectCleanLog(log);
}

}  // namespace
}  // namespace mj::test
