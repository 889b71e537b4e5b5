#include "play/UiResultWindow.h"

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
    const auto& deal = Game::Instance ? Game::Instance->CurrentDeal() : std::nullopt;
    if (DealText) DealText->text = deal ? "Deal " + deal->Text() : "";
    if (ButtonRestart) ButtonRestart->gameObject().SetActive(deal.has_value());
    // A draw from an empty list has no clip to take: the window stays silent.
    AudioClipPtr jingle;
    int index = random.Next(static_cast<int32_t>(jingles.size()));
    if (!jingles.empty()) jingle = jingles[static_cast<size_t>(index)];
    if (As && jingle) {
        As->clip = jingle;
        As->Play();
    }
}

void UiResultWindow::Start() {
    Wire();
}

void UiResultWindow::Wire() {
    if (_wired) return;
    _wired = true;
    if (ButtonNewGame) ButtonNewGame->onClick.AddListener([this] { OnNewGame(); });
    if (ButtonRestart) ButtonRestart->onClick.AddListener([this] { OnRestart(); });
}

void UiResultWindow::Hide() {
    gameObject().SetActive(false);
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

}  // namespace mj
