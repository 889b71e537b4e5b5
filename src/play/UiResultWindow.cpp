/*
 * Fills the end-of-game window from the state of the Game singleton at the moment Show runs, then
 * plays one random jingle. The controls lead back through Game or its menu; new game and restart
 * hide this window first, while undo only calls Game. Controls that are not set are skipped, and
 * without a game the deal text stays blank.
 */
#include "play/UiResultWindow.h"

#include <algorithm>

#include "platform/Engine.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace mj {

void UiResultWindow::Show(bool win) {
    Wire();
    gameObject().SetActive(true);
    Random random = engine().NewRandom();
    const std::vector<AudioClipPtr>& jingles = win ? WinJingles : FailJingles;
    if (win) {
        int64_t timer = Game::Instance ? Game::Instance->GameTimer : 0;
        // GameTimer counts milliseconds: 187000 gives 187000 / 60000 = 3 minutes and 187 % 60 = 7
        // seconds.
        int64_t minutes = (timer / 60000) % 60;
        int64_t seconds = (timer / 1000) % 60;
        if (Header) Header->text = "Victory!";
        if (ResultText)
            ResultText->text = "Hooray! Solitaire has successfully expanded beyond " +
                               std::to_string(minutes) + " minutes " + std::to_string(seconds) +
                               " seconds";
        if (Fireworks) Fireworks->SetActive(true);
    } else {
        if (Header) Header->text = "Defeat";
        if (ResultText) ResultText->text = "Unfortunately, you lost, try again";
    }
    won = win;
    Game* game = Game::Instance;
    const auto& deal = game ? game->CurrentDeal() : std::nullopt;
    if (DetailsText && game) DetailsText->text = Details(game->GameTimer, game->TileCount(), win);
    if (DealText) DealText->text = deal ? "Deal " + deal->Text() : "";
    if (ButtonRestart) ButtonRestart->gameObject().SetActive(deal.has_value());
    // Undo needs a defeat and at least one taken pair, so a defeat on an untouched deal hides it.
    if (ButtonUndoLastPair)
        ButtonUndoLastPair->gameObject().SetActive(!win && game &&
                                                   !game->Table().TakenPairs().empty());
    // A draw from an empty list has no clip to take: the window stays silent.
    AudioClipPtr jingle;
    int index = random.Next(static_cast<int32_t>(jingles.size()));
    if (!jingles.empty()) jingle = jingles[static_cast<size_t>(index)];
    if (As && jingle) {
        As->clip = jingle;
        As->Play();
    }
}

std::string UiResultWindow::Details(int64_t timerMs, int32_t tilesLeft, bool win) {
    // A negative time counts as zero, and fractions of a second are dropped.
    int64_t total = std::max<int64_t>(0, timerMs) / 1000;
    auto twoDigits = [](int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    // For 3727 s the hours are 3727 / 3600 = 1, the minutes 62 % 60 = 2 and the seconds 7, giving
    // 1:02:07. The leading number is not padded, so 187 s gives 3:07.
    std::string time = total >= 3600 ? std::to_string(total / 3600) + ":" +
                                           twoDigits(total / 60 % 60) + ":" + twoDigits(total % 60)
                                     : std::to_string(total / 60) + ":" + twoDigits(total % 60);
    std::string text = "Time " + time;
    if (!win) text += " \u00b7 " + std::to_string(tilesLeft) + " tiles left";
    return text;
}

void UiResultWindow::Start() {
    Wire();
}

void UiResultWindow::Wire() {
    // Show can run before Start; whichever comes second must not add the listeners again.
    if (_wired) return;
    _wired = true;
    if (ButtonNewGame) ButtonNewGame->onClick.AddListener([this] { OnNewGame(); });
    if (ButtonRestart) ButtonRestart->onClick.AddListener([this] { OnRestart(); });
    if (ButtonUndoLastPair) ButtonUndoLastPair->onClick.AddListener([this] { OnUndoLastPair(); });
}

void UiResultWindow::Hide() {
    gameObject().SetActive(false);
    // Show switches the fireworks on for a victory but not off for a defeat, so they must go here
    // or a later defeat would show them.
    if (Fireworks) Fireworks->SetActive(false);
}

void UiResultWindow::OnNewGame() {
    Hide();
    if (Game::Instance && Game::Instance->Menu) Game::Instance->Menu->Show(true);
}

void UiResultWindow::OnRestart() {
    Hide();
    if (Game::Instance) Game::Instance->RestartDeal();
}

void UiResultWindow::OnUndoLastPair() {
    if (Game::Instance) Game::Instance->UndoLastPair();
}

}  // namespace mj
