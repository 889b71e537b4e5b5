/*
 * Builds the promotion parts of the game scene in code and wires their buttons. AddPromotion fills
 * the one catalogue object from the settings. BuildPromotion makes the pager panel, the two
 * prompts, the menu links and the overlay controls, and hands the panel to the buttons that open
 * it. Windows are built hidden and keep their behaviour in components beside or above them. Most
 * click handlers hold plain pointers to those components or panels, so these must live as long as
 * the buttons do.
 */
#include "app/PromoScene.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/PromoPictures.h"
#include "app/ScreenArrangement.h"
#include "app/UiBuilder.h"
#include "app/WindowLayout.h"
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
#include "shell/Toast.h"

namespace mj {

namespace {

// An overlay control in the style of the others: a picture above a small caption.
Button* OverlayButton(UiBuilder& ui, GameObject* hud, const std::string& name, TexturePtr icon,
                      const std::string& caption) {
    // The place is only a start: ScreenArrangement moves and resizes the control once it joins the
    // row. It finds the parts to move among the direct children, a Label as the caption and an
    // Image as the picture, so both must stay directly under this object.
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
    dim->AddComponent<ScreenCover>();
    GameObject* box = ui.CentredPanel(name + "Panel", dim, {panel.w, panel.h});
    ui.Text(name + "Title", box, {0, 20, panel.w, 50}, title, 32, UiBuilder::kInk,
            TextAlign::Center, true);
    ui.Text(name + "Text", box, {30, 76, panel.w - 60, 60}, text, 20);
    // Only the dimmed layer is switched off, while `root` stays active with the component that
    // runs the dialog. The layer is also what is returned; callers reach the box as its Child(0),
    // so the box must stay its first child.
    dim->SetActive(false);
    return dim;
}

// The name of a built-in page's game under its picture; it goes when the page shows a
// downloaded picture instead, whose game it does not name.
class PageCaption : public ComponentBase<PageCaption> {
  public:
    Image* picture = nullptr;
    TexturePtr builtIn;
    Label* name = nullptr;
    void Update() override {
        // Compares the picture objects, not their contents, and does so at every update, so the
        // name also comes back if the built-in picture does. Without a resource loader both are
        // null and therefore equal, and the name stays.
        if (name && picture) name->gameObject().SetActive(picture->sprite == builtIn);
    }
};

std::vector<std::string> BuiltInLinks(Engine& engine) {
    std::vector<std::string> links = engine.settings().GetStringList("promoPageLinks");
    // Brings the list to exactly kPromoPageCount entries: missing ones get the general link and
    // surplus ones are dropped. With a single link in the settings, page 0 uses it and pages 1 and
    // 2 use "moreGamesLink".
    links.resize(kPromoPageCount, engine.settings().GetString("moreGamesLink"));
    return links;
}

GameObject* BuildMoreGamesPanel(Engine& engine, UiBuilder& ui) {
    GameObject* root = ui.Dim("MoreGamesPanel", nullptr);
    // The sort orders in this scene rank the layers: toast 15, this panel 25, rate popup 40,
    // update prompt 45. A prompt that opens while the pager is up therefore lies over it.
    root->GetComponent<UiElement>()->sortOrder = 25;
    root->AddComponent<ScreenCover>();
    GameObject* panel = ui.CentredPanel("MoreGamesBox", root, {900, 600});
    ui.Text("MoreGamesTitle", panel, {0, 14, 900, 50}, "Our other games", 32, UiBuilder::kInk,
            TextAlign::Center, true);

    // The pages and their dots, drawn smaller as a whole where the screen is small (see
    // LayOutMoreGames): a page keeps its size in canvas units whichever way a phone is held.
    GameObject* stage = ui.Element("PagerStage", panel, {50, 76, kPromoPageWidth, 430});
    // The window the pages slide through; the pages outside it are clipped.
    GameObject* view = ui.Panel("Pager", stage, {0, 0, kPromoPageWidth, kPromoPageHeight},
                                {0.1f, 0.12f, 0.11f, 1}, ImageStyle::Plain);
    view->GetComponent<UiElement>()->clipChildren = true;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    GameObject* content =
        ui.Element("PagerContent", view, {0, 0, kPromoPageWidth, kPromoPageHeight});
    scroll->content = content->GetComponent<UiElement>();

    auto* loader = root->AddComponent<PagerLoader>();
    // The settings may name the built-in pages' games otherwise.
    std::vector<std::string> names = engine.settings().GetStringList("promoPageNames");
    // Fills in only the missing names: with two in the settings the loop runs once, for page 2.
    // Surplus names do no harm, as the page loop below stops at kPromoPageCount.
    for (int i = static_cast<int>(names.size()); i < kPromoPageCount; ++i)
        names.push_back(PromoPageName(i));
    // The band with the name takes the lowest 44 of the page's 400 units, so it starts at 356.
    constexpr float kNameHeight = 44;
    for (int i = 0; i < kPromoPageCount; ++i) {
        std::string id = std::to_string(i);
        // Each page is created at the content's origin; nothing in this function spreads them out
        // side by side.
        GameObject* page =
            ui.Element("Page" + id, content, {0, 0, kPromoPageWidth, kPromoPageHeight});
        // The picture fills the page (a built-in one has the page's shape); its game's name
        // lies over its foot on a darker band.
        GameObject* picture =
            ui.Element("PagePicture" + id, page, {0, 0, kPromoPageWidth, kPromoPageHeight});
        Image* image = ui.AddImage(picture, UiBuilder::kLight, ImageStyle::Plain, false);
        image->sprite = PaintPromoPage(engine, i);
        // The images, their pictures and the links from BuiltInLinks are all filled in page order,
        // so entry i of each belongs to page i. Keep the three in step when adding or moving a
        // page.
        loader->UIImage.push_back(image);
        loader->LargeGame->push_back(image->sprite);
        // Sits on the page and not on the label it hides, so hiding the label does not switch off
        // the component that has to show it again.
        auto* caption = page->AddComponent<PageCaption>();
        caption->picture = image;
        // Has to be read after the painted picture is set above, since this is the value
        // PageCaption compares with later.
        caption->builtIn = image->sprite;
        caption->name =
            ui.Text("PageName" + id, page,
                    {0, kPromoPageHeight - kNameHeight, kPromoPageWidth, kNameHeight},
                    names[static_cast<size_t>(i)], 24, UiBuilder::kLight, TextAlign::Center, true);
        ui.AddImage(&caption->name->gameObject(), {0.02f, 0.05f, 0.04f, 0.55f}, ImageStyle::Plain,
                    false);
    }
    *loader->SelectedOpenURL = BuiltInLinks(engine);

    auto* pager = view->AddComponent<MoreGamesPager>();
    pager->MoreGamePager = root;
    pager->ref_pageLoader = loader;
    pager->unselectedPage = PaintPageDot(engine, false);
    pager->selectedPage = PaintPageDot(engine, true);
    // The view ends at 400, so the dots' row, from 410 to 430, lies under it and ends at the
    // stage's foot. Being in the stage, it shrinks along with the pages.
    GameObject* icons = ui.Element("PageIcons", stage, {355, 410, 90, 20});
    // One dot for each page, 32 units apart, at x 0, 32 and 64. The count is written out here, so
    // it has to change together with kPromoPageCount.
    for (int i = 0; i < 3; ++i) {
        GameObject* icon = ui.Element("PageIcon" + std::to_string(i), icons,
                                      {static_cast<float>(i) * 32, 0, 12, 12});
        ui.AddImage(icon, UiBuilder::kLight, ImageStyle::Plain, false)->sprite =
            pager->unselectedPage;
    }
    pager->pageSelectionIcons = icons;
    // The arrows stand beside the stage, which covers x 50 to 850: this one ends at 46 and the
    // next one starts at 854. Their middle, 236 + 40 = 276, is also the view's, 76 + 200.
    pager->prevButton = &ui.TextButton("PagerPrevious", panel, {0, 236, 46, 80}, "<")->gameObject();
    pager->nextButton = &ui.TextButton("PagerNext", panel, {854, 236, 46, 80}, ">")->gameObject();
    Button* open = ui.TextButton("PagerOpen", panel, {300, 524, 300, 56}, "Get it");
    open->onClick.AddListener([pager] { pager->OpenURl(); });
    Button* close = ui.CloseButton("PagerClose", panel, {840, 10, 48, 48});
    // Closing goes through the pager, which knows the panel as MoreGamePager, whereas opening is a
    // plain SetActive(true) on the panel.
    close->onClick.AddListener([pager] { pager->Disable(); });
    root->SetActive(false);
    return root;
}

Toast* BuildToast(UiBuilder& ui) {
    GameObject* screen = ui.Screen("Toasts", nullptr);
    screen->GetComponent<UiElement>()->sortOrder = 15;  // over the overlay, under any window
    GameObject* box = ui.Panel("Toast", screen, {0, 0, 640, 64}, {0.05f, 0.10f, 0.08f, 0.9f},
                               ImageStyle::Rounded);
    // Lets touches through, or a message would block the controls it happens to lie over.
    box->GetComponent<Image>()->raycastTarget = false;
    auto* toast = box->AddComponent<Toast>();
    toast->topInset = ScreenArrangement::kBarHeight + 12;
    toast->text = ui.Text("ToastText", box, {16, 4, 608, 56}, "", 17, UiBuilder::kLight);
    // The Toast sits on this very box, so the first Show is called on an inactive object.
    box->SetActive(false);
    return toast;
}

void BuildUpdatePrompt(UiBuilder& ui, Engine& engine) {
    GameObject* root = ui.Screen("UpdatePrompt", nullptr);
    root->GetComponent<UiElement>()->sortOrder = 45;
    auto* prompt = root->AddComponent<UpDateGame>();
    prompt->restrictUpdate = engine.settings().GetBool("restrictUpdate", false);
    GameObject* window = Dialog(ui, root, "UpdateWindow", {390, 220, 500, 280}, "Update available",
                                "A new version of the game is out.");
    prompt->upgradePopUp = window;
    // The buttons go into the box, so their places count from its corner and they are shown and
    // hidden with the window.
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
            // Looks the popup up at the click instead of capturing it, so a click after the popup
            // has gone does nothing.
            if (RateUS_Popup::instance) RateUS_Popup::instance->CheckRateUS();
        });
}

void WireMenuLinks(Engine& engine, UiBuilder& ui, Game* game, GameObject* moreGamesPanel) {
    if (game->fbButton)
        if (auto* button = game->fbButton->GetComponent<Button>()) {
            // The page opens in the social app when it is installed.
            auto* page = game->fbButton->AddComponent<FacebookPage>();
            // Without this a click would also run whatever was wired to the button before.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([page] { page->ButtonClick(); });
        }
    GameObject* row = engine.Find(kMenuSocialRow);
    // Without the row the menu gets neither button below, but the social button above is already
    // wired by then.
    if (!row) return;
    Button* signIn = ui.TextButton("ButtonSignIn", row, {0, 0, 145, 50}, "Sign in",
                                   UiBuilder::kAccentSoft, UiBuilder::kInk);
    auto* leaderboard = signIn->gameObject().AddComponent<ShowLeaderBoard>();
    signIn->onClick.AddListener([leaderboard] { leaderboard->Clicked(); });
    Button* games = ui.TextButton("ButtonOurGames", row, {155, 0, 145, 50}, "Our games",
                                  UiBuilder::kAccentSoft, UiBuilder::kInk);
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
    // The environment goes before the setting, but only when it holds something: an unset or empty
    // variable leaves the password from the settings in place.
    if (const char* password = std::getenv("MAHJONG_CATALOGUE_PASSWORD"); password && *password)
        connector->password = password;
    connector->maxWaitTime = static_cast<float>(settings.GetNumber("catalogueMaxWaitTime", 10));
    connector->debugMode = settings.GetBool("catalogueDebugMode", false);
    // Added last, so that it never stands beside a connector that is only half set up.
    o->AddComponent<MoreGame>();
}

// `game` must not be null, since the helpers read it unchecked. `arrangement` may be: the controls
// then stay where OverlayButton put them, and no callback lays out the panel and dialogs.
void BuildPromotion(Engine& engine, Game* game, ScreenArrangement* arrangement) {
    UiBuilder ui(engine);
    GameObject* panel = BuildMoreGamesPanel(engine, ui);
    if (arrangement)
        arrangement->onCanvasChange.push_back([&engine](Vector2 canvas) {
            LayOutMoreGames(engine, canvas);
            LayOutDialogs(engine, canvas);
        });
    BuildUpdatePrompt(ui, engine);
    BuildRatePopup(ui, game);
    WireMenuLinks(engine, ui, game, panel);
    if (game->HUD) {
        Button* games =
            OverlayButton(ui, game->HUD, "HudMoreGames", PaintGamesIcon(engine), "Games");
        games->onClick.AddListener([panel] { panel->SetActive(true); });
        Button* shareButton =
            OverlayButton(ui, game->HUD, "HudShare", PaintShareIcon(engine), "Share");
        // First in the overlay's row of controls.
        if (arrangement) {
            // AddControl inserts and pushes the rest along: a row A, B becomes Games, A, B and
            // then Games, Share, A, B. Made the other way round, the two calls would give Games,
            // A, Share, B.
            arrangement->AddControl(&games->gameObject(), 0);
            arrangement->AddControl(&shareButton->gameObject(), 1);
        }
        auto* share = shareButton->gameObject().AddComponent<ShareChanged>();
        shareButton->onClick.AddListener([share] { share->Clicked(); });
        // Where the picture went, for a few seconds.
        Toast* toast = BuildToast(ui);
        // An empty path stands for a picture that could not be saved.
        share->onShared.AddListener([toast](const std::string& path) {
            toast->Show(path.empty() ? "The picture could not be saved"
                                     : "Picture saved to " + path);
        });
    }
}

}  // namespace mj
