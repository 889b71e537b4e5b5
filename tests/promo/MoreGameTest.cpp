// The catalogue keeper: start-up, the delayed picture step, splitting of the stored lists
// and the picture downloads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "promo/PromoTestSupport.h"

namespace mj::test {
namespace {

// Binary mode keeps the picture's bytes unchanged on every platform. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class MoreGameTest : public PromoFixture {
  protected:
    // The connector is created first and the keeper joins it on the same object. With an empty
    // address no read is made, so the lists a test puts into the preference store stay as they
    // are.
    MoreGame* Keeper(const std::string& url = "http://catalogue.test/exec") {
        RemoteDataConnector* c = Connector(url);
        return c->gameObject().AddComponent<MoreGame>();
    }
    const std::string png = ReadFile(std::string(MAHJONG_ASSET_DIR) + "/icons/hint.png");
};

TEST_F(MoreGameTest, SurvivesSceneLoadsAndIsTheSharedInstance) {
    MoreGame* keeper = Keeper();
    EXPECT_EQ(MoreGame::instance, keeper);
    EXPECT_TRUE(keeper->gameObject().dontDestroyOnLoad);
    engine().Destroy(&keeper->gameObject());
    // The shared pointer is checked after a frame has run on the destroyed object's removal.
    headless.Step(kFrame);
    EXPECT_EQ(MoreGame::instance, nullptr);
}

TEST_F(MoreGameTest, ReadsAtStartAndDownloadsEightSecondsLater) {
    LogCapture log(engine().log());
    const std::string url = "http://catalogue.test/exec";
    // The single row names no identifier, so it is taken as the first row.
    fakeWeb.Answer(
        url + "?ssid=sheet-1&sheet=Catalogue&pass=pa%20ss%26w%3Drd%3F%2B%25&action=GetData",
        {R"([{"MoreGamesLink":"https://a,https://b,https://c",
                         "moreGamesImageLink":"http://p/1.png,http://p/2.png,http://p/3.png"}])",
         "", 200, false});
    fakeWeb.Answer("http://p/1.png", {png, "", 200, false});
    // The three addresses cover three outcomes: the first picture arrives at once, the second is
    // held back, and the third has no answer and fails.
    fakeWeb.Answer("http://p/2.png", {png, "", 200, true});
    Keeper(url);
    headless.Step(kFrame);
    EXPECT_EQ(prefs().GetString("MoreGamesLinks"), "https://a,https://b,https://c");
    // With the frame before it this makes 471 frames, about 7.85 s at sixty frames a second. The
    // 12 frames further down bring it to 483, about 8.05 s.
    headless.Steps(470, kFrame);  // just short of 8 s
    EXPECT_EQ(log.Count("ImageURL:"), 0);
    EXPECT_FALSE(MoreGame::moreGameImage);
    headless.Steps(12, kFrame);

    EXPECT_EQ(fakeWeb.Requested().size(), 4u);  // the read and three pictures at once
    EXPECT_TRUE(log.Contains("ImageURL:http://p/1.png"));
    EXPECT_TRUE(log.Contains("ImageURL:http://p/3.png"));
    ASSERT_TRUE(MoreGame::MoreGameLinks);
    EXPECT_EQ(*MoreGame::MoreGameLinks,
              (MoreGame::LinkList{"https://a", "https://b", "https://c"}));
    ASSERT_TRUE(MoreGame::moreGameImage);
    ASSERT_EQ(MoreGame::moreGameImage->size(), 3u);
    // The reference stays valid because a finished download fills its slot in the existing list.
    // The same name therefore shows the second picture after the release.
    auto& slots = *MoreGame::moreGameImage;
    ASSERT_TRUE(slots[0]);
    EXPECT_EQ(slots[0]->Width(), 64);
    EXPECT_FALSE(slots[0]->IsPlaceholder());
    EXPECT_FALSE(slots[1]);  // still downloading
    ASSERT_TRUE(slots[2]);
    EXPECT_TRUE(slots[2]->IsPlaceholder());  // the download failed: a visible stand-in
    fakeWeb.Release();
    headless.Step(kFrame);
    ASSERT_TRUE(slots[1]);
    EXPECT_FALSE(slots[1]->IsPlaceholder());
}

TEST_F(MoreGameTest, StoredListsAreSplitAtEveryComma) {
    prefs().SetString("MoreGamesLinks", "https://a,,https://b");
    MoreGame* keeper = Keeper("");
    keeper->DownloadImages();
    ASSERT_TRUE(MoreGame::MoreGameLinks);
    // The empty entry between the two commas keeps its place. Dropping it would shift the later
    // links against the pictures, which are matched by index.
    EXPECT_EQ(*MoreGame::MoreGameLinks, (MoreGame::LinkList{"https://a", "", "https://b"}));
    EXPECT_FALSE(MoreGame::moreGameImage);  // no picture addresses stored
    EXPECT_TRUE(fakeWeb.Requested().empty());
}

TEST_F(MoreGameTest, PicturesWithoutLinksStillDownloadButOnlyFromTheWeb) {
    LogCapture log(engine().log());
    prefs().SetString("MoreGameImageLink", "http://p/1.png, http://p/2.png,file:///etc/passwd");
    Keeper("")->DownloadImages();
    EXPECT_FALSE(MoreGame::MoreGameLinks);
    // Spaces are kept, and an address with one in front is no web address: not fetched.
    EXPECT_EQ(fakeWeb.Requested(), (std::vector<std::string>{"http://p/1.png"}));
    ASSERT_TRUE(MoreGame::moreGameImage);
    // Refused addresses still take up a slot, so the list has three entries and the picture at
    // index 2 is a placeholder without any frame having run.
    ASSERT_EQ(MoreGame::moreGameImage->size(), 3u);
    EXPECT_TRUE((*MoreGame::moreGameImage)[2]->IsPlaceholder());
    EXPECT_TRUE(log.Contains(
        "Promotion picture not fetched: file:///etc/passwd is not an http or https address"));
    EXPECT_EQ(log.Count("is not an http or https address"), 2);
}

TEST_F(MoreGameTest, ListsAreTakenWithinBoundsAndWhatIsLeftOutIsLoggedOnce) {
    LogCapture log(engine().log());
    std::string pictures, links;
    for (int i = 0; i < 500; ++i) {
        pictures += (i ? ",http://p/" : "http://p/") + std::to_string(i) + ".png";
        links += (i ? ",https://s/" : "https://s/") + std::to_string(i);
    }
    links.replace(0, 10, "https://" + std::string(3000, 'x'));  // one link far too long
    prefs().SetString("MoreGameImageLink", pictures);
    prefs().SetString("MoreGamesLinks", links);
    Keeper("")->DownloadImages();
    EXPECT_EQ(fakeWeb.Requested().size(), 6u);
    ASSERT_EQ(MoreGame::moreGameImage->size(), 6u);
    ASSERT_EQ(MoreGame::MoreGameLinks->size(), 6u);
    // The overlong link becomes an empty text and is not removed, so the link at index 5 is still
    // the one numbered 5 and belongs to the sixth picture.
    EXPECT_EQ(MoreGame::MoreGameLinks->at(0), "");
    EXPECT_EQ(MoreGame::MoreGameLinks->at(5), "https://s/5");
    EXPECT_EQ(
        log.Count("Promotion list MoreGameImageLink holds 500 entries: the first 6 are taken"), 1);
    EXPECT_EQ(log.Count("Promotion list MoreGamesLinks holds 500 entries: the first 6 are taken, 1 "
                        "of them left empty for being longer than 2048 bytes"),
              1);
    EXPECT_EQ(log.Count("ImageURL:"), 6);
    // The stored lists stay as the catalogue sent them.
    EXPECT_EQ(prefs().GetString("MoreGameImageLink"), pictures);
}

}  // namespace
}  // namespace mj::test
