// The more-games pager on the headless engine: page layout, swipes, glides, auto-advance,
// selection icons, the link button and the loader.
#include <gtest/gtest.h>

#include "platform/AnchoredPosition.h"
#include "platform/ScrollRect.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessEngine.h"
#include "promo/MoreGame.h"
#include "promo/MoreGamesPager.h"
#include "promo/PagerLoader.h"

namespace mj {
namespace {

// Twenty frames a second, so the swipe times in the cases come out as whole frames: 0.2 s is four
// and 0.4 s is eight.
constexpr float kFrame = 0.05f;

// Tests name just the fields they change. Designated initialisers have to follow the order of
// declaration, so a field moved here can break the calls below.
struct PagerSetup {
    int pages = 3;
    float width = 800;
    float height = 400;
    bool horizontal = true;
    bool vertical = false;
    int startingPage = 0;
    int icons = -1;  // -1: as many as pages
    bool sprites = false;
    // The index of the one icon to be built without an Image component; -1 gives every icon one.
    int iconWithoutImage = -1;
};

class PagerTest : public ::testing::Test {
  protected:
    PagerTest() { engine().log().SetEchoToStderr(false); }

    Engine& engine() { return headless.engine(); }

    // Builds the scene but runs no frame, so a test can still set fields before the pager starts.
    // The parts are made from the outside in: the pages are in place when the pager component is
    // added, as it counts them when it starts.
    void Build(const PagerSetup& s) {
        GameObject* panel = engine().CreateObject("Panel");
        panel->AddComponent<UiElement>(Rect{0, 0, 1280, 720});
        view = engine().CreateObject("Pager", panel);
        view->AddComponent<UiElement>(Rect{240, 160, s.width, s.height});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = s.horizontal;
        scroll->vertical = s.vertical;
        GameObject* content = engine().CreateObject("Content", view);
        scroll->content = content->AddComponent<UiElement>(Rect{0, 0, s.width, s.height});
        for (int i = 0; i < s.pages; ++i) {
            GameObject* page = engine().CreateObject("Page" + std::to_string(i), content);
            page->AddComponent<UiElement>(Rect{0, 0, s.width, s.height});
            // The pages do not catch the pointer, so a swipe that starts over a page reaches the
            // scroll view behind it.
            page->AddComponent<Image>()->raycastTarget = false;
        }
        pager = view->AddComponent<MoreGamesPager>();
        pager->startingPage = s.startingPage;
        if (s.sprites) {
            // The two pictures differ in size so that a test can see the icon being resized to its
            // picture as well as the picture being changed.
            pager->unselectedPage = std::make_shared<Texture>("dot", 12, 12);
            pager->selectedPage = std::make_shared<Texture>("dot-selected", 20, 20);
        }
        GameObject* icons = engine().CreateObject("Icons", panel);
        icons->AddComponent<UiElement>(Rect{560, 600, 160, 20});
        for (int i = 0; i < (s.icons < 0 ? s.pages : s.icons); ++i) {
            GameObject* icon = engine().CreateObject("Icon" + std::to_string(i), icons);
            icon->AddComponent<UiElement>(Rect{static_cast<float>(i) * 30, 0, 12, 12});
            if (i != s.iconWithoutImage) icon->AddComponent<Image>();
        }
        pager->pageSelectionIcons = icons;
        loader = engine().CreateObject("Loader")->AddComponent<PagerLoader>();
    }

    void Start(const PagerSetup& s = {}) {
        Build(s);
        headless.Step(kFrame);
    }

    Vector2 Content() const { return scroll->ContentPosition(); }
    Rect ViewRect() const { return view->GetComponent<UiElement>()->CanvasRect(); }
    Rect PageRect(int i) const {
        return scroll->content->gameObject().Child(i)->GetComponent<UiElement>()->CanvasRect();
    }

    // The finger moves `distance` units towards the next page, over `seconds` from the
    // first movement of the drag to the release.
    void Swipe(float distance, float seconds, bool horizontal = true) {
        Rect r = ViewRect();
        Vector2 at = r.Center();
        // The next page lies to the right or below, so the finger moves left or up to pull it in.
        // Up is negative because y grows downwards.
        Vector2 towardsNext = horizontal ? Vector2{-1, 0} : Vector2{0, -1};
        Input& input = engine().input();
        input.PushPointer(PointerPhase::Down, at);
        headless.Step(kFrame);
        at = at + towardsNext * 10;  // past the drag threshold: the drag begins here
        input.PushPointer(PointerPhase::Move, at);
        headless.Step(kFrame);
        // Adding a half before the cut rounds to the nearest frame. Without it 0.2 / 0.05 could
        // come out just under 4 and lose a frame.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        // The loop starts at 1 because the step that delivers the release is itself one of the
        // frames. For 0.2 s it runs three frames and the release makes the fourth.
        for (int i = 1; i < frames; ++i) headless.Step(kFrame);
        // The distance is counted from where the drag began, so the ten units spent on passing the
        // threshold are not part of it.
        input.PushPointer(PointerPhase::Move, at + towardsNext * distance);
        input.PushPointer(PointerPhase::Up, at + towardsNext * distance);
        headless.Step(kFrame);
    }

    void SettleGlide() {
        // The cap of 400 frames is 20 s, far longer than a glide needs, and turns an endless glide
        // into a failure. The ASSERT below leaves just this helper; the calling test goes on.
        for (int i = 0; i < 400 && pager->gliding(); ++i) headless.Step(kFrame);
        ASSERT_FALSE(pager->gliding());
    }

    HeadlessEngine headless;
    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    MoreGamesPager* pager = nullptr;
    PagerLoader* loader = nullptr;
};

TEST_F(PagerTest, ThreePagesInAnEightHundredWideWindowLineUpEdgeToEdge) {
    Start();
    ASSERT_EQ(pager->pageCount(), 3);
    // These are the content positions that bring a page into the window: 800 - 800 * i for page i,
    // with 0 for the middle page because positions are measured from the centre.
    EXPECT_EQ(pager->pagePositions(), (std::vector<Vector2>{{800, 0}, {0, 0}, {-800, 0}}));
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_EQ(pager->fastSwipeThresholdMaxLimit(), 800);
    EXPECT_EQ(Content(), (Vector2{800, 0}));

    pager->SetPagePositions();
    // Laying the pages out again moves the content to half its width, 2400 / 2 = 1200, which shows
    // no page exactly. SetPage has to follow, as in the loop below.
    EXPECT_EQ(Content(), (Vector2{1200, 0}));
    EXPECT_EQ(scroll->content->rect.w, 2400);
    EXPECT_EQ(scroll->content->rect.h, 400);  // stretched over the window's height
    for (int i = 0; i < 3; ++i) {
        auto* page = scroll->content->gameObject().Child(i)->GetComponent<UiElement>();
        // A page's own offset is the opposite of the content position that shows it. Page 0 sits
        // at -800 and is shown at 800, so the two cancel out.
        EXPECT_EQ(GetAnchoredPosition(*page).x, -800.0f + 800.0f * static_cast<float>(i));
    }
    // Showing a page puts it exactly over the window.
    for (int i = 0; i < 3; ++i) {
        pager->SetPage(i);
        EXPECT_EQ(PageRect(i).x, ViewRect().x) << i;
        EXPECT_EQ(PageRect(i).y, ViewRect().y) << i;
    }
}

TEST_F(PagerTest, VerticalPagesRunTopToBottom) {
    Start({.horizontal = false, .vertical = true});
    EXPECT_FALSE(pager->horizontal());
    // The signs are reversed against the horizontal layout, -400 + 400 * i, because the content
    // has to move up to show a lower page.
    EXPECT_EQ(pager->pagePositions(), (std::vector<Vector2>{{0, -400}, {0, 0}, {0, 400}}));
    EXPECT_EQ(PageRect(0).y, ViewRect().y);
    EXPECT_LT(PageRect(0).y, PageRect(1).y);  // the next page lies below

    Swipe(150, 0.2f, false);  // finger up: towards the next page
    SettleGlide();
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(PageRect(1).y, ViewRect().y);
}

TEST_F(PagerTest, StartingPageIsClampedToTheLastPage) {
    // Three pages have the indexes 0 to 2, so 7 is taken as 2 and the content starts at -800.
    Start({.startingPage = 7});
    EXPECT_EQ(pager->currentPage(), 2);
    EXPECT_EQ(Content(), (Vector2{-800, 0}));
}

struct SwipeCase {
    const char* name;
    int fromPage;
    float distance;  // towards the next page; negative: towards the previous one
    float seconds;
    int endsOn;
    friend void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }
};

class PagerSwipeTest : public PagerTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(PagerSwipeTest, ReleaseGlidesToTheExpectedPage) {
    const SwipeCase& c = GetParam();
    Start();
    pager->SetPage(c.fromPage);
    Swipe(c.distance, c.seconds);
    SettleGlide();
    EXPECT_EQ(pager->currentPage(), c.endsOn);
    // The position has to be exact, not merely near: a glide ends by setting the target itself.
    EXPECT_EQ(Content(), pager->pagePositions()[static_cast<size_t>(c.endsOn)]);
}

// A release counts as a swipe if it is quick, long enough and shorter than a page; otherwise the
// nearest page wins. In 0.2 s, 150 units are a swipe. In 0.4 s they are not: the content is near
// 650, closer to 800 than to 0, and page 0 stays. A slow drag of 500 leaves it near 300, closer to
// page 1. A quick 900 is over the maximum of 800, but ends near -100, again closest to page 1.
// Swipes past either end stay on the end page.
INSTANTIATE_TEST_SUITE_P(Swipes, PagerSwipeTest,
                         ::testing::Values(SwipeCase{"FastSwipeGoesToTheNextPage", 0, 150, 0.2f, 1},
                                           SwipeCase{"SlowDragSettlesOnTheNearest", 0, 150, 0.4f,
                                                     0},
                                           SwipeCase{"SlowDragPastHalfAPage", 0, 500, 0.4f, 1},
                                           SwipeCase{"ShortFastMoveIsNoSwipe", 1, 90, 0.1f, 1},
                                           SwipeCase{"FastSwipeBack", 1, -150, 0.2f, 0},
                                           SwipeCase{"WholePageOrMoreIsNoSwipe", 0, 900, 0.2f, 1},
                                           SwipeCase{"LastPageStaysLast", 2, 150, 0.2f, 2},
                                           SwipeCase{"FirstPageStaysFirst", 0, -150, 0.2f, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PagerTest, NearestPageTiesGoToTheLowerIndex) {
    Start();
    // Starting from page 2 makes sure that neither answer below is just the current page.
    pager->SetPage(2);
    // 400 is equally far from 800 and from 0. The first page found keeps its place, as a later one
    // has to be strictly nearer.
    scroll->SetContentPosition({400, 0});  // halfway between pages 0 and 1
    EXPECT_EQ(pager->GetNearestPage(), 0);
    scroll->SetContentPosition({-400, 0});
    EXPECT_EQ(pager->GetNearestPage(), 1);
}

TEST_F(PagerTest, AGlideLandsExactlyStopsTheScrollViewAndRestartsTheTimer) {
    Start();
    // One second passes so that the timer is clearly above zero and its reset can be seen, yet not
    // enough for the pager to advance by itself.
    headless.Steps(20, kFrame);
    // This speed stands for a scroll view still coasting. If the glide left it in place, the
    // content would drift off the page after landing.
    scroll->velocity = {300, 0};
    pager->NextScreen();
    int frames = 0;
    while (pager->gliding() && frames < 400) {
        headless.Step(kFrame);
        ++frames;
    }
    ASSERT_FALSE(pager->gliding());
    EXPECT_GT(frames, 3);  // a glide, not a jump
    EXPECT_EQ(Content(), (Vector2{0, 0}));
    EXPECT_EQ(scroll->velocity, (Vector2{0, 0}));
    EXPECT_FLOAT_EQ(pager->pageChangerTime, kFrame);  // reset on arrival, then this frame
}

TEST_F(PagerTest, LeftAloneItAdvancesEveryFewSecondsAndWrapsAfterTheLast) {
    LogCapture log(engine().log());
    Start({.startingPage = 2});
    // Together with the frame in Start() these are 71 frames, 3.55 s. Two more make 3.65 s, so the
    // advance has to fall between the two.
    for (int i = 0; i < 70; ++i) headless.Step(kFrame);  // 3.5 s: not yet
    EXPECT_EQ(log.Count("ChangerPager"), 0);
    headless.Steps(2, kFrame);
    EXPECT_EQ(log.Count("ChangerPager"), 1);
    EXPECT_EQ(log.Count("Ended"), 1);
    // The current page changes as soon as the advance begins; the content follows during the
    // glide.
    EXPECT_EQ(pager->currentPage(), 0);
    SettleGlide();
    EXPECT_EQ(Content(), (Vector2{800, 0}));

    // From a first page the advance goes on to the second, without "Ended".
    for (int i = 0; i < 80 && pager->currentPage() == 0; ++i) headless.Step(kFrame);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(log.Count("Ended"), 1);
}

TEST_F(PagerTest, ButtonsGlideToTheNeighbouringPagesReadWhenClicked) {
    // Build() is used without Start() because the buttons have to be assigned before the first
    // frame, in which the pager connects to them.
    Build({});
    auto button = [&](const char* name) {
        GameObject* o = engine().CreateObject(name);
        o->AddComponent<UiElement>(Rect{0, 0, 40, 40});
        return o->AddComponent<Button>();
    };
    Button* next = button("Next");
    Button* previous = button("Previous");
    pager->nextButton = &next->gameObject();
    pager->prevButton = &previous->gameObject();
    headless.Step(kFrame);
    next->Click();
    // No frame runs between the clicks. The second one already counts from page 1 and leads to
    // page 2, so quick clicks add up even while a glide is on its way.
    next->Click();
    EXPECT_EQ(pager->currentPage(), 2);
    // Unlike the timed advance, the button does not wrap: on the last page it changes nothing.
    next->Click();
    EXPECT_EQ(pager->currentPage(), 2);
    previous->Click();
    EXPECT_EQ(pager->currentPage(), 1);
    SettleGlide();
    // The glide ends at page 1, the target of the last click, whatever the earlier clicks had
    // asked for.
    EXPECT_EQ(Content(), (Vector2{0, 0}));
}

TEST_F(PagerTest, ScrollViewWithBothOrNeitherDirectionWarnsAndRunsHorizontally) {
    for (bool both : {true, false}) {
        // The second round builds another pager in the same engine, so a new capture is needed;
        // otherwise the warning of the first round would satisfy the check.
        LogCapture log(headless.engine().log());
        Start({.horizontal = both, .vertical = both});
        EXPECT_TRUE(log.Contains(
            "Confusing setting of horizontal/vertical direction. Default set to horizontal."));
        EXPECT_TRUE(pager->horizontal());
        EXPECT_EQ(pager->pagePositions()[0], (Vector2{800, 0}));
        EXPECT_EQ(scroll->horizontal, both);  // the scroll view's own flags stay
    }
}

TEST_F(PagerTest, SelectionIconsFollowTheShownPage) {
    Start({.sprites = true});
    ASSERT_TRUE(pager->showPageSelection());
    auto icon = [&](int i) { return pager->pageSelectionIcons->Child(i)->GetComponent<Image>(); };
    EXPECT_EQ(icon(0)->sprite, pager->selectedPage);
    EXPECT_EQ(icon(0)->gameObject().GetComponent<UiElement>()->rect.w, 20);  // natural size
    // At the start just the icon of the shown page is given a picture. The others keep what the
    // scene gave them until their page has been shown and left.
    EXPECT_EQ(icon(1)->sprite, nullptr);
    pager->NextScreen();
    SettleGlide();
    EXPECT_EQ(icon(0)->sprite, pager->unselectedPage);
    EXPECT_EQ(icon(0)->gameObject().GetComponent<UiElement>()->rect.w, 12);
    EXPECT_EQ(icon(1)->sprite, pager->selectedPage);
}

TEST_F(PagerTest, WrongIconCountWarnsAndLeavesTheIconsAlone) {
    LogCapture log(engine().log());
    Start({.startingPage = 1, .icons = 4, .sprites = true});
    EXPECT_TRUE(log.Contains(
        "Different count of pages and selection icons - will not show page selection"));
    EXPECT_FALSE(pager->showPageSelection());
    // A page change is made as well, so that both the start and the later update are shown to
    // leave the icons alone.
    pager->NextScreen();
    SettleGlide();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pager->pageSelectionIcons->Child(i)->GetComponent<Image>()->sprite, nullptr);
}

TEST_F(PagerTest, AnIconWithoutAnImageIsReportedAndPassedOver) {
    LogCapture log(engine().log());
    Start({.sprites = true, .iconWithoutImage = 1});
    EXPECT_TRUE(log.Contains("Page selection icon at position 1 is missing Image component"));
    // Two moves take the selection onto page 1 and off it again, so the icon without an image is
    // met both when it would be selected and when it would be cleared.
    pager->NextScreen();
    SettleGlide();
    pager->NextScreen();
    SettleGlide();
    EXPECT_EQ(pager->pageSelectionIcons->Child(2)->GetComponent<Image>()->sprite,
              pager->selectedPage);
}

TEST_F(PagerTest, OpenURlOpensTheShownPagesLinkOnly) {
    LogCapture log(engine().log());
    Start({.pages = 4});
    *loader->SelectedOpenURL = {"https://store.example/a", "market://details?id=b"};
    // The page index picks the link, so page 1 opens the second entry.
    pager->SetPage(1);
    pager->OpenURl();
    EXPECT_EQ(headless.shell().openedUrls, (std::vector<std::string>{"market://details?id=b"}));
    log.Clear();
    // Four pages share two links. Index 2 is the first one past the end of the list, and a page
    // without a link opens nothing and logs nothing.
    for (int page : {2, 3}) {
        pager->SetPage(page);
        pager->OpenURl();
    }
    EXPECT_EQ(headless.shell().openedUrls.size(), 1u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PagerTest, OpenURlRefusesLinksOfOtherSchemesWithOneLine) {
    LogCapture log(engine().log());
    Start();
    *loader->SelectedOpenURL = {"javascript:alert(1)", "file:///etc/passwd", "intent://x"};
    for (int page = 0; page < 3; ++page) {
        pager->SetPage(page);
        pager->OpenURl();
    }
    EXPECT_TRUE(headless.shell().openedUrls.empty());
    // One warning for each refused click: three pages, three links, three lines.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
}

TEST_F(PagerTest, OpenURlWithoutALoaderLogsNullReference) {
    LogCapture log(engine().log());
    Start();
    engine().Destroy(&loader->gameObject());
    headless.Step(kFrame);
    // The loader has been destroyed by now, so a pointer still held by the pager would lead to a
    // dead object. Setting it to null gives the pager a state it can test.
    pager->ref_pageLoader = nullptr;
    pager->OpenURl();
    EXPECT_TRUE(log.Contains("Null Reference"));
    EXPECT_TRUE(headless.shell().openedUrls.empty());
}

class PagerLoaderTest : public PagerTest {
  protected:
    // Page i gets the same index in all three of the loader's lists, so a picture or link taken
    // from the wrong place shows up by its name. No frame runs here, which leaves room to publish
    // before the loader starts.
    void BuildWithOwnPages() {
        Build({});
        for (int i = 0; i < 3; ++i) {
            // The scene shows each page's own picture from the start.
            auto own = std::make_shared<Texture>("own" + std::to_string(i), 8, 8);
            Image* image = scroll->content->gameObject().Child(i)->GetComponent<Image>();
            image->sprite = own;
            loader->UIImage.push_back(image);
            loader->LargeGame->push_back(own);
            loader->SelectedOpenURL->push_back("https://own.example/" + std::to_string(i));
        }
    }
    TexturePtr Picture(int i) {
        return scroll->content->gameObject().Child(i)->GetComponent<Image>()->sprite;
    }
    // Publishes as the catalogue keeper does; what it publishes goes with it.
    void Publish(std::shared_ptr<MoreGame::LinkList> links,
                 std::shared_ptr<MoreGame::PictureList> pictures = nullptr) {
        // The lists are static and would outlive a test on their own. Creating a keeper in this
        // engine ties them to it.
        engine().CreateObject("MoreGame")->AddComponent<MoreGame>();
        MoreGame::MoreGameLinks = std::move(links);
        MoreGame::moreGameImage = std::move(pictures);
    }
};

TEST_F(PagerLoaderTest, WithoutDownloadsThePagesShowTheirOwnPictures) {
    BuildWithOwnPages();
    Publish(std::make_shared<MoreGame::LinkList>(MoreGame::LinkList{"https://x"}));
    headless.Step(kFrame);
    EXPECT_EQ(Picture(0)->Name(), "own0");
    EXPECT_EQ(Picture(2)->Name(), "own2");
    // Links were published but pictures were not, and the loader then keeps its own links as well.
    // The two lists are taken together or not at all.
    EXPECT_EQ(loader->SelectedOpenURL->front(), "https://own.example/0");
}

TEST_F(PagerLoaderTest, TakesThePublishedListsThemselves) {
    BuildWithOwnPages();
    Publish(std::make_shared<MoreGame::LinkList>(MoreGame::LinkList{"https://a", "https://b"}),
            std::make_shared<MoreGame::PictureList>(2));
    (*MoreGame::moreGameImage)[0] = std::make_shared<Texture>("downloaded0", 8, 8);
    headless.Step(kFrame);

    EXPECT_EQ(Picture(0)->Name(), "downloaded0");
    EXPECT_EQ(Picture(1)->Name(), "own1");  // not arrived yet: keeps its present picture
    EXPECT_EQ(Picture(2)->Name(), "own2");  // no picture at its index
    // This compares pointers, not contents: the loader shares the published list, so later changes
    // to it are seen without copying.
    EXPECT_EQ(loader->SelectedOpenURL, MoreGame::MoreGameLinks);

    // A picture arriving later shows in the loader's list, not on the page until a rebuild.
    (*MoreGame::moreGameImage)[1] = std::make_shared<Texture>("downloaded1", 8, 8);
    EXPECT_EQ((*loader->LargeGame)[1]->Name(), "downloaded1");
    EXPECT_EQ(Picture(1)->Name(), "own1");
    // The loader's list already holds the new picture; this call sets it on the page.
    loader->OverRideImage();
    EXPECT_EQ(Picture(1)->Name(), "downloaded1");
}

}  // namespace
}  // namespace mj
