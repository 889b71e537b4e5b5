#include "app/PromoScene.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/PromoPictures.h"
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

// An overlay control in the style of the others: a picture above a small caption.
Button* OverlayButton(UiBuilder& ui, GameObject* hud, const std::string& name, float x,
                      TexturePtr icon, const std::string& caption) {
    GameObject* o = ui.Element(name, hud, {x, 4, 58, 56});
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
    GameObject* dim = ui.Panel(name, root, {0, 0, 1280, 720}, UiBuilder::kDim, ImageStyle::Plain);
    dim->AddComponent<ScreenCover>();
    GameObject* box = ui.Panel(name + "Panel", dim, panel, UiBuilder::kPanel);
    ui.Text(name + "Title", box, {0, 20, panel.w, 50}, title, 32, UiBuilder::kInk,
            TextAlign::Center, true);
    ui.Text(name + "Text", box, {30, 76, panel.w - 60, 60}, text, 20);
    dim->SetActive(false);
    return dim;
}

std::vector<std::string> BuiltInLinks(Engine& engine) {
    std::vector<std::string> links = engine.settings().GetStringList("promoPageLinks");
    links.resize(kPromoPageCount, engine.settings().GetString("moreGamesLink"));
    return links;
}

GameObject* BuildMoreGamesPanel(Engine& engine, UiBuilder& ui) {
    GameObject* root =
        ui.Panel("MoreGamesPanel", nullptr, {0, 0, 1280, 720}, UiBuilder::kDim, ImageStyle::Plain);
    root->GetComponent<UiElement>()->sortOrder = 25;
    root->AddComponent<ScreenCover>();
    GameObject* panel = ui.Panel("MoreGamesBox", root, {190, 60, 900, 600}, UiBuilder::kPanel);
    ui.Text("MoreGamesTitle", panel, {0, 14, 900, 50}, "Our other games", 32, UiBuilder::kInk,
            TextAlign::Center, true);

    // The window the pages slide through; the pages outside it are clipped.
    GameObject* view = ui.Panel("Pager", panel, {50, 76, kPromoPageWidth, kPromoPageHeight},
                                {0.1f, 0.12f, 0.11f, 1}, ImageStyle::Plain);
    view->GetComponent<UiElement>()->clipChildren = true;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    GameObject* content =
        ui.Element("PagerContent", view, {0, 0, kPromoPageWidth, kPromoPageHeight});
    scroll->content = content->GetComponent<UiElement>();

    auto* loader = root->AddComponent<PagerLoader>();
    for (int i = 0; i < kPromoPageCount; ++i) {
        GameObject* page = ui.Element("Page" + std::to_string(i), content,
                                      {0, 0, kPromoPageWidth, kPromoPageHeight});
        Image* image = ui.AddImage(page, UiBuilder::kLight, ImageStyle::Plain, false);
        image->sprite = PaintPromoPage(engine, i);
        loader->UIImage.push_back(image);
        loader->LargeGame->push_back(image->sprite);
    }
    *loader->SelectedOpenURL = BuiltInLinks(engine);

    auto* pager = view->AddComponent<MoreGamesPager>();
    pager->MoreGamePager = root;
    pager->ref_pageLoader = loader;
    pager->unselectedPage = PaintPageDot(engine, false);
    pager->selectedPage = PaintPageDot(engine, true);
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
    GameObject* root = ui.Element("UpdatePrompt", nullptr, {0, 0, 1280, 720});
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
    GameObject* root = ui.Element("RatePopup", nullptr, {0, 0, 1280, 720});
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

void BuildPromotion(Engine& engine, Game* game) {
    UiBuilder ui(engine);
    GameObject* panel = BuildMoreGamesPanel(engine, ui);
    BuildUpdatePrompt(ui, engine);
    BuildRatePopup(ui, game);
    WireMenuLinks(ui, game, panel);
    if (game->HUD) {
        Button* games =
            OverlayButton(ui, game->HUD, "HudMoreGames", 564, PaintGamesIcon(engine), "Games");
        games->onClick.AddListener([panel] { panel->SetActive(true); });
        Button* shareButton =
            OverlayButton(ui, game->HUD, "HudShare", 628, PaintShareIcon(engine), "Share");
        auto* share = shareButton->gameObject().AddComponent<ShareChanged>();
        shareButton->onClick.AddListener([share] { share->Clicked(); });
    }
}

}  // namespace mj
