#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// The window over the blurred table whenever the game is not played. Two pages: the main
// page ("Menu": new game, resume, sound) and the new-game page ("A NEW GAME": layout,
// difficulty, start, back). Both show the id of the deal on the table; the main page can
// deal it again.
class MenuWindow : public ComponentBase<MenuWindow> {
  public:
    Label* LabelHeader = nullptr;
    Button* ButtonNewGame = nullptr;
    GameObject* Sound = nullptr;
    Button* ButtonResume = nullptr;
    Button* ButtonNewGameStart = nullptr;
    ToggleGroup* Complexity = nullptr;
    ToggleGroup* Map = nullptr;
    Button* ButtonNewGameBack = nullptr;
    std::vector<Toggle*> ToggleMaps;
    Toggle* ToggleSound = nullptr;
    Toggle* ToggleHard = nullptr;
    // The id of the deal on the table, and the control that deals it again (main page).
    Label* LabelDeal = nullptr;
    Button* ButtonRestart = nullptr;
    bool NewGame = false;

    void Show(bool newGame);
    void Hide();
    void NewGameMenu();
    void MainMenu();
    void Exit();
    void rateUs();
    void privacyPolicy();
    void moreGames();
    void OnShowAds();

    // The start control: deals the chosen layout with the chosen difficulty.
    void StartGame();
    // The layout chosen now: the first toggle that is on; the toggle count when none is.
    int ChosenLayout() const;

    void Start() override;
    void Update() override;

  private:
    // Whether there is a table to go back to: on the very first menu, and after the last
    // tile went, the back key leaves the menu open instead of showing an empty table.
    bool HasTableBehind() const;
    // The controls are wired once, the first time the window is shown.
    void Wire();
    bool _wired = false;
    static void SetShown(Component* c, bool shown);
    void ShowDeal();
    float _returnTimeout = 1000;
};

}  // namespace mj
