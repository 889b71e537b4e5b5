#pragma once

#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// The window at the end of a game: victory with the play time, a jingle and fireworks,
// or defeat with a jingle. Its control leads to the menu's new-game page.
class UiResultWindow : public ComponentBase<UiResultWindow> {
  public:
    Label* Header = nullptr;
    Label* ResultText = nullptr;
    std::vector<AudioClipPtr> FailJingles;
    std::vector<AudioClipPtr> WinJingles;
    Button* ButtonNewGame = nullptr;
    AudioSource* As = nullptr;
    GameObject* Fireworks = nullptr;

    void Show(bool win);
    // The window's control: on to a new game.
    void OnNewGame();
    // What the last Show decided, for the driver: 0 none yet, 1 victory, 2 defeat.
    int lastResult = 0;

    void Start() override;

  private:
    // The control is wired once, the first time the window is shown.
    void Wire();
    bool _wired = false;
};

}  // namespace mj
