#include "app/PromoScene.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/ScreenArrangement.h"
#include "app/UiBuilder.h"
#include "platform/ScrollRect.h"
#include "platform/Ui.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"
#include "promo/FacebookPage.h"
#include "promo/MoreGame.h"
#include "promo/MoreGamesPager.h"
#include "promo/PagerLoader.h"
#include "promo/RateUS_Popup.h"
#include "promo/RemoteDataConnector.h"
#include "promo/ShareChanged.h"
#include "promo/ShowLeaderBoard.h"
#include "promo/UpDateGame.h"

namespace mj {

namespace {

constexpr int kPageWidth = 800;
constexpr int kPageHeight = 400;

// ---- pictures drawn in code ------------------------------------------------------------

using Shader = std::function<uint32_t(float x, float y)>;

// Paints a picture of w x h canvas units with `scale` units to a pixel: the shader is asked
// in canvas units, the texture holds (w / scale) x (h / scale) pixels.
TexturePtr Paint(Engine& engine, const std::string& name, int w, int h, const Shader& shade,
                 int scale = 1) {
    ResourceLoader* resources = engine.services().resources;
    if (!resources) return nullptr;
    int pw = w / scale, ph = h / scale;
    float s = static_cast<float>(scale);
    std::vector<uint32_t> pixels(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)] =
                shade((static_cast<float>(x) + 0.5f) * s, (static_cast<float>(y) + 0.5f) * s);
    return resources->CreateTexture(name, pw, ph, pixels);
}

uint32_t Rgba(int r, int g, int b, int a = 255) {
    return (static_cast<uint32_t>(r) << 24) | (static_cast<uint32_t>(g) << 16) |
           (static_cast<uint32_t>(b) << 8) | static_cast<uint32_t>(a);
}

// A vertical wash from one colour to another behind each picture.
uint32_t Wash(float y, int r, int g, int b) {
    float t = y / static_cast<float>(kPageHeight);
    auto mix = [t](int c) { return static_cast<int>(static_cast<float>(c) * (1.0f - 0.35f * t)); };
    return Rgba(mix(r), mix(g), mix(b));
}

// A chess board.
uint32_t ChessPage(float x, float y) {
    const float cell = 40, left = 240, top = 40;
    int cx = static_cast<int>(std::floor((x - left) / cell));
    int cy = static_cast<int>(std::floor((y - top) / cell));
    if (cx >= 0 && cx < 8 && cy >= 0 && cy < 8)
        return (cx + cy) % 2 ? Rgba(118, 76, 48) : Rgba(238, 214, 176);
    return Wash(y, 52, 92, 140);
}

// A number-place grid with heavier lines around each 3x3 box.
uint32_t GridPage(float x, float y) {
    const float cell = 36, left = 238, top = 38, size = cell * 9;
    float gx = x - left, gy = y - top;
    if (gx < 0 || gy < 0 || gx >= size || gy >= size) return Wash(y, 60, 130, 90);
    float fx = std::fmod(gx, cell), fy = std::fmod(gy, cell);
    bool heavy = std::fmod(gx, cell * 3) < 3 || std::fmod(gy, cell * 3) < 3 || gx > size - 3 ||
                 gy > size - 3;
    if (heavy) return Rgba(30, 40, 36);
    if (fx < 1 || fy < 1) return Rgba(150, 160, 150);
    return Rgba(250, 250, 244);
}

// A fan of three playing cards.
uint32_t CardsPage(float x, float y) {
    for (int card = 2; card >= 0; --card) {
        float left = 250 + static_cast<float>(card) * 90, top = 70 + static_cast<float>(card) * 20;
        if (x >= left && x < left + 170 && y >= top && y < top + 250) {
            bool border = x < left + 4 || x >= left + 166 || y < top + 4 || y >= top + 246;
            bool pip = std::hypot(x - (left + 85), y - (top + 125)) < 30;
            if (border) return Rgba(60, 60, 70);
            if (pip) return card == 1 ? Rgba(30, 30, 40) : Rgba(196, 40, 48);
            return Rgba(252, 250, 245);
        }
    }
    return Wash(y, 140, 60, 70);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

uint32_t Ink(bool on) {
    return on ? Rgba(255, 255, 255) : Rgba(255, 255, 255, 0);
}

// Overlay icons, 40x40, white on clear.
uint32_t GamesIcon(float x, float y) {
    auto inSquare = [&](float left, float top) {
        return x >= left && x < left + 15 && y >= top && y < top + 15;
    };
    return Ink(inSquare(4, 4) || inSquare(21, 4) || inSquare(4, 21) || inSquare(21, 21));
}

uint32_t ShareIcon(float x, float y) {
    bool dot = std::hypot(x - 10, y - 20) < 5.5f || std::hypot(x - 30, y - 9) < 5.5f ||
               std::hypot(x - 30, y - 31) < 5.5f;
    bool line =
        SegmentDistance(x, y, 10, 20, 30, 9) < 1.6f || SegmentDistance(x, y, 10, 20, 30, 31) < 1.6f;
    return Ink(dot || line);
}

uint32_t Dot(float x, float y, float size) {
    float r = size / 2;
    return std::hypot(x - r, y - r) < r - 0.5f ? Rgba(40, 110, 84) : Rgba(40, 110, 84, 0);
}

// ---- widgets -----------------------------------------------------------------------------

// An overlay control in the style of the others: a picture above a small caption.
Button* OverlayButton(UiBuilder& ui, GameObject* hud, const std::string& name, TexturePtr icon,
                      const std::string& caption) {
    GameObject* o = ui.Element(name, hud, {0, 4, 58, 56});
    ui.AddImage(o, {1, 1, 1, 0.14f}, ImageStyle::Rounded);
    auto* button = o->AddComponent<Button>();
    GameObject* iconObject = ui.Element(name + "Icon", o, {9, 2, 40, 40});
    ui.AddImage(iconObject, UiBuilder::kLight, ImageStyle::Plain, false)->sprite = std::move(icon);
    ui.Text(name + "Caption", o, {0, 39, 58, 15}, caption, 12, {1, 1, 1, 0.9f});
    return button;
}

// A window over a dimmed screen: the returned panel is inside `root`, which starts hidden.
GameObject* Dialog(UiBuilder& ui, GameObject* root, const std::string& name, Rect panel,
                   const std::string& title, const std::string& text) {
    GameObject* dim = ui.Dim(name, root);
    GameObject* box = ui.CentredPanel(name + "Panel", dim, {panel.w, panel.h});
    ui.Text(name + "Title", box, {0, 20, panel.w, 50}, title, 32, UiBuilder::kInk,
            TextAlign::Center, true);
    ui.Text(name + "Text", box, {30, 76, panel.w - 60, 60}, text, 20);
    dim->SetActive(false);
    return dim;
}

std::vector<std::string> BuiltInLinks(Engine& engine) {
    std::vector<std::string> links = engine.settings().GetStringList("promoPageLinks");
    links.resize(3, engine.settings().GetString("moreGamesLink"));
    return links;
}

GameObject* BuildMoreGamesPanel(Engine& engine, UiBuilder& ui) {
    GameObject* root = ui.Dim("MoreGamesPanel", nullptr);
    root->GetComponent<UiElement>()->sortOrder = 25;
    GameObject* panel = ui.CentredPanel("MoreGamesBox", root, {900, 600});
    ui.Text("MoreGamesTitle", panel, {0, 14, 900, 50}, "Our other games", 32, UiBuilder::kInk,
            TextAlign::Center, true);

    // The window the pages slide through; the pages outside it are clipped.
    GameObject* view = ui.Panel("Pager", panel, {50, 76, kPageWidth, kPageHeight},
                                {0.1f, 0.12f, 0.11f, 1}, ImageStyle::Plain);
    view->GetComponent<UiElement>()->clipChildren = true;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    GameObject* content = ui.Element("PagerContent", view, {0, 0, kPageWidth, kPageHeight});
    scroll->content = content->GetComponent<UiElement>();

    auto* loader = root->AddComponent<PagerLoader>();
    const Shader shaders[] = {ChessPage, GridPage, CardsPage};
    for (int i = 0; i < 3; ++i) {
        GameObject* page =
            ui.Element("Page" + std::to_string(i), content, {0, 0, kPageWidth, kPageHeight});
        Image* image = ui.AddImage(page, UiBuilder::kLight, ImageStyle::Plain, false);
        // Plain shapes: half the pixels each way look the same stretched, and cost a
        // quarter of the start-up time and memory.
        image->sprite =
            Paint(engine, "PromoPage" + std::to_string(i), kPageWidth, kPageHeight, shaders[i], 2);
        loader->UIImage.push_back(image);
        loader->LargeGame->push_back(image->sprite);
    }
    *loader->SelectedOpenURL = BuiltInLinks(engine);

    auto* pager = view->AddComponent<MoreGamesPager>();
    pager->MoreGamePager = root;
    pager->ref_pageLoader = loader;
    pager->unselectedPage =
        Paint(engine, "PageDot", 12, 12, [](float x, float y) { return Dot(x, y, 12); });
    pager->selectedPage =
        Paint(engine, "PageDotSelected", 20, 20, [](float x, float y) { return Dot(x, y, 20); });
    GameObject* icons = ui.Element("PageIcons", panel, {405, 486, 90, 20});
    for (int i = 0; i < 3; ++i) {
        GameObject* icon = ui.Element("PageIcon" + std::to_string(i), icons,
                                      {static_cast<float>(i) * 32, 0, 12, 12});
        ui.AddImage(icon, UiBuilder::kLight, ImageStyle::Plain, false)->sprite =
            pager->unselectedPage;
    }
    pager->pageSelectionIcons = icons;
    pager->prevButton = &ui.TextButton("PagerPrevious", panel, {6, 236, 38, 80}, "<")->gameObject();
    pager->nextButton = &ui.TextButton("PagerNext", panel, {856, 236, 38, 80}, ">")->gameObject();
    Button* open = ui.TextButton("PagerOpen", panel, {300, 524, 300, 56}, "Get it");
    open->onClick.AddListener([pager] { pager->OpenURl(); });
    Button* close = ui.TextButton("PagerClose", panel, {846, 12, 44, 44}, "X",
                                  UiBuilder::kAccentSoft, UiBuilder::kInk);
    close->onClick.AddListener([pager] { pager->Disable(); });
    root->SetActive(false);
    return root;
}

void BuildUpdatePrompt(UiBuilder& ui, Engine& engine) {
    GameObject* root = ui.Screen("UpdatePrompt", nullptr);
    root->GetComponent<UiElement>()->sortOrder = 45;
    auto* prompt = root->AddComponent<UpDateGame>();
    prompt->restrictUpdate = engine.settings().GetBool("restrictUpdate", false);
    GameObject* window = Dialog(ui, root, "UpdateWindow", {390, 220, 500, 280}, "Update available",
                                "A new version of the game is out.");
    prompt->upgradePopUp = window;
    GameObject* box = window->Child(0);
    ui.TextButton("ButtonUpdate", box, {270, 180, 200, 60}, "Update")
        ->onClick.AddListener([prompt] { prompt->btnUpdate(); });
    ui.TextButton("ButtonLater", box, {30, 180, 200, 60}, "Later", UiBuilder::kAccentSoft,
                  UiBuilder::kInk)
        ->onClick.AddListener([prompt] { prompt->btnCancel(); });
}

void BuildRatePopup(UiBuilder& ui, Game* game) {
    if (RateUS_Popup::instance) return;  // the popup of an earlier scene lives on
    GameObject* root = ui.Screen("RatePopup", nullptr);
    root->GetComponent<UiElement>()->sortOrder = 40;
    auto* popup = root->AddComponent<RateUS_Popup>();
    popup->popUp = Dialog(ui, root, "RateWindow", {390, 220, 500, 280}, "Enjoying the game?",
                          "A rating in the store helps a lot.");
    GameObject* box = popup->popUp->Child(0);
    ui.TextButton("ButtonRateNow", box, {270, 180, 200, 60}, "Rate")->onClick.AddListener([popup] {
        popup->btnRateClick();
    });
    ui.TextButton("ButtonRateNo", box, {30, 180, 200, 60}, "Not now", UiBuilder::kAccentSoft,
                  UiBuilder::kInk)
        ->onClick.AddListener([popup] { popup->btnNoClick(); });
    // Each finished game that leads to a new one counts as a check.
    if (game->ResultWindow && game->ResultWindow->ButtonNewGame)
        game->ResultWindow->ButtonNewGame->onClick.AddListener([] {
            if (RateUS_Popup::instance) RateUS_Popup::instance->CheckRateUS();
        });
}

void WireMenuLinks(UiBuilder& ui, Game* game, GameObject* moreGamesPanel) {
    if (game->fbButton)
        if (auto* button = game->fbButton->GetComponent<Button>()) {
            // The page opens in the social app when it is installed.
            auto* page = game->fbButton->AddComponent<FacebookPage>();
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([page] { page->ButtonClick(); });
        }
    if (!game->Menu || !game->Menu->Sound) return;
    Button* signIn = ui.TextButton("ButtonSignIn", game->Menu->Sound, {120, 150, 145, 50},
                                   "Sign in", UiBuilder::kAccentSoft, UiBuilder::kInk);
    auto* leaderboard = signIn->gameObject().AddComponent<ShowLeaderBoard>();
    signIn->onClick.AddListener([leaderboard] { leaderboard->Clicked(); });
    Button* games = ui.TextButton("ButtonOurGames", game->Menu->Sound, {275, 150, 145, 50},
                                  "Our games", UiBuilder::kAccentSoft, UiBuilder::kInk);
    games->onClick.AddListener([moreGamesPanel] { moreGamesPanel->SetActive(true); });
}

}  // namespace

void AddPromotion(Engine& engine) {
    if (MoreGame::instance) return;
    const Settings& settings = engine.settings();
    GameObject* o = engine.CreateObject("MoreGame");
    auto* connector = o->AddComponent<RemoteDataConnector>();
    connector->webServiceUrl = settings.GetString("webServiceUrl");
    connector->spreadsheetId = settings.GetString("spreadsheetId");
    connector->worksheetName = settings.GetString("worksheetName");
    connector->password = settings.GetString("cataloguePassword");
    if (const char* password = std::getenv("MAHJONG_CATALOGUE_PASSWORD"); password && *password)
        connector->password = password;
    connector->maxWaitTime = static_cast<float>(settings.GetNumber("catalogueMaxWaitTime", 10));
    connector->debugMode = settings.GetBool("catalogueDebugMode", false);
    o->AddComponent<MoreGame>();
}

void BuildPromotion(Engine& engine, Game* game, ScreenArrangement* arrangement) {
    UiBuilder ui(engine);
    GameObject* panel = BuildMoreGamesPanel(engine, ui);
    BuildUpdatePrompt(ui, engine);
    BuildRatePopup(ui, game);
    WireMenuLinks(ui, game, panel);
    if (game->HUD) {
        Button* games = OverlayButton(ui, game->HUD, "HudMoreGames",
                                      Paint(engine, "IconGames", 40, 40, GamesIcon), "Games");
        games->onClick.AddListener([panel] { panel->SetActive(true); });
        Button* shareButton = OverlayButton(ui, game->HUD, "HudShare",
                                            Paint(engine, "IconShare", 40, 40, ShareIcon), "Share");
        // First in the overlay's row of controls.
        if (arrangement) {
            arrangement->AddControl(&games->gameObject(), 0);
            arrangement->AddControl(&shareButton->gameObject(), 1);
        }
        auto* share = shareButton->gameObject().AddComponent<ShareChanged>();
        shareButton->onClick.AddListener([share] { share->Clicked(); });
    }
}

}  // namespace mj
