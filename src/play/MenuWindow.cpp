/*
 * Switches one window between a main page and a new-game page by showing and hiding the same set
 * of controls, and passes the player's choices on to the Game singleton. Show wires the listeners,
 * picks a page and only then activates the object. NewGame records which page is up; ShowDeal and
 * the Escape handling in Update read it, so both page methods set it before they call ShowDeal.
 * Starting a game leads from the toggles through ChosenLayout and Maper to Game::Reset.
 */
#include "play/MenuWindow.h"

#include "ads/AddsManager.h"
#include "board/TileCollection.h"
#include "dealing/Maper.h"
#include "platform/Engine.h"
#include "platform/SystemShell.h"
#include "play/Game.h"
#include "promo/RateUS_Popup.h"

namespace mj {

void MenuWindow::SetShown(Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

void MenuWindow::Show(bool newGame) {
    Wire();
    if (newGame)
        NewGameMenu();
    else
        MainMenu();
    gameObject().SetActive(true);
}

void MenuWindow::Hide() {
    gameObject().SetActive(false);
}

void MenuWindow::ShowDeal() {
    // Without a game the deal is an empty optional, which blanks the label and hides the restart
    // button.
    const auto& deal = Game::Instance ? Game::Instance->CurrentDeal() : std::nullopt;
    if (LabelDeal) LabelDeal->text = deal ? "Deal " + deal->Text() : "";
    SetShown(ButtonRestart, deal.has_value() && !NewGame);
}

void MenuWindow::MainMenu() {
    if (LabelHeader) LabelHeader->text = "Menu";
    SetShown(ButtonNewGame, true);
    if (Sound) Sound->SetActive(true);
    SetShown(ButtonNewGameStart, false);
    SetShown(ButtonNewGameBack, false);
    SetShown(Complexity, false);
    SetShown(Map, false);
    NewGame = false;
    ShowDeal();
}

void MenuWindow::NewGameMenu() {
    if (LabelHeader) LabelHeader->text = "A NEW GAME";
    SetShown(ButtonNewGame, false);
    if (Sound) Sound->SetActive(false);
    SetShown(ButtonNewGameStart, true);
    SetShown(ButtonNewGameBack, true);
    SetShown(Complexity, true);
    SetShown(Map, true);
    NewGame = true;
    ShowDeal();
}

void MenuWindow::Start() {
    Wire();
}

void MenuWindow::Wire() {
    // Show and Start both come here, in either order. A second pass would add each listener again,
    // and one click would then act twice.
    if (_wired) return;
    _wired = true;
    // The toggle means sound on, so its value is inverted for Mute.
    if (ToggleSound)
        ToggleSound->onValueChanged.AddListener([](bool v) { Game::Instance->Mute(!v); });
    if (ButtonNewGame) ButtonNewGame->onClick.AddListener([this] { NewGameMenu(); });
    if (ButtonNewGameStart) ButtonNewGameStart->onClick.AddListener([this] { StartGame(); });
    if (ButtonResume) ButtonResume->onClick.AddListener([] { Game::Instance->ResumeGame(); });
    if (ButtonNewGameBack) ButtonNewGameBack->onClick.AddListener([this] { MainMenu(); });
    if (ButtonRestart) ButtonRestart->onClick.AddListener([] { Game::Instance->RestartDeal(); });
}

int MenuWindow::ChosenLayout() const {
    for (size_t i = 0; i < ToggleMaps.size(); ++i)
        if (ToggleMaps[i]->isOn()) return static_cast<int>(i);
    return static_cast<int>(ToggleMaps.size());
}

void MenuWindow::StartGame() {
    // The toggle index doubles as the layout index, so ToggleMaps must follow the order of
    // TileCollection::Layouts and have at least as many entries; the value for no choice then
    // falls out of range below.
    int i = ChosenLayout();
    const auto& layouts = TileCollection::Layouts();
    if (i >= static_cast<int>(layouts.size())) return;  // no layout chosen: no game
    // A missing difficulty toggle counts as not hard.
    auto maper = Maper::GetMaper(ToggleHard && ToggleHard->isOn());
    Game::Instance->Reset(std::move(maper), layouts[static_cast<size_t>(i)]);
    Game::Instance->ShowMenu(false);
}

void MenuWindow::Update() {
    // The timer restarts at each Escape it lets through, even one that finds nothing to go back
    // to, so a held key cannot skip through both pages at once. Its start value of 1000 lets the
    // first press act immediately.
    _returnTimeout += engine().time().deltaTime;
    if (engine().input().GetKey(Key::Escape) && _returnTimeout > 0.2f) {
        if (NewGame)
            MainMenu();
        else if (HasTableBehind())
            Game::Instance->ResumeGame();
        _returnTimeout = 0;
    }
}

bool MenuWindow::HasTableBehind() const {
    Game* game = Game::Instance;
    // A deal in progress counts as a table even while no tile is on it.
    return game && (game->Dealing() || !game->TilesOnTable().empty());
}

void MenuWindow::Exit() {
    if (auto* shell = engine().services().shell) shell->Quit();
}

void MenuWindow::rateUs() {
    if (RateUS_Popup::instance) RateUS_Popup::instance->btnRateClick();
}

void MenuWindow::privacyPolicy() {
    if (auto* shell = engine().services().shell)
        shell->OpenURL(engine().settings().GetString("privacyPolicyLink"));
}

void MenuWindow::moreGames() {
    if (auto* shell = engine().services().shell)
        shell->OpenURL(engine().settings().GetString("moreGamesLink"));
}

void MenuWindow::OnShowAds() {
    if (AddsManager* manager = AddsManager::Instance(engine())) manager->ShowAdds();
}

}  // namespace mj
