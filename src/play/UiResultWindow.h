#pragma once

#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// The window at the end of a game: victory with the play time, a jingle and fireworks,
// or defeat with a jingle, and the id of the deal. Its controls lead to the menu's new-game
// page or deal the same table again.
class UiResultWindow : public ComponentBase<UiResultWindow> {
  public:
    Label* Header = nullptr;
    Label* ResultText = nullptr;
    std::vector<AudioClipPtr> FailJingles;
    std::vector<AudioClipPtr> WinJingles;
    Button* ButtonNewGame = nullptr;
    AudioSource* As = nullptr;
    GameObject* Fireworks = nullptr;
    // The id of the deal that ended, and the control that deals it again.
    Label* DealText = nullptr;
    Button* ButtonRestart = nullptr;

    void Show(bool win);
    // Hides the window and its fireworks.
    void Hide();
    // The window's control: on to a new game.
    void OnNewGame();
    // The restart control: the same deal again.
    void OnRestart();
    // What the last Show decided: a victory, or a defeat.
    bool won = false;

    void Start() override;

  private:
    // The control is wired once, the first time the window is shown.
    void Wire();
    bool _wired = false;
};

}  // namespace mj
