// Deals that can be named and replayed, restarted, and pairs that can be taken again.
#include <gtest/gtest.h>

#include "dealing/DealPosition.h"
#include "dealing/Maper.h"
#include "platform/Log.h"
#include "support/GameFixture.h"

namespace mj::testing {
namespace {

// Two tables count as the same when OnTable gives equal lists, so a test saves the list after one
// deal and compares it after a restart or after dealing the same id again.
class DealTest : public GameFixture {
  protected:
    // Gives one entry per table position, in Tplist order, with kNone where the position's tile is
    // no longer on the table. Equal lists therefore mean the same tile on the same position, not
    // merely the same set of tiles.
    std::vector<int32_t> OnTable() {
        std::vector<int32_t> tiles;
        for (const TablePosition& p : game().Tplist())
            tiles.push_back(game().Table().OnTable(p.GameTile) ? p.GameTile : kNone);
        return tiles;
    }
    // For deals started through the game or a button. The loop gives up after 1000 frames, so a
    // deal that does not end fails the test and does not hang it. The ASSERT leaves only this
    // helper: the calling test goes on.
    void AwaitDeal() {
        for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
        ASSERT_FALSE(game().Dealing());
    }
    // Neither lookup is checked, so the name has to be that of an object that carries a Button.
    Button& Control(const char* name) { return *engine().Find(name)->GetComponent<Button>(); }
};

TEST_F(DealTest, EveryDealHasAnIdShownAndLoggedThatDealsItsTableAgain) {
    LogCapture log(engine().log());
    Deal(2, false);
    ASSERT_TRUE(game().CurrentDeal().has_value());
    // A copy, because the deal of layout 4 below replaces the game's current deal.
    DealId id = *game().CurrentDeal();
    EXPECT_EQ(id.layout, 2);
    EXPECT_FALSE(id.hard);
    EXPECT_TRUE(log.Contains("Deal " + id.Text()));
    std::vector<int32_t> dealt = OnTable();

    game().OpenMenu();
    EXPECT_EQ(menu().LabelDeal->text, "Deal " + id.Text());
    EXPECT_TRUE(menu().ButtonRestart->gameObject().activeSelf());
    menu().NewGameMenu();
    EXPECT_FALSE(menu().ButtonRestart->gameObject().activeSelf()) << "on the main page only";
    menu().MainMenu();

    // Another deal, then the same id again: the same table.
    Deal(4, true);
    // Without a different deal in between, the comparison of the tables below would hold even if
    // dealing by id did nothing.
    EXPECT_NE(*game().CurrentDeal(), id);
    ASSERT_TRUE(game().Deal(id));
    AwaitDeal();
    EXPECT_EQ(OnTable(), dealt);
    EXPECT_FALSE(game().Deal({9, false, 1})) << "no such layout";
}

TEST_F(DealTest, RestartDealsTheSameTableFromTheMenuAndFromTheResultWindow) {
    Deal(0, true);
    std::vector<int32_t> dealt = OnTable();
    // The taken pair and the 120 frames move the removed stack and the clock away from those of a
    // fresh deal, so the checks after the restart can tell that both were reset.
    TilePair p = FirstPair();
    Touch(p[0]);
    Touch(p[1]);
    headless.Steps(120, kFrame);
    game().OpenMenu();
    menu().ButtonRestart->Click();
    // The menu and the HUD change over within the click, before the deal is waited for.
    EXPECT_FALSE(MenuShown());
    EXPECT_TRUE(game().HUD->activeSelf());
    AwaitDeal();
    EXPECT_EQ(OnTable(), dealt);
    EXPECT_TRUE(game().RemovedStack().empty());
    EXPECT_EQ(game().GameTimer, 0);

    // A lost game: the result window names the deal and deals it again.
    Tile* a = tile(game().Tplist()[0].GameTile);
    Tile* b = nullptr;
    for (Tile* t : game().TileSet())
        if (t->TyleType->CompareTag != a->TyleType->CompareTag) b = t;
    // The two tiles left differ in CompareTag and make no pair, which is a lost game.
    KeepOnly({a, b});
    ASSERT_TRUE(ResultShown());
    EXPECT_EQ(game().ResultWindow->DealText->text, "Deal " + game().CurrentDeal()->Text());
    game().ResultWindow->ButtonRestart->Click();
    EXPECT_FALSE(ResultShown());
    EXPECT_FALSE(game().ResultWindow->Fireworks->activeSelf());
    AwaitDeal();
    EXPECT_EQ(OnTable(), dealt);
    // The restart also has to bring back the 142 tiles that KeepOnly took away.
    EXPECT_EQ(game().TileCount(), 144);
    EXPECT_TRUE(game().IsGame());
}

TEST_F(DealTest, RedoTakesTheUndonePairAgainAndANewTakeForgetsIt) {
    Deal(0, true);
    TilePair first = FirstPair();
    Touch(first[0]);
    Touch(first[1]);
    TilePair second = FirstPair();
    Touch(second[0]);
    Touch(second[1]);
    // The undos give back second and then first, so redo goes the other way: Ctrl+Y takes first
    // again, Shift+Escape then second.
    headless.PressKeyOneFrame(Key::Escape);
    headless.Steps(20, kFrame);
    headless.PressKeyOneFrame(Key::Escape);
    ASSERT_TRUE(game().RemovedStack().empty());
    ASSERT_EQ(game().RedoStack().size(), 2u);

    // Ctrl+Y, Shift+Escape and the overlay's control all redo.
    engine().input().SetKeyHeld(Key::Ctrl, true);
    headless.PressKeyOneFrame(Key::Y);
    engine().input().SetKeyHeld(Key::Ctrl, false);
    EXPECT_EQ(game().RemovedStack(), (std::vector<TilePair>{first}));
    headless.PressKeyOneFrame(Key::Y);
    EXPECT_EQ(game().RemovedStack().size(), 1u) << "Y alone does nothing";
    headless.Steps(20, kFrame);
    engine().input().SetKeyHeld(Key::Shift, true);
    headless.PressKeyOneFrame(Key::Escape);
    engine().input().SetKeyHeld(Key::Shift, false);
    EXPECT_EQ(game().RemovedStack(), (std::vector<TilePair>{first, second}));
    EXPECT_TRUE(first[0]->Released() && second[1]->Released());
    EXPECT_EQ(game().TileCount(), 140);

    // This leaves second waiting for a redo. The pair taken by touch has to empty that stack, so
    // the click on HudRedo changes nothing and the removed stack holds first and other.
    game().Undo();
    TilePair other = FirstPair();
    Touch(other[0]);
    Touch(other[1]);
    EXPECT_TRUE(game().RedoStack().empty());
    Control("HudRedo").Click();
    EXPECT_EQ(game().RemovedStack().size(), 2u);
    EXPECT_EQ(game().RemovedStack().back(), other);

    // Under the menu neither undo nor redo changes the table.
    game().Undo();
    game().OpenMenu();
    // One undone pair is waiting here, so a redo that acted would bring the removed stack from 1
    // to 2.
    game().Redo();
    EXPECT_EQ(game().RemovedStack().size(), 1u);
}

// The set-up can ask for a deal at start (the window's --deal).
TEST(StartDealTest, TheSceneDealsTheAskedDealOrOpensTheMenuForABadOne) {
    // The ids differ only in their middle letter, and asked[2] chooses what to expect: a running
    // deal for H, the open menu and one error line for Q.
    for (const char* asked : {"3-H-4242", "3-Q-4242"}) {
        SCOPED_TRACE(asked);
        HeadlessEngine h(MAHJONG_ASSET_DIR, true, 5);
        h.engine().log().SetEchoToStderr(false);
        LogCapture log(h.engine().log());
        h.engine().settings().Set("startDeal", asked);
        // The flag is static and keeps its value from an earlier engine, so each pass clears it
        // before the scene loads. The setting, too, has to be in place by then.
        Game::isGamaStart = false;
        RegisterScenes(h.engine());
        h.engine().LoadSceneNow(kGameScene);
        h.Step(kFrame);
        bool good = asked[2] == 'H';
        EXPECT_EQ(Game::Instance->Menu->gameObject().activeSelf(), !good);
        EXPECT_EQ(Game::Instance->Dealing(), good);
        if (good) {
            EXPECT_EQ(Game::Instance->CurrentDeal()->Text(), asked);
        } else {
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
            EXPECT_TRUE(log.Contains("startDeal: not a deal id"));
            EXPECT_FALSE(Game::Instance->CurrentDeal().has_value());
        }
    }
}

// A game in progress asked for at start (the page's reload) goes on where it was; one that
// does not read or fit its deal is dealt from its start with one line saying why.
TEST(StartDealTest, APositionAtStartGoesOnWithItsPairsGoneOrItsDealStartsAfresh) {
    const DealId id{3, true, 4242};
    // Plays the deal on a bare TableModel, with the layout, hardness and seed of the id. Three
    // pairs are taken and one is undone, which leaves two taken and one to redo.
    TableModel scratch = Maper::EmptyTable(TileCollection::Layouts()[3]);
    Maper::GetMaper(true)->DrawAll(scratch, id.seed);
    for (int i = 0; i < 3; ++i) {
        TileIdPair pair = scratch.TakeablePairs().front();
        ASSERT_TRUE(scratch.Take(pair[0], pair[1]));
    }
    ASSERT_TRUE(scratch.Undo());
    const DealPosition played = DealPosition::Of(id, scratch, 61);
    // Unlike the text with moves=1.000, this position reads well, but its only pair cannot be
    // taken in the deal. The ASSERT makes sure of that before a game is given it.
    const DealPosition misfit{id, {{0, 1}}, {}, 5};
    ASSERT_NE(misfit.CheckAgainstDeal(), "");
    struct Case {
        std::string asked;
        const char* errorLine;  // null: the position is restored
    };
    const Case cases[] = {{played.Text(), nullptr},
                          {"3-H-4242&moves=1.000&time=5", "does not read (a pair of one position"},
                          {misfit.Text(), "does not fit deal 3-H-4242 (pair 1 cannot be taken"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        HeadlessEngine h(MAHJONG_ASSET_DIR, true, 5);
        h.engine().log().SetEchoToStderr(false);
        LogCapture log(h.engine().log());
        h.engine().settings().Set("startDeal", c.asked);
        Game::isGamaStart = false;
        RegisterScenes(h.engine());
        h.engine().LoadSceneNow(kGameScene);
        h.Step(kFrame);
        Game& game = *Game::Instance;
        EXPECT_TRUE(Game::isGamaStart);
        EXPECT_FALSE(game.Menu->gameObject().activeSelf());
        for (int i = 0; i < 1000 && game.Dealing(); ++i) h.Step(kFrame);
        ASSERT_FALSE(game.Dealing());
        EXPECT_EQ(*game.CurrentDeal(), id);
        if (!c.errorLine) {
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
            EXPECT_EQ(game.Table().TakenPairs(), scratch.TakenPairs());
            EXPECT_EQ(game.Table().RedoPairs(), scratch.RedoPairs());
            // The position holds 61 seconds, the game's timer counts milliseconds.
            EXPECT_EQ(game.GameTimer, 61000);
            EXPECT_EQ(game.CurrentPosition(), played);
            // Gone at once, no rise: the taken tiles are hidden the frame the deal is down.
            for (const TileIdPair& pair : scratch.TakenPairs())
                for (int32_t tile : pair)
                    EXPECT_FALSE(game.TileWithId(tile)->gameObject().activeSelf()) << tile;
            game.Undo();
            EXPECT_EQ(game.TileCount(), 144 - 2);
            // The first redo takes the pair just undone, the second the one undone on scratch
            // before the position was written: three pairs, so 144 - 6 = 138 tiles.
            game.Redo();
            game.Redo();
            EXPECT_EQ(game.TileCount(), 144 - 6);
        } else {
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
            EXPECT_TRUE(log.Contains(c.errorLine));
            EXPECT_EQ(game.TileCount(), 144);
            EXPECT_TRUE(game.Table().TakenPairs().empty());
            EXPECT_EQ(game.GameTimer, 0);
        }
    }
}

}  // namespace
}  // namespace mj::testing
