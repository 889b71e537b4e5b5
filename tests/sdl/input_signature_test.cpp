/*
 * Checks how SDL events become game input, and how a frame's fingerprint follows what is visible.
 * The input tests feed hand-made events to SdlInput with a CanvasFit, then read the resulting
 * pointer queue or key state from Input; AfterFrame followed by EndFrame closes a frame. The
 * fingerprint tests deal a real game on the headless engine, record its GUI and compare the world
 * and screen parts before and after one change. Most of them undo the change, so that the next
 * comparison starts from the same state.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "board/Tile.h"
#include "platform/Animation.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/FrameSignature.h"
#include "platform/sdl/SdlInput.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace mj {
namespace {

// Motion and button events lie in different members of the SDL_Event union, so the type decides
// which one is filled. Passing SDL_TOUCH_MOUSEID as which marks an event SDL made up from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
        e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

// Finger positions are fractions of the window, from 0 to 1, not pixels. SDL_MOUSE_TOUCHID as the
// touch marks an event made up from the mouse; the window ID stays 0 unless a test sets it.
SDL_Event Finger(Uint32 type, float x, float y, SDL_TouchID touch = 3, SDL_FingerID finger = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x, e.tfinger.y = y, e.tfinger.touchId = touch, e.tfinger.fingerId = finger;
    return e;
}

// Only the keycode is filled in; the scancode and modifiers stay zero, so Ctrl has to arrive as a
// key event of its own.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

class InputTest : public ::testing::Test {
  protected:
    InputTest() { box.Fit(2560, 1440, 1280, 720); }  // a high-DPI window
    // Copies the queue and empties it, so each call returns just what has arrived since the last
    // one.
    std::vector<PointerInput> Drain() {
        std::vector<PointerInput> out(input.PendingPointer().begin(), input.PendingPointer().end());
        input.PendingPointer().clear();
        return out;
    }
    // Declared before sdl, which is constructed with it.
    Input input;
    SdlInput sdl{input};
    CanvasFit box;
};

TEST_F(InputTest, AClickIsOnePressAndOneReleaseInCanvasUnitsAndMadeUpDuplicatesAreDropped) {
    sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), box);
    sdl.Handle(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
               box);  // made up from the mouse
    sdl.Handle(Mouse(SDL_MOUSEMOTION, 110, 200), box);
    sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 110, 200), box);
    sdl.Handle(Finger(SDL_FINGERUP, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), box);
    auto events = Drain();
    // Five events went in and the two finger events were dropped. Without that, one click would
    // press and release twice.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].phase, PointerPhase::Down);
    EXPECT_EQ(events[0].position, (Vector2{100, 200}));
    EXPECT_EQ(events[1].phase, PointerPhase::Move);
    EXPECT_EQ(events[2].phase, PointerPhase::Up);

    // A move with no button held is not a drag.
    sdl.Handle(Mouse(SDL_MOUSEMOTION, 300, 300), box);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(InputTest, ATouchIsOnePressAndItsMadeUpMouseEventsAreDropped) {
    // A real window, though hidden, gives the finger's fractions a size to be scaled by: 0.25 x
    // 1280 is 320 and 0.5 x 720 is 360.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_Event down = Finger(SDL_FINGERDOWN, 0.25f, 0.5f);
    down.tfinger.windowID = SDL_GetWindowID(window);
    SDL_Event up = Finger(SDL_FINGERUP, 0.25f, 0.5f);
    up.tfinger.windowID = down.tfinger.windowID;
    sdl.Handle(down, box);
    sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 320, 360, SDL_TOUCH_MOUSEID), box);
    sdl.Handle(Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 3, 2), box);  // a second finger is ignored
    sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 320, 360, SDL_TOUCH_MOUSEID), box);
    sdl.Handle(up, box);
    auto events = Drain();
    // Of five events only the first finger's press and release remain; its mouse copies and the
    // second finger add nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, PointerPhase::Down);
    EXPECT_NEAR(events[0].position.x, 320, 0.01);
    EXPECT_NEAR(events[0].position.y, 360, 0.01);
    EXPECT_EQ(events[1].phase, PointerPhase::Up);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(InputTest, BackKeysAreEscapeAndAQuickTapIsHeldForOneFrame) {
    EXPECT_EQ(SdlInput::MapKey(SDLK_ESCAPE), Key::Escape);
    EXPECT_EQ(SdlInput::MapKey(SDLK_AC_BACK), Key::Escape);
    EXPECT_EQ(sdl.Handle(KeyEvent(SDL_KEYDOWN, SDLK_F11), box), SdlInput::Action::ToggleFullscreen);

    sdl.Handle(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK), box);
    sdl.Handle(KeyEvent(SDL_KEYUP, SDLK_AC_BACK), box);  // before any frame saw it
    // The release came before the frame could look, so the key still reads as held until
    // AfterFrame lets it go.
    EXPECT_TRUE(input.GetKey(Key::Escape));
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    sdl.AfterFrame();
    input.EndFrame();
    EXPECT_FALSE(input.GetKey(Key::Escape));

    // Held across frames, it is released when it goes up.
    sdl.Handle(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), box);
    sdl.AfterFrame();
    EXPECT_TRUE(input.GetKey(Key::Escape));
    sdl.Handle(KeyEvent(SDL_KEYUP, SDLK_ESCAPE), box);
    // A frame has already seen this press, so the release takes effect at once, without waiting
    // for AfterFrame.
    EXPECT_FALSE(input.GetKey(Key::Escape));
    sdl.AfterFrame();
    input.EndFrame();

    // Ctrl held from an earlier frame and let go right after the Y that went with it.
    sdl.Handle(KeyEvent(SDL_KEYDOWN, SDLK_LCTRL), box);
    sdl.AfterFrame();
    input.EndFrame();
    sdl.Handle(KeyEvent(SDL_KEYDOWN, SDLK_y), box);
    sdl.Handle(KeyEvent(SDL_KEYUP, SDLK_y), box);
    // Ctrl was not pressed in this frame, yet its release must wait as well: otherwise the frame
    // would see Y alone and miss the combination.
    sdl.Handle(KeyEvent(SDL_KEYUP, SDLK_LCTRL), box);
    EXPECT_TRUE(input.GetKeyDown(Key::Y));
    EXPECT_TRUE(input.GetKey(Key::Ctrl));
    sdl.AfterFrame();
    input.EndFrame();
    EXPECT_FALSE(input.GetKey(Key::Ctrl));
}

TEST_F(InputTest, AnUprightWindowIsAllCanvasAndPressesOutsideItAreIgnored) {
    CanvasFit tall;
    tall.Fit(720, 1280, 720, 1280);
    sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 600, 1200), tall);
    auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].position.x, 600, 0.01);
    EXPECT_NEAR(events[0].position.y, 1200, 0.01);
    sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 600, 1200), tall);
    // Throws the release away, so that the empty queue checked below speaks for the outside press
    // alone.
    Drain();
    sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 600, 1300), tall);  // below the window
    EXPECT_TRUE(Drain().empty());
}

// The fingerprint over the real game scene on the headless engine.
class SignatureTest : public ::testing::Test {
  protected:
    SignatureTest() : headless(MAHJONG_ASSET_DIR, true, 5) {
        headless.engine().log().SetEchoToStderr(false);
        // A static outlives the fixture, so a value left by an earlier test would otherwise carry
        // over into this one.
        Game::isGamaStart = false;
        RegisterScenes(headless.engine());
        headless.engine().LoadSceneNow(kGameScene);
        headless.Step();
        Game::Instance->Menu->StartGame();
        // Stops as soon as the deal is over; the limit of 1000 steps keeps a deal that never ends
        // from hanging the test.
        for (int i = 0; i < 1000 && Game::Instance->Dealing(); ++i) headless.Step();
        headless.Step();  // the status line is written in the frame after the deal
    }
    // Does not step the engine, so two calls in a row differ only by what the test changed between
    // them. The same computer serves every call, so anything it remembers from an earlier frame is
    // tested too.
    FrameSignature Now() {
        RecordingGui gui;
        headless.engine().DrawGui(gui);
        return computer.Compute(headless.engine(), gui, {0, 0, 1280, 720});
    }
    HeadlessEngine headless;
    SignatureComputer computer;
};

TEST_F(SignatureTest, AStillTableKeepsItsFingerprintAndEachVisibleChangeMovesTheRightPart) {
    FrameSignature still = Now();
    headless.Step();
    // A step in which nothing visible changes must leave both parts equal, or a still table would
    // look like a changing one.
    EXPECT_EQ(Now(), still);

    Tile* t = Game::Instance->TileSet()[10];
    Vector3 at = t->gameObject().Position();
    t->gameObject().SetPosition({at.x + 1, at.y, at.z});
    FrameSignature moved = Now();
    EXPECT_NE(moved.world, still.world);
    EXPECT_EQ(moved.screen, still.screen);
    t->gameObject().SetPosition(at);
    // Putting the tile back restores the old fingerprint: it depends on the present state, not on
    // how many changes were made.
    EXPECT_EQ(Now(), still);

    t->Sprite()->alpha = 0.5f;
    EXPECT_NE(Now().world, still.world);
    t->Sprite()->alpha = 1;

    // Even a trailing space counts, since the text itself differs.
    Game::Instance->LabelStatusTime->text += " ";
    FrameSignature texted = Now();
    EXPECT_EQ(texted.world, still.world);
    EXPECT_NE(texted.screen, still.screen);
}

TEST_F(SignatureTest, HighlightsChangeTheFingerprintEveryFrameUntilTheyEnd) {
    Tile* t = Game::Instance->TileSet()[3];
    t->Blink(BlinkTypes::Wrong);
    FrameSignature a = Now();
    headless.Step();
    FrameSignature b = Now();
    EXPECT_NE(a.world, b.world);
    // Enough steps for the highlight to run out; after that two neighbouring frames must agree
    // again.
    headless.Steps(60);
    FrameSignature c = Now();
    headless.Step();
    EXPECT_EQ(Now(), c);
}

TEST_F(SignatureTest, TilesFallingFarBelowTheScreenNoLongerCount) {
    Tile* t = Game::Instance->TileSet()[0];
    t->gameObject().SetPosition({0, 0, -5000});
    FrameSignature gone = Now();
    t->gameObject().SetPosition({0, 0, -6000});
    // The two heights differ by 1000, but neither can be seen, so a tile that goes on falling does
    // not keep the picture changing.
    EXPECT_EQ(Now(), gone);
}

TEST_F(SignatureTest, ObjectsShownHiddenMadeOrDestroyedAndPartsAddedCount) {
    // What an object holds is sorted out once per state of the hierarchy: every change of
    // it must be seen.
    FrameSignature still = Now();
    Tile* t = Game::Instance->TileSet()[7];
    t->gameObject().SetActive(false);
    FrameSignature hidden = Now();
    EXPECT_NE(hidden.world, still.world);
    t->gameObject().SetActive(true);
    EXPECT_EQ(Now(), still);

    // The label's parent is switched off, so the change has to be noticed through the hierarchy
    // and not on the label itself.
    GameObject* bar = Game::Instance->LabelStatusTime->gameObject().parent();
    bar->SetActive(false);
    EXPECT_NE(Now().screen, still.screen);
    bar->SetActive(true);
    EXPECT_EQ(Now(), still);

    Engine& engine = headless.engine();
    GameObject* extra = engine.CreateObject("extra", bar);
    // The bare element already counts before it has an Image; adding one to the existing object
    // must then be noticed separately.
    extra->AddComponent<UiElement>(Rect{600, 10, 40, 40});
    FrameSignature element = Now();
    EXPECT_NE(element.screen, still.screen);
    extra->AddComponent<Image>()->color = {1, 0, 0, 1};
    EXPECT_NE(Now().screen, element.screen);
    engine.Destroy(extra);
    // The comparison is made a step after Destroy, once the engine has had a frame to deal with
    // the object.
    headless.Step();
    EXPECT_EQ(Now(), still);

    GameObject* sprite = engine.CreateObject("sprite");
    sprite->AddComponent<SpriteRenderer>()->size = {40, 40};
    EXPECT_NE(Now().world, still.world);
}

TEST_F(SignatureTest, MenuTogglesAndBlurCount) {
    Game::Instance->OpenMenu();
    FrameSignature menu = Now();
    EXPECT_TRUE(Game::Instance->TableCamera->blur);
    Game::Instance->Menu->ToggleSound->Click();
    EXPECT_NE(Now().screen, menu.screen);
    Game::Instance->TableCamera->blur = false;
    // Blur belongs to the world part, while the menu's toggle above showed in the screen part.
    EXPECT_NE(Now().world, menu.world);
}

}  // namespace
}  // namespace mj
