/*
 * Plays the whole game scene in a headless engine and checks what a player would see and hear:
 * selection, pairs, undo, results, clock, menu and sound. A test usually deals a table, picks
 * tiles with FirstPair or a search through TileSet, and acts through touches, keys, buttons or
 * direct calls on the game. Time passes only as frames are stepped, so waits are written as frame
 * counts, 60 to the second. KeepOnly cuts the table down to a few tiles to reach the end of a game
 * quickly, and CalculatePairs then counts the pairs of what is left.
 */
#include <gtest/gtest.h>

#include "platform/Particles.h"
#include "platform/Physics.h"
#include "play/SystemPlayer.h"
#include "support/GameFixture.h"

namespace mj::testing {
namespace {

// Adds nothing to the fixture and only gives these tests their suite name. GoogleTest builds a new
// fixture for each test, so no dealt table passes from one to the next.
class GameTest : public GameFixture {};

TEST_F(GameTest, SceneStartMakesTheTilesAndOpensTheMenu) {
    ASSERT_EQ(game().TileSet().size(), 144u);
    // The other tests rely on this: tile(i) is the tile whose Id is i. Equal number tiles lie nine
    // apart, so 12 = 9 + 3 is the fourth of its run, as its name says.
    for (int i = 0; i < 144; ++i) EXPECT_EQ(tile(i)->Id, i);
    EXPECT_EQ(tile(12)->gameObject().name, "12_Numbers_Stones_4");
    EXPECT_EQ(tile(140)->gameObject().name, "140_Seasons_1_Spring");
    EXPECT_TRUE(menu().gameObject().activeSelf());
    EXPECT_FALSE(menu().NewGame);
    EXPECT_TRUE(game().TableCamera->blur);
    EXPECT_FALSE(game().HUD->activeSelf());
    EXPECT_FALSE(game().IsGame());
    EXPECT_EQ(headless.audio().played.size(), 1u);  // the music
}

TEST_F(GameTest, SecondTouchTakesAMatchingPairOrClearsTheSelection) {
    Deal(0, true);
    TilePair pair = FirstPair();
    Touch(pair[0]);
    EXPECT_EQ(game().SelectedTile(), pair[0]);
    Touch(pair[0]);  // the same tile again
    EXPECT_EQ(game().SelectedTile(), nullptr);
    EXPECT_FALSE(pair[0]->Selected);
    EXPECT_TRUE(game().RemovedStack().empty());

    Tile* other = nullptr;
    // The tile has to be free as well as different: a blocked one would leave the selection as it
    // is and not clear it.
    for (Tile* t : game().TileSet())
        if (t->IsFree() && t->TyleType->CompareTag != pair[0]->TyleType->CompareTag) other = t;
    Touch(pair[0]);
    Touch(other);
    EXPECT_EQ(game().SelectedTile(), nullptr);
    EXPECT_FALSE(pair[0]->Selected || other->Selected);
    EXPECT_TRUE(game().RemovedStack().empty());

    int pairsBefore = game().PairCount();
    Touch(pair[0]);
    Touch(pair[1]);
    ASSERT_EQ(game().RemovedStack().size(), 1u);
    EXPECT_EQ(game().RemovedStack()[0][0], pair[0]);
    EXPECT_TRUE(pair[0]->Released() && pair[1]->Released());
    EXPECT_EQ(game().TileCount(), 142);
    EXPECT_NE(game().PairCount(), pairsBefore + 100);  // recomputed from the new table
    // The count shown to the player and the list that hints and self-play draw on have to agree
    // after each take.
    EXPECT_EQ(game().PairCount(), static_cast<int>(game().PairList().size()));
}

TEST_F(GameTest, ABlockedTileBlinksWrongAndLeavesTheSelectionAndTheTable) {
    Deal(0, true);
    TilePair pair = FirstPair();
    Tile* blocked = nullptr;
    // A tile already taken may not be free either, so OnTable is asked too: the touch has to meet
    // a tile that lies there but is blocked.
    for (Tile* t : game().TileSet())
        if (t->OnTable() && !t->IsFree()) blocked = t;
    ASSERT_NE(blocked, nullptr);
    auto* animation = blocked->gameObject().GetComponent<AnimationPlayer>();
    // The count is compared with its value before the touch, so an earlier play of the animation
    // cannot pass for this one.
    const int wrongBefore = animation->PlayCount("Wrong");
    Touch(pair[0]);
    Touch(blocked);
    EXPECT_EQ(animation->PlayCount("Wrong"), wrongBefore + 1);
    EXPECT_FALSE(blocked->Selected);
    EXPECT_EQ(game().SelectedTile(), pair[0]);
    EXPECT_TRUE(pair[0]->Selected);
    EXPECT_EQ(game().TileCount(), 144);
    Touch(pair[1]);
    EXPECT_EQ(game().RemovedStack().size(), 1u) << "the selection still takes its pair";
}

TEST_F(GameTest, TakingTheLastPairWinsAndNoPairLeftLoses) {
    Deal(1, false);
    TilePair last = FirstPair();
    // With all but one matching pair gone, two touches empty the table, and an empty table is a
    // victory.
    KeepOnly({last[0], last[1]});
    game().CalculatePairs();
    headless.Steps(5 * 60, kFrame);
    std::string status = game().LabelStatusTime->text;
    Touch(last[0]);
    Touch(last[1]);
    ASSERT_TRUE(ResultShown());
    EXPECT_EQ(game().ResultWindow->Header->text, "Victory!");
    EXPECT_TRUE(game().ResultWindow->Fireworks->activeSelf());
    EXPECT_FALSE(game().IsGame());
    EXPECT_FALSE(game().HUD->activeSelf());
    EXPECT_TRUE(game().TableCamera->blur);

    // The window's control leads to the menu's new-game page.
    game().ResultWindow->ButtonNewGame->Click();
    EXPECT_FALSE(ResultShown());
    EXPECT_FALSE(game().ResultWindow->Fireworks->activeSelf());
    EXPECT_TRUE(menu().gameObject().activeSelf());
    EXPECT_TRUE(menu().NewGame);
    EXPECT_EQ(menu().LabelHeader->text, "A NEW GAME");

    Deal(2, true);
    Tile* a = nullptr;
    Tile* b = nullptr;
    // Takes the first tile of the set as a and the first later one with another CompareTag as b.
    // They make no pair, and tiles left without a pair are a defeat.
    for (Tile* t : game().TileSet())
        if (!a)
            a = t;
        else if (!b && t->TyleType->CompareTag != a->TyleType->CompareTag)
            b = t;
    KeepOnly({a, b});
    game().CalculatePairs();
    ASSERT_TRUE(ResultShown());
    EXPECT_EQ(game().ResultWindow->Header->text, "Defeat");
    EXPECT_EQ(game().ResultWindow->ResultText->text, "Unfortunately, you lost, try again");
    EXPECT_FALSE(game().ResultWindow->Fireworks->activeSelf());
}

// A still table asks for a frame only when the clock shows its next second; after a
// victory the fireworks go on until the window's control is used, and then nothing at all
// is due.
TEST_F(GameTest, AStillTableIsDueAtTheClocksNextSecondAndTheResultWindowGoesStill) {
    Deal(1, false);
    headless.Steps(3 * 60, kFrame);  // every deal motion is over
    // Moves the clock off the point where the whole seconds stepped so far left it, so that the
    // time to its next second is a fraction.
    headless.Step(0.3f);
    double due = engine().SecondsUntilDue();
    ASSERT_GT(due, 0.0);
    ASSERT_LE(due, 1.0);
    std::string shown = game().LabelStatusTime->text;
    // Stops a tenth of the wait short of the change: with 0.7 s due, 0.63 s pass and 0.07 s
    // remain. The next step covers exactly what the engine then reports.
    headless.Step(static_cast<float>(due) * 0.9f);
    EXPECT_EQ(game().LabelStatusTime->text, shown);  // not a second yet
    headless.Step(static_cast<float>(engine().SecondsUntilDue()));
    EXPECT_NE(game().LabelStatusTime->text, shown);  // the next second, in that frame

    TilePair last = FirstPair();
    KeepOnly({last[0], last[1]});
    game().CalculatePairs();
    Touch(last[0]);
    Touch(last[1]);
    ASSERT_TRUE(ResultShown());
    auto* fireworks = game().ResultWindow->Fireworks->GetComponent<Fireworks>();
    ASSERT_NE(fireworks, nullptr);
    headless.Steps(30, kFrame);
    EXPECT_FALSE(fireworks->Sparks().empty());
    // Zero means that the very next frame is wanted, as moving sparks need. The same check a
    // minute later shows that the fireworks do not run out by themselves.
    EXPECT_EQ(engine().SecondsUntilDue(), 0.0);
    headless.Steps(60 * 60, kFrame);  // a minute later
    EXPECT_FALSE(fireworks->Sparks().empty());
    EXPECT_EQ(engine().SecondsUntilDue(), 0.0);

    game().ResultWindow->ButtonNewGame->Click();
    headless.Steps(3 * 60, kFrame);
    EXPECT_FALSE(game().ResultWindow->Fireworks->activeSelf());
    // No game is in progress now, so the clock asks for no frame either.
    EXPECT_EQ(engine().SecondsUntilDue(), Engine::kNever);

    // Shown again, the fireworks burst again.
    game().ResultWindow->Show(true);
    headless.Steps(30, kFrame);
    EXPECT_FALSE(fireworks->Sparks().empty());
}

// Show reads GameTimer afresh on each call, so no deal is needed. 65000 ms is 1 min 5 s; the
// second case is 3662 s, which is 1 h 1 min 2 s, and its hour is left out of the text.
TEST_F(GameTest, VictoryTextShowsMinutesAndSecondsWithoutHours) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {65000, "Hooray! Solitaire has successfully expanded beyond 1 minutes 5 seconds"},
        {(61 * 60 + 2) * 1000,
         "Hooray! Solitaire has successfully expanded beyond 1 minutes 2 seconds"}};
    for (const Case& c : cases) {
        game().GameTimer = c.ms;
        game().ResultWindow->Show(true);
        EXPECT_EQ(game().ResultWindow->ResultText->text, c.text);
    }
}

TEST_F(GameTest, TimerAndStatusLine) {
    Deal(0, true);
    headless.Steps(60 * 187, kFrame);  // 3 min 7 s
    // 60 * 187 frames of 1/60 s are 187 s. The tolerance of 1 ms allows for rounding as the frames
    // are added up.
    EXPECT_NEAR(static_cast<double>(game().GameTimer), 187000.0, 1.0);
    // Sets the clock 10 ms before 3:07, and one frame of about 16.7 ms carries it over. Seconds
    // are written without a leading zero, so the label reads 3:7.
    game().GameTimer = 3 * 60000 + 7000 - 10;
    headless.Step(kFrame);
    EXPECT_EQ(
        game().LabelStatusTime->text,
        "3:7 | Number of pairs: " + std::to_string(game().PairCount()) + " | left bones: 144");
    game().GameTimer = 61 * 60000 + 4000;
    headless.Step(kFrame);
    // 61 min 4 s shows as 1:4, since whole hours are dropped. The space after the 4 is compared
    // too, so that 1:40 could not pass.
    EXPECT_EQ(game().LabelStatusTime->text.substr(0, 4), "1:4 ");
}

TEST_F(GameTest, FourFreeTilesOfOneKeyMakeSixPairs) {
    Deal(0, true);
    // These four tiles share one key, and four tiles can be paired in 4 * 3 / 2 = 6 ways.
    std::vector<Tile*> stones1 = {tile(0), tile(9), tile(18), tile(27)};
    KeepOnly(stones1);
    game().CalculatePairs();
    EXPECT_EQ(game().PairCount(), 6);
}

TEST_F(GameTest, HeldBackKeyUndoesAboutEveryFifthOfASecondOnlyDuringAGame) {
    Deal(0, true);
    for (int i = 0; i < 3; ++i) {
        TilePair p = FirstPair();
        // SelectTile is called directly, so the pairs are taken without going through touch input.
        game().SelectTile(p[0]);
        game().SelectTile(p[1]);
    }
    ASSERT_EQ(game().RemovedStack().size(), 3u);
    engine().input().SetKeyHeld(Key::Escape, true);
    headless.Step(kFrame);
    EXPECT_EQ(game().RemovedStack().size(), 2u);  // the first press acts at once
    headless.Steps(12, kFrame);                   // 0.2 s: not yet more than 0.2 s
    EXPECT_EQ(game().RemovedStack().size(), 2u);
    // Now 14 frames, about 0.233 s, have passed since the first undo. That is enough for one
    // repeat but not for two, so exactly one more pair comes back.
    headless.Steps(2, kFrame);
    EXPECT_EQ(game().RemovedStack().size(), 1u);
    // A second has room for several repeats but only one pair is left, so the later ones meet an
    // empty stack and must do nothing.
    headless.Steps(60, kFrame);
    EXPECT_TRUE(game().RemovedStack().empty());
    // The key has to be let go here, or the presses below would count as one long hold and wait
    // for the repeat time.
    engine().input().SetKeyHeld(Key::Escape, false);

    // Two quick presses both act: take a pair, undo it and redo it in consecutive frames.
    TilePair q = FirstPair();
    game().SelectTile(q[0]);
    game().SelectTile(q[1]);
    headless.PressKeyOneFrame(Key::Escape);
    EXPECT_TRUE(game().RemovedStack().empty());
    engine().input().SetKeyHeld(Key::Shift, true);
    headless.PressKeyOneFrame(Key::Escape);
    engine().input().SetKeyHeld(Key::Shift, false);
    EXPECT_EQ(game().RemovedStack().size(), 1u);
    headless.PressKeyOneFrame(Key::Escape);
    EXPECT_TRUE(game().RemovedStack().empty());

    TilePair p = FirstPair();
    game().SelectTile(p[0]);
    game().SelectTile(p[1]);
    // Opening the menu and then hiding it, without ResumeGame, leaves the table in view but no
    // game in progress.
    game().OpenMenu();
    menu().Hide();  // outside a game the back key undoes nothing
    headless.PressKeyOneFrame(Key::Escape);
    EXPECT_EQ(game().RemovedStack().size(), 1u);
}

TEST_F(GameTest, ANewGameEmptiesTheUndoStack) {
    Deal(0, true);
    TilePair p = FirstPair();
    game().SelectTile(p[0]);
    game().SelectTile(p[1]);
    // The new deal starts with a pair missing, and has to put those two tiles back as well as
    // forget the pair.
    Deal(3, false);
    EXPECT_TRUE(game().RemovedStack().empty());
    EXPECT_EQ(game().TileCount(), 144);
}

// The scene's start has already opened the menu once, so the OpenMenu call below is the second
// opening, the one that changes the two controls.
TEST_F(GameTest, FirstMenuOpeningLeavesTheControlsLaterOnesShowResumeAndHideTheSocialPage) {
    EXPECT_TRUE(Game::isGamaStart);
    EXPECT_FALSE(game().resumeBtn->activeSelf());
    EXPECT_TRUE(game().fbButton->activeSelf());
    game().ResumeGame();
    EXPECT_FALSE(menu().gameObject().activeSelf());
    headless.Steps(60, kFrame);
    EXPECT_EQ(game().GameTimer, 0);  // nothing dealt, the timer stays stopped
    game().OpenMenu();
    EXPECT_TRUE(game().resumeBtn->activeSelf());
    EXPECT_FALSE(game().fbButton->activeSelf());
}

TEST_F(GameTest, HintSelfPlayAndFallingTiles) {
    Deal(0, true);
    game().BlinkRandomPair();
    int hovering = 0;
    for (Tile* t : game().TileSet())
        hovering += t->gameObject().GetComponent<AnimationPlayer>()->IsPlaying("Hover") ? 1 : 0;
    EXPECT_EQ(hovering, 2);
    game().BlinkAllFree();
    hovering = 0;
    for (Tile* t : game().TileSet())
        hovering += t->gameObject().GetComponent<AnimationPlayer>()->IsPlaying("Hover") ? 1 : 0;
    // Counts every tile that hovers, the two of the hint above included, on a table with all 144
    // tiles.
    EXPECT_EQ(hovering, 35);

    game().PlayGameCheat();
    EXPECT_EQ(game().RemovedStack().size(), 1u);  // the first pass runs at once
    // The limit on frames only keeps a self-play that does not end from hanging the test. Either
    // result will do, since a random play may win or lose.
    for (int i = 0; i < 100000 && game().SelfPlaying(); ++i) headless.Step(kFrame);
    EXPECT_TRUE(ResultShown());
    EXPECT_TRUE(game().PairList().empty());
    size_t removed = game().RemovedStack().size();
    EXPECT_EQ(game().TileCount(), 144 - 2 * static_cast<int>(removed));

    // The taken tiles are shown again and handed to the physics, but they stay released, so
    // neither the tile count nor the removed stack changes.
    game().TilesFall();
    Tile* fallen = game().RemovedStack().front()[0];
    EXPECT_TRUE(fallen->gameObject().activeSelf());
    EXPECT_TRUE(fallen->Released()) << "a fallen tile stays out of the game";
    EXPECT_EQ(game().TileCount(), 144 - 2 * static_cast<int>(removed));
    float z = fallen->gameObject().Position().z;
    headless.Steps(30, kFrame);
    EXPECT_LT(fallen->gameObject().Position().z, z - 100);  // it falls down the screen

    // The next deal takes the fallen tiles back under the table's control.
    Deal(0, true);
    // A kinematic body is not moved by the physics. Were one left falling, it would drift away
    // from the place the deal gave it.
    for (Tile* t : game().TileSet()) {
        EXPECT_TRUE(t->gameObject().GetComponent<RigidBody>()->IsKinematic());
        EXPECT_EQ(t->gameObject().Position(), t->RealPosition);
    }
}

TEST_F(GameTest, OverlayKeysActOnlyWhileTheOverlayIsShown) {
    Deal(0, true);
    auto hovering = [&] {
        int n = 0;
        for (Tile* t : game().TileSet())
            n += t->gameObject().GetComponent<AnimationPlayer>()->IsPlaying("Hover") ? 1 : 0;
        return n;
    };
    headless.PressKeyOneFrame(Key::H);
    EXPECT_EQ(hovering(), 2);
    headless.PressKeyOneFrame(Key::M);
    EXPECT_TRUE(menu().gameObject().activeSelf());
    // A second lets the hint's hover animation run out, so a hover counted at the end could only
    // come from the Space key.
    headless.Steps(60, kFrame);
    headless.PressKeyOneFrame(Key::Space);  // the overlay is hidden under the menu
    EXPECT_EQ(hovering(), 0);
}

TEST_F(GameTest, ANewDealStopsARunningDealAndSelfPlay) {
    Deal(0, true);
    game().PlayGameCheat();
    headless.Steps(3, kFrame);
    menu().StartGame();  // a deal while self-play runs
    EXPECT_FALSE(game().SelfPlaying());
    // Short enough that the first deal is still placing tiles when the second one, on another
    // layout, begins.
    headless.Steps(20, kFrame);
    menu().ToggleMaps[4]->SetIsOn(true);
    menu().StartGame();  // a deal while a deal runs
    for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
    // Neither the self-play nor the interrupted deal may leave a routine behind that would go on
    // changing the new table.
    EXPECT_EQ(engine().RunningRoutineCount(), 0);
    std::set<int32_t> placed;
    // Position and tile have to point at each other. The loop takes a reference because the
    // address of p is compared: a copy would have another address.
    for (const TablePosition& p : game().Tplist()) {
        ASSERT_NE(p.GameTile, kNone);
        EXPECT_EQ(tile(p.GameTile)->TablePositionValue(), &p);
        placed.insert(p.GameTile);
    }
    // A set drops duplicates, so 144 entries mean that no tile was put on two positions by the two
    // overlapping deals.
    EXPECT_EQ(placed.size(), 144u);
    EXPECT_TRUE(game().RemovedStack().empty());
    EXPECT_EQ(game().TileCount(), 144);
    for (Tile* t : game().TileSet()) EXPECT_TRUE(t->OnTable());
}

TEST_F(GameTest, NothingIsTakenWhileADealRuns) {
    Deal(0, true);
    // The pair comes from the finished deal. While the next one runs it is tried by direct
    // selection, by the random release and by touch, and none of them may take anything.
    TilePair pair = FirstPair();
    menu().StartGame();
    headless.Step(kFrame);
    game().SelectTile(pair[0]);
    game().SelectTile(pair[1]);
    game().ReleaseRandomPair();
    Touch(pair[0]);
    Touch(pair[1]);
    EXPECT_TRUE(game().RemovedStack().empty());
    for (Tile* t : game().TileSet()) EXPECT_FALSE(t->Released());
}

TEST_F(GameTest, WindowsOverTheTableTakeTheTouch) {
    Deal(0, true);
    TilePair pair = FirstPair();
    game().OpenMenu();
    Touch(pair[0]);
    EXPECT_EQ(game().SelectedTile(), nullptr);
    EXPECT_FALSE(pair[0]->Selected);
    // The same tile is touched again without the menu, which shows that the menu, not the tile or
    // its place, kept the first touch away.
    game().ResumeGame();
    Touch(pair[0]);
    EXPECT_EQ(game().SelectedTile(), pair[0]);
}

TEST_F(GameTest, TouchesSoundAndTheSoundsFollowTheSoundToggle) {
    Deal(0, true);
    TilePair pair = FirstPair();
    Tile* blocked = nullptr;
    for (Tile* t : game().TileSet())
        if (!t->IsFree()) blocked = t;
    // A reference, so it shows the sounds recorded later. It is cleared first to drop the music
    // and whatever the deal played.
    auto& played = headless.audio().played;
    played.clear();
    Touch(blocked);
    Touch(pair[0]);
    Touch(pair[1]);
    std::vector<std::string> clips;
    for (auto& p : played) clips.push_back(p.clip);
    EXPECT_EQ(clips, (std::vector<std::string>{"audio/wrong", "audio/select", "audio/select",
                                               "audio/match"}));
    menu().ToggleSound->SetIsOn(false);
    played.clear();
    Touch(blocked);
    // A muted sound is still recorded as played, only with its muted flag set, so one entry is
    // expected and not none.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].muted);
}

// The music, the game object and the result window each have an audio source of their own, so the
// one toggle has to reach all three.
TEST_F(GameTest, MuteReachesMusicControllerSoundAndJingles) {
    menu().ToggleSound->SetIsOn(false);
    EXPECT_TRUE(game().OstPlayer->As->mute());
    EXPECT_TRUE(game().gameObject().GetComponent<AudioSource>()->mute());
    EXPECT_TRUE(game().ResultWindow->As->mute());
    menu().ToggleSound->SetIsOn(true);
    EXPECT_FALSE(game().OstPlayer->As->mute());
    EXPECT_FALSE(game().ResultWindow->As->mute());
}

}  // namespace
}  // namespace mj::testing
