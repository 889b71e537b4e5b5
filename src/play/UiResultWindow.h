#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

// The window at the end of a game: victory with the play time, a jingle and fireworks,
// or defeat with a jingle; below, the time, the tiles left and the id of the deal. Its
// controls lead to the menu's new-game page, deal the same table again, or, after a defeat,
// take back the last pair and return to the table.
class UiResultWindow : public ComponentBase<UiResultWindow> {
  public:
    Label* Header = nullptr;
    Label* ResultText = nullptr;
    std::vector<AudioClipPtr> FailJingles;
    std::vector<AudioClipPtr> WinJingles;
    Button* ButtonNewGame = nullptr;
    AudioSource* As = nullptr;
    GameObject* Fireworks = nullptr;
    // The time played and the tiles left, and the id of the deal that ended.
    Label* DetailsText = nullptr;
    Label* DealText = nullptr;
    // The same deal again.
    Button* ButtonRestart = nullptr;
    // After a defeat: the last pair back on the table, and play goes on.
    Button* ButtonUndoLastPair = nullptr;

    void Show(bool win);
    // Hides the window and its fireworks.
    void Hide();
    // The window's control: on to a new game.
    void OnNewGame();
    // The restart control: the same deal again.
    void OnRestart();
    // The undo control: back to the table with the last pair on it.
    void OnUndoLastPair();
    // What the last Show decided: a victory, or a defeat.
    bool won = false;

    // The time and the tiles left as the window shows them: "Time 3:07", and after a
    // defeat " · 36 tiles left"; hours only when there are any ("Time 1:02:07").
    static std::string Details(int64_t timerMs, int32_t tilesLeft, bool win);

    void Start() override;

  private:
    // The control is wired once, the first time the window is shown.
    void Wire();
    bool _wired = false;
};

}  // namespace mj
