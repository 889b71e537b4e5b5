#include "app/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/KeyShortcuts.h"
#include "app/PromoScene.h"
#include "app/ScreenArrangement.h"
#include "app/SplashScene.h"
#include "app/UiBuilder.h"
#include "app/WindowLayout.h"
#include "board/Tile.h"
#include "board/TileCollection.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/SystemShell.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/SystemPlayer.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"
#include "shell/FPSDisplay.h"
#include "shell/ToggleButtonIcon.h"
#include "shell/multiRez.h"

namespace mj {

namespace {

constexpr float kTileWidth = 58;    // scene units between two tiles side by side
constexpr float kTileDepth = 74;    // scene units between two rows
constexpr float kFloorHeight = 12;  // scene units between two floors

AudioClipPtr Clip(Engine& engine, const std::string& name) {
    auto* resources = engine.services().resources;
    return resources ? resources->LoadAudio(name) : nullptr;
}

// A small picture of a layout for its toggle: each tile a little ivory block, each floor
// shifted up and to the left as on the table. Pixels are 0xRRGGBBAA.
std::vector<uint32_t> PaintLayoutThumbnail(const Layout& layout, int w, int h) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Floor& floor : layout)
        for (LayoutPoint p : floor) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    const float shift = 0.16f;  // a floor's shift, in tiles
    float floors = static_cast<float>(layout.size() - 1);
    float spanW = (maxX - minX + 1 + floors * shift) * kTileWidth;
    float spanH = (maxY - minY + 1 + floors * shift) * kTileDepth;
    float scale = std::min((w - 8) / spanW, (h - 8) / spanH);
    float left = (w - spanW * scale) / 2 + floors * shift * kTileWidth * scale;
    float top = (h - spanH * scale) / 2 + floors * shift * kTileDepth * scale;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    auto fill = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
        for (int y = std::max(0, static_cast<int>(y0));
             y < std::min(h, static_cast<int>(std::ceil(y1))); ++y)
            for (int x = std::max(0, static_cast<int>(x0));
                 x < std::min(w, static_cast<int>(std::ceil(x1))); ++x)
                pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = colour;
    };
    float tw = kTileWidth * scale, th = kTileDepth * scale, edge = std::max(1.0f, tw * 0.14f);
    for (size_t f = 0; f < layout.size(); ++f)
        for (LayoutPoint p : layout[f]) {
            float x = left + (p.x - minX) * tw - static_cast<float>(f) * shift * tw;
            float y = top + (maxY - p.y) * th - static_cast<float>(f) * shift * th;
            fill(x + edge, y + edge, x + tw, y + th, 0x1E5A50FFu);
            fill(x, y, x + tw - edge, y + th - edge, 0xF6EFDBFFu);
            fill(x, y + th - edge - 1, x + tw - edge, y + th - edge, 0xC9BC98FFu);
        }
    return pixels;
}

TexturePtr LayoutThumbnail(Engine& engine, const Layout& layout, int index) {
    auto* resources = engine.services().resources;
    if (!resources || layout.empty()) return nullptr;
    constexpr int kWidth = 156, kHeight = 98;
    return resources->CreateTexture(
        "LayoutThumbnail" + std::to_string(index), kWidth, kHeight,
        [layout] { return PaintLayoutThumbnail(layout, kWidth, kHeight); });
}

// How far a taken tile rises: a rise of 100 ends about a tile up and to the left, where
// the pair would hang opaque over its neighbours for three seconds.
constexpr int32_t kTileReleaseHeight = 1500;

void BuildTileTemplate(Engine& engine, Game* game) {
    GameObject* container = engine.CreateObject("Tiles");
    GameObject* templ = engine.CreateObject("TileTemplate", container);
    templ->localScale = {kTileWidth, kFloorHeight, kTileDepth};
    templ->SetActive(false);
    auto* sprite = templ->AddComponent<SpriteRenderer>();
    sprite->block = true;
    sprite->size = {kTileWidth - 2, kTileDepth - 2};
    templ->AddComponent<BoxCollider>()->size = sprite->size;
    auto* animation = templ->AddComponent<AnimationPlayer>();
    animation->AddClip("Hover", 0.9f);
    animation->AddClip("Selected", 0.8f);
    animation->AddClip("Wrong", 0.6f);
    templ->AddComponent<RigidBody>();
    game->TileTemplate = templ->AddComponent<Tile>();
    // A taken tile rises until it has left the screen, from any place on the table.
    game->TileTemplate->ReleaseHeight = kTileReleaseHeight;
}

// A new deal with the layout and difficulty chosen in the menu.
void NewGameAsChosen(Game* game) {
    MenuWindow* menu = game->Menu;
    int layout = menu->ChosenLayout();
    const auto& layouts = TileCollection::Layouts();
    if (layout >= static_cast<int>(layouts.size())) return;
    game->NewGame(Maper::GetMaper(menu->ToggleHard->isOn()), layouts[static_cast<size_t>(layout)]);
}

// Another deal of the layout and difficulty on the table (of the menu's choice before the
// first, or for a table of no catalogue layout).
void AnotherDealOfTheKind(Game* game) {
    const auto& deal = game->CurrentDeal();
    const auto& layouts = TileCollection::Layouts();
    if (!deal || deal->layout < 0 || static_cast<size_t>(deal->layout) >= layouts.size()) {
        NewGameAsChosen(game);
        return;
    }
    game->NewGame(Maper::GetMaper(deal->hard), layouts[static_cast<size_t>(deal->layout)]);
}

Label* Caption(Button* button) {
    for (GameObject* child : button->gameObject().children())
        if (auto* label = child->GetComponent<Label>()) return label;
    return nullptr;
}

// A small control at the end of the overlay's second line.
Button* LineButton(UiBuilder& ui, const std::string& name, GameObject* bar,
                   const std::string& caption) {
    Button* b = ui.TextButton(name, bar, {300, 32, ScreenArrangement::kOfferWidth, 44}, caption,
                              UiBuilder::kAccentSoft, UiBuilder::kInk);
    if (Label* label = Caption(b)) label->fontSize = 16;
    return b;
}

void BuildHud(UiBuilder& ui, Game* game, ScreenArrangement* arrangement) {
    // The overlay covers the screen without taking touches itself: only its bars and
    // controls do. ScreenArrangement puts them where the screen's shape wants them.
    GameObject* hud = ui.Screen("HUD", nullptr);
    hud->GetComponent<UiElement>()->sortOrder = 10;
    game->HUD = hud;
    constexpr Color kBar{0.07f, 0.22f, 0.17f, 0.92f};
    GameObject* top = ui.Panel("HudTop", hud, {0, 0, 1280, ScreenArrangement::kBarHeight}, kBar,
                               ImageStyle::Plain);
    arrangement->topBar = top;
    arrangement->bottomBar =
        ui.Panel("HudBottom", hud, {0, 644, 1280, 76}, kBar, ImageStyle::Plain);
    game->LabelStatusTime =
        ui.Text("Status", top, {20, 2, 520, 30}, "", 20, UiBuilder::kLight, TextAlign::Left, true);
    arrangement->status = game->LabelStatusTime;
    // Whether the table can still be cleared, once the solver knows.
    Label* clearable = ui.Text("Clearable", top, {20, 32, 268, 44}, "", 16,
                               {0.85f, 0.95f, 0.85f, 1}, TextAlign::Left);
    arrangement->verdict = clearable;
    auto* solver = game->gameObject().AddComponent<TableSolver>();
    solver->StatusLabel = clearable;
    solver->lineColor = clearable->color;
    game->Clearability = solver;
    // Beside that line, once a table cannot be cleared: the way out that helps.
    Button* newDeal = LineButton(ui, "HudNewDealOffer", top, "New deal");
    newDeal->onClick.AddListener([game] { AnotherDealOfTheKind(game); });
    solver->NewDealOffer = &newDeal->gameObject();
    Button* undo = LineButton(ui, "HudUndoOffer", top, "Undo");
    undo->onClick.AddListener([game] { game->UndoToClearable(); });
    solver->UndoOffer = &undo->gameObject();
    solver->UndoOfferCaption = Caption(undo);
    newDeal->gameObject().SetActive(false);
    undo->gameObject().SetActive(false);
    arrangement->offers = {&newDeal->gameObject(), &undo->gameObject()};
    struct Control {
        const char* name;
        const char* icon;
        const char* caption;
        Key key;
        void (*action)(Game*);
        std::optional<Key> with = std::nullopt;  // a key held with it
    };
    // Undo also answers to the back key (Escape) and redo to Shift with it, both read by the
    // controller itself.
    static const Control kControls[] = {
        {"HudNewGame", "icons/new_game", "New", Key::N, [](Game* g) { NewGameAsChosen(g); }},
        {"HudUndo", "icons/undo", "Undo", Key::U, [](Game* g) { g->Undo(); }},
        {"HudRedo", "icons/redo", "Redo", Key::Y, [](Game* g) { g->Redo(); }, Key::Ctrl},
        {"HudHint", "icons/hint", "Hint", Key::H, [](Game* g) { g->BlinkRandomPair(); }},
        {"HudWinHint", "icons/win_hint", "Win", Key::W, [](Game* g) { g->BlinkWinningPair(); }},
        {"HudAllFree", "icons/all_free", "Free", Key::Space, [](Game* g) { g->BlinkAllFree(); }},
        {"HudSelfPlay", "icons/self_play", "Auto", Key::A, [](Game* g) { g->PlayGameCheat(); }},
        {"HudFall", "icons/fall", "Fall", Key::S, [](Game* g) { g->TilesFall(); }},
        {"HudMenu", "icons/menu", "Menu", Key::M, [](Game* g) { g->OpenMenu(); }},
    };
    auto* keys = hud->AddComponent<KeyShortcuts>();
    for (const Control& c : kControls) {
        Button* b = ui.IconButton(
            c.name, hud,
            {0, 12, ScreenArrangement::kControlWidth, ScreenArrangement::kControlHeight}, c.icon,
            c.caption);
        auto action = c.action;
        b->onClick.AddListener([game, action] { action(game); });
        keys->Add(
            c.key, [game, action] { action(game); }, c.with);
        arrangement->controls.push_back(&b->gameObject());
    }
}

// A row of controls side by side in a stack: it takes no room when none of them is shown.
GameObject* Row(UiBuilder& ui, const std::string& name, GameObject* parent, Rect r) {
    GameObject* row = ui.Element(name, parent, r);
    row->GetComponent<UiElement>()->collapseWhenEmpty = true;
    return row;
}

// The panel's parts stand one under the other (each rect's y is its gap to the part above),
// and a part that is hidden takes no room: the page closes ranks around it.
void BuildMenu(Engine& engine, UiBuilder& ui, Game* game) {
    GameObject* root = ui.Dim("MenuWindow", nullptr);
    root->GetComponent<UiElement>()->sortOrder = 20;
    root->AddComponent<ScreenCover>();
    auto* menu = root->AddComponent<MenuWindow>();
    game->Menu = menu;
    GameObject* panel = ui.CentredPanel("MenuPanel", root, {600, 580});
    ui.Stack(panel, 28);
    menu->LabelHeader = ui.Text("Header", panel, {0, 18, 600, 56}, "Menu", 38, UiBuilder::kInk,
                                TextAlign::Center, true);
    menu->LabelDeal = ui.Text("MenuDeal", panel, {0, 0, 600, 24}, "", 17, UiBuilder::kAccent);

    // Main page.
    menu->ButtonNewGame = ui.TextButton("ButtonNewGame", panel, {150, 20, 300, 60}, "New game");
    menu->ButtonResume = ui.TextButton("ButtonResume", panel, {150, 14, 300, 60}, "Resume");
    game->resumeBtn = &menu->ButtonResume->gameObject();
    menu->ButtonRestart =
        ui.TextButton("ButtonRestart", panel, {150, 14, 300, 60}, "Restart this deal",
                      UiBuilder::kAccentSoft, UiBuilder::kInk);
    // The sound section, with the main page's links below it: all of it goes on the
    // new-game page.
    GameObject* sound = ui.Element("Sound", panel, {30, 16, 540, 0});
    ui.Stack(sound, 0);
    menu->Sound = sound;
    GameObject* soundRow = ui.Element("SoundRow", sound, {0, 0, 540, 60});
    ui.Text("SoundCaption", soundRow, {120, 0, 180, 60}, "Sound", 24, UiBuilder::kInk,
            TextAlign::Left, true);
    GameObject* soundToggle = ui.Element("ToggleSound", soundRow, {340, 4, 56, 56});
    ui.AddImage(soundToggle, UiBuilder::kAccent, ImageStyle::Circle);
    menu->ToggleSound = soundToggle->AddComponent<Toggle>();
    menu->ToggleSound->SetIsOn(true);
    auto* soundIcon = soundToggle->AddComponent<ToggleButtonIcon>();
    soundIcon->onIcon = ui.Texture("icons/sound_on");
    soundIcon->offIcon = ui.Texture("icons/sound_off");

    Button* fb = ui.TextButton("ButtonSocial", sound, {120, 16, 300, 50}, "Our page",
                               UiBuilder::kAccentSoft, UiBuilder::kInk);
    game->fbButton = &fb->gameObject();
    fb->onClick.AddListener([&engine] {
        if (auto* shell = engine.services().shell)
            shell->OpenURL(engine.settings().GetString("socialPageWebLink"));
    });
    // Sign-in and the more-games pager join here when promotion is built.
    Row(ui, kMenuSocialRow, sound, {120, 24, 300, 50});
    struct Link {
        const char* name;
        const char* caption;
        void (MenuWindow::*action)();
    };
    static const Link kLinks[] = {{"ButtonRate", "Rate", &MenuWindow::rateUs},
                                  {"ButtonPrivacy", "Privacy", &MenuWindow::privacyPolicy},
                                  {"ButtonMoreGames", "More games", &MenuWindow::moreGames},
                                  {"ButtonExit", "Exit", &MenuWindow::Exit}};
    // Where the game cannot end itself (a browser page) there is no exit control; the
    // others share the row.
    SystemShell* shell = engine.services().shell;
    bool canQuit = !shell || shell->CanQuit();
    std::vector<const Link*> shown;
    for (const Link& l : kLinks)
        if (canQuit || l.action != &MenuWindow::Exit) shown.push_back(&l);
    GameObject* links = ui.Element("Links", sound, {0, 30, 540, 52});
    float step = 552.0f / static_cast<float>(shown.size());
    float x = 0;
    for (const Link* l : shown) {
        Button* b = ui.TextButton(l->name, links, {x, 0, step - 12, 46}, l->caption,
                                  UiBuilder::kAccentSoft, UiBuilder::kInk);
        auto action = l->action;
        b->onClick.AddListener([menu, action] { (menu->*action)(); });
        x += step;
    }
    // On the first opening there is no game to resume.
    menu->ButtonResume->gameObject().SetActive(false);

    // New-game page: layouts, difficulty, start and back.
    GameObject* maps = ui.Element("Map", panel, {30, 16, 540, 240});
    menu->Map = maps->AddComponent<ToggleGroup>();
    const int layoutCount = static_cast<int>(TileCollection::Layouts().size());
    for (int i = 0; i < layoutCount; ++i) {
        Rect r{static_cast<float>(i % 3) * 184, static_cast<float>(i / 3) * 126, 172, 114};
        Toggle* t = ui.TextToggle("ToggleMap" + std::to_string(i), maps, r, "", menu->Map);
        t->gameObject().GetComponent<Image>()->sprite =
            LayoutThumbnail(engine, TileCollection::Layouts()[static_cast<size_t>(i)], i);
        menu->ToggleMaps.push_back(t);
    }
    menu->ToggleMaps.front()->SetIsOn(true);
    GameObject* complexity = ui.Element("Complexity", panel, {90, 18, 420, 104});
    menu->Complexity = complexity->AddComponent<ToggleGroup>();
    Toggle* normal =
        ui.TextToggle("ToggleNormal", complexity, {0, 0, 200, 48}, "Normal", menu->Complexity);
    menu->ToggleHard =
        ui.TextToggle("ToggleHard", complexity, {220, 0, 200, 48}, "Hard", menu->Complexity);
    normal->SetIsOn(true);
    // Not one of the difficulties, and not a choice among others: a switch of its own.
    Toggle* solvable =
        ui.Switch("ToggleSolvable", complexity, {40, 62, 340, 42}, "Solvable deals only");
    solvable->onValueChanged.AddListener([game](bool on) { game->solvableDealsOnly = on; });
    GameObject* start = Row(ui, "StartRow", panel, {0, 22, 600, 50});
    menu->ButtonNewGameBack = ui.TextButton("ButtonNewGameBack", start, {50, 0, 240, 50}, "Back",
                                            UiBuilder::kAccentSoft, UiBuilder::kInk);
    menu->ButtonNewGameStart =
        ui.TextButton("ButtonNewGameStart", start, {310, 0, 240, 50}, "Start");
    root->SetActive(false);
}

void BuildResultWindow(Engine& engine, UiBuilder& ui, Game* game) {
    GameObject* root = ui.Dim("ResultWindow", nullptr);
    root->GetComponent<UiElement>()->sortOrder = 30;
    root->AddComponent<ScreenCover>();
    auto* window = root->AddComponent<UiResultWindow>();
    game->ResultWindow = window;
    GameObject* fireworks = ui.Screen("Fireworks", root);
    fireworks->AddComponent<Fireworks>();
    fireworks->SetActive(false);
    window->Fireworks = fireworks;
    // Parts one under the other (each rect's y its gap to the part above); the undo row
    // shows after a defeat only.
    GameObject* panel = ui.CentredPanel("ResultPanel", root, {540, 400});
    ui.Stack(panel, 26);
    window->Header = ui.Text("Header", panel, {0, 22, 540, 56}, "", 42, UiBuilder::kAccent,
                             TextAlign::Center, true);
    window->ResultText = ui.Text("ResultText", panel, {40, 6, 460, 80}, "", 22);
    window->DetailsText = ui.Text("ResultDetails", panel, {0, 4, 540, 30}, "", 20);
    window->DealText = ui.Text("ResultDeal", panel, {0, 0, 540, 24}, "", 17, UiBuilder::kAccent);
    GameObject* choices = ui.Element("ResultChoices", panel, {0, 18, 540, 56});
    window->ButtonNewGame = ui.TextButton("ButtonNewGame", choices, {25, 0, 235, 56}, "New game");
    window->ButtonRestart =
        ui.TextButton("ButtonRestartDeal", choices, {280, 0, 235, 56}, "Restart this deal",
                      UiBuilder::kAccentSoft, UiBuilder::kInk);
    GameObject* undoRow = Row(ui, "ResultUndoRow", panel, {0, 14, 540, 56});
    window->ButtonUndoLastPair =
        ui.TextButton("ButtonUndoLastPair", undoRow, {145, 0, 250, 56}, "Undo last pair",
                      UiBuilder::kAccentSoft, UiBuilder::kInk);
    window->As = root->AddComponent<AudioSource>();
    window->WinJingles = {Clip(engine, "audio/win_1"), Clip(engine, "audio/win_2")};
    window->FailJingles = {Clip(engine, "audio/fail_1"), Clip(engine, "audio/fail_2")};
    root->SetActive(false);
}

void BuildMusic(Engine& engine, Game* game) {
    GameObject* o = engine.CreateObject("Music");
    auto* player = o->AddComponent<SystemPlayer>();
    player->As = o->AddComponent<AudioSource>();
    player->As->loop = true;
    player->As->music = true;
    // The music, the jingles and the effects are levelled against each other in their
    // files: every source plays at full volume.
    player->TrackList = {Clip(engine, "audio/music_1"), Clip(engine, "audio/music_2")};
    game->OstPlayer = player;
}

}  // namespace

void BuildGameScene(Engine& engine) {
    UiBuilder ui(engine);
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->canvasOrigin = {640, 396};
    cameraObject->AddComponent<multiRez>();
    auto* frameRate = engine.CreateObject("FPSDisplay")->AddComponent<FPSDisplay>();

    // The controller comes first so that its every-frame check (undo on the back key)
    // runs before the menu's: one press never both resumes and undoes.
    GameObject* gameObject = engine.CreateObject("Game");
    Game* game = gameObject->AddComponent<Game>();
    game->TableCamera = camera;
    gameObject->AddComponent<AudioSource>();
    game->SelectClip = Clip(engine, "audio/select");
    game->WrongClip = Clip(engine, "audio/wrong");
    game->MatchClip = Clip(engine, "audio/match");

    BuildTileTemplate(engine, game);
    auto* arrangement = cameraObject->AddComponent<ScreenArrangement>();
    arrangement->game = game;
    arrangement->camera = camera;
    arrangement->frameRate = frameRate;
    BuildHud(ui, game, arrangement);
    BuildMenu(engine, ui, game);
    BuildResultWindow(engine, ui, game);
    BuildMusic(engine, game);
    BuildPromotion(engine, game, arrangement);
    arrangement->onCanvasChange.push_back([&engine](Vector2 canvas) {
        LayOutMenu(engine, canvas);
        LayOutResultWindow(engine, canvas);
    });
    arrangement->Arrange(true);
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(kSplashScene, [](Engine& e) { BuildSplashScene(e); });
    engine.RegisterScene(kGameScene, BuildGameScene);
}

}  // namespace mj
