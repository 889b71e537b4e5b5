#include "app/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/KeyShortcuts.h"
#include "app/PromoScene.h"
#include "app/SplashScene.h"
#include "app/UiBuilder.h"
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
constexpr float kHudStep = 64;      // canvas units from one overlay control to the next

AudioClipPtr Clip(Engine& engine, const std::string& name) {
    auto* resources = engine.services().resources;
    return resources ? resources->LoadAudio(name) : nullptr;
}

// A small picture of a layout for its toggle: each tile a little ivory block, each floor
// shifted up and to the left as on the table. Pixels are 0xRRGGBBAA.
TexturePtr LayoutThumbnail(Engine& engine, const Layout& layout, int index) {
    auto* resources = engine.services().resources;
    if (!resources || layout.empty()) return nullptr;
    const int w = 156, h = 98;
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
    return resources->CreateTexture("LayoutThumbnail" + std::to_string(index), w, h, pixels);
}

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
    animation->AddClip("Wrong", 0.35f);
    templ->AddComponent<RigidBody>();
    game->TileTemplate = templ->AddComponent<Tile>();
}

// A new deal with the layout and difficulty chosen in the menu.
void NewGameAsChosen(Game* game) {
    MenuWindow* menu = game->Menu;
    int layout = menu->ChosenLayout();
    const auto& layouts = TileCollection::Layouts();
    if (layout >= static_cast<int>(layouts.size())) return;
    game->NewGame(Maper::GetMaper(menu->ToggleHard->isOn()), layouts[static_cast<size_t>(layout)]);
}

void BuildHud(Engine& engine, UiBuilder& ui, Game* game) {
    GameObject* hud =
        ui.Panel("HUD", nullptr, {0, 0, 1280, 64}, {0.07f, 0.22f, 0.17f, 0.92f}, ImageStyle::Plain);
    hud->GetComponent<UiElement>()->sortOrder = 10;
    game->HUD = hud;
    game->LabelStatusTime =
        ui.Text("Status", hud, {20, 4, 536, 34}, "", 20, UiBuilder::kLight, TextAlign::Left, true);
    // Whether the table can still be cleared, once the solver knows.
    Label* clearable = ui.Text("Clearable", hud, {20, 36, 536, 24}, "", 16,
                               {0.85f, 0.95f, 0.85f, 1}, TextAlign::Left);
    auto* solver = game->gameObject().AddComponent<TableSolver>();
    solver->StatusLabel = clearable;
    game->Clearability = solver;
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
        {"HudWinHint", "icons/hint", "Win", Key::W, [](Game* g) { g->BlinkWinningPair(); }},
        {"HudAllFree", "icons/all_free", "Free", Key::Space, [](Game* g) { g->BlinkAllFree(); }},
        {"HudSelfPlay", "icons/self_play", "Auto", Key::A, [](Game* g) { g->PlayGameCheat(); }},
        {"HudFall", "icons/fall", "Fall", Key::S, [](Game* g) { g->TilesFall(); }},
        {"HudMenu", "icons/menu", "Menu", Key::M, [](Game* g) { g->OpenMenu(); }},
    };
    auto* keys = hud->AddComponent<KeyShortcuts>();
    float x = 1280 - 12 - kHudStep * static_cast<float>(std::size(kControls));
    for (const Control& c : kControls) {
        Button* b = ui.IconButton(c.name, hud, {x, 4, 58, 56}, c.icon, c.caption);
        auto action = c.action;
        b->onClick.AddListener([game, action] { action(game); });
        keys->Add(
            c.key, [game, action] { action(game); }, c.with);
        x += kHudStep;
    }
    (void)engine;
}

void BuildMenu(Engine& engine, UiBuilder& ui, Game* game) {
    GameObject* root =
        ui.Panel("MenuWindow", nullptr, {0, 0, 1280, 720}, UiBuilder::kDim, ImageStyle::Plain);
    root->GetComponent<UiElement>()->sortOrder = 20;
    root->AddComponent<ScreenCover>();
    auto* menu = root->AddComponent<MenuWindow>();
    game->Menu = menu;
    GameObject* panel = ui.Panel("MenuPanel", root, {340, 70, 600, 580}, UiBuilder::kPanel);
    menu->LabelHeader = ui.Text("Header", panel, {0, 14, 600, 52}, "Menu", 38, UiBuilder::kInk,
                                TextAlign::Center, true);
    menu->LabelDeal = ui.Text("MenuDeal", panel, {0, 64, 600, 24}, "", 17, UiBuilder::kAccent);

    // Main page.
    menu->ButtonNewGame = ui.TextButton("ButtonNewGame", panel, {150, 100, 300, 60}, "New game");
    menu->ButtonResume = ui.TextButton("ButtonResume", panel, {30, 176, 260, 60}, "Resume");
    game->resumeBtn = &menu->ButtonResume->gameObject();
    menu->ButtonRestart =
        ui.TextButton("ButtonRestart", panel, {310, 176, 260, 60}, "Restart this deal",
                      UiBuilder::kAccentSoft, UiBuilder::kInk);
    // The sound section, with the main page's links below it: all of it goes on the
    // new-game page.
    GameObject* sound = ui.Element("Sound", panel, {30, 252, 540, 300});
    menu->Sound = sound;
    ui.Text("SoundCaption", sound, {120, 0, 180, 60}, "Sound", 24, UiBuilder::kInk, TextAlign::Left,
            true);
    GameObject* soundToggle = ui.Element("ToggleSound", sound, {340, 4, 56, 56});
    ui.AddImage(soundToggle, UiBuilder::kAccent, ImageStyle::Circle);
    menu->ToggleSound = soundToggle->AddComponent<Toggle>();
    menu->ToggleSound->SetIsOn(true);
    auto* soundIcon = soundToggle->AddComponent<ToggleButtonIcon>();
    soundIcon->onIcon = ui.Texture("icons/sound_on");
    soundIcon->offIcon = ui.Texture("icons/sound_off");

    Button* fb = ui.TextButton("ButtonSocial", sound, {120, 76, 300, 50}, "Our page",
                               UiBuilder::kAccentSoft, UiBuilder::kInk);
    game->fbButton = &fb->gameObject();
    fb->onClick.AddListener([&engine] {
        if (auto* shell = engine.services().shell)
            shell->OpenURL(engine.settings().GetString("socialPageWebLink"));
    });
    struct Link {
        const char* name;
        const char* caption;
        void (MenuWindow::*action)();
    };
    static const Link kLinks[] = {{"ButtonRate", "Rate", &MenuWindow::rateUs},
                                  {"ButtonPrivacy", "Privacy", &MenuWindow::privacyPolicy},
                                  {"ButtonMoreGames", "More games", &MenuWindow::moreGames},
                                  {"ButtonExit", "Exit", &MenuWindow::Exit}};
    GameObject* links = ui.Element("Links", sound, {0, 248, 540, 52});
    float x = 0;
    for (const Link& l : kLinks) {
        Button* b = ui.TextButton(l.name, links, {x, 0, 126, 46}, l.caption, UiBuilder::kAccentSoft,
                                  UiBuilder::kInk);
        auto action = l.action;
        b->onClick.AddListener([menu, action] { (menu->*action)(); });
        x += 138;
    }
    // On the first opening there is no game to resume.
    menu->ButtonResume->gameObject().SetActive(false);

    // New-game page: layouts, difficulty, start and back.
    GameObject* maps = ui.Element("Map", panel, {30, 90, 540, 250});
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
    GameObject* complexity = ui.Element("Complexity", panel, {90, 344, 420, 96});
    menu->Complexity = complexity->AddComponent<ToggleGroup>();
    Toggle* normal =
        ui.TextToggle("ToggleNormal", complexity, {0, 0, 200, 48}, "Normal", menu->Complexity);
    menu->ToggleHard =
        ui.TextToggle("ToggleHard", complexity, {220, 0, 200, 48}, "Hard", menu->Complexity);
    normal->SetIsOn(true);
    // Not one of the difficulties: it rides along with them on the new-game page.
    Toggle* solvable = ui.TextToggle("ToggleSolvable", complexity, {60, 56, 300, 36},
                                     "Solvable deals only", nullptr);
    solvable->onValueChanged.AddListener([game](bool on) { game->solvableDealsOnly = on; });
    menu->ButtonNewGameStart =
        ui.TextButton("ButtonNewGameStart", panel, {310, 446, 240, 50}, "Start");
    menu->ButtonNewGameBack = ui.TextButton("ButtonNewGameBack", panel, {50, 446, 240, 50}, "Back",
                                            UiBuilder::kAccentSoft, UiBuilder::kInk);
    root->SetActive(false);
}

void BuildResultWindow(Engine& engine, UiBuilder& ui, Game* game) {
    GameObject* root =
        ui.Panel("ResultWindow", nullptr, {0, 0, 1280, 720}, UiBuilder::kDim, ImageStyle::Plain);
    root->GetComponent<UiElement>()->sortOrder = 30;
    root->AddComponent<ScreenCover>();
    auto* window = root->AddComponent<UiResultWindow>();
    game->ResultWindow = window;
    GameObject* fireworks = ui.Element("Fireworks", root, {0, 0, 1280, 720});
    fireworks->AddComponent<Fireworks>();
    fireworks->SetActive(false);
    window->Fireworks = fireworks;
    GameObject* panel = ui.Panel("ResultPanel", root, {370, 190, 540, 340}, UiBuilder::kPanel);
    window->Header = ui.Text("Header", panel, {0, 24, 540, 60}, "", 42, UiBuilder::kAccent,
                             TextAlign::Center, true);
    window->ResultText = ui.Text("ResultText", panel, {40, 92, 460, 104}, "", 22);
    window->DealText = ui.Text("ResultDeal", panel, {0, 200, 540, 24}, "", 17, UiBuilder::kAccent);
    window->ButtonNewGame = ui.TextButton("ButtonNewGame", panel, {25, 250, 235, 56}, "New game");
    window->ButtonRestart =
        ui.TextButton("ButtonRestartDeal", panel, {280, 250, 235, 56}, "Restart this deal",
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
    player->As->volume = 0.55f;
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
    engine.CreateObject("FPSDisplay")->AddComponent<FPSDisplay>();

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
    BuildHud(engine, ui, game);
    BuildMenu(engine, ui, game);
    BuildResultWindow(engine, ui, game);
    BuildMusic(engine, game);
    BuildPromotion(engine, game);
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(kSplashScene, [](Engine& e) { BuildSplashScene(e); });
    engine.RegisterScene(kGameScene, BuildGameScene);
}

}  // namespace mj
