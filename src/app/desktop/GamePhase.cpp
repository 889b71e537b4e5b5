/*
 * Picks the phase by the first test that matches, so the order decides: an open menu over a
 * running game gives "menu", not "play". A game scene without its Game yet counts as "splash".
 */
#include "app/desktop/GamePhase.h"

#include "app/GameScene.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"

namespace mj {

const char* GamePhase(Engine& engine) {
    Game* game = Game::Instance;
    if (engine.ActiveScene() != kGameScene || !game) return "splash";
    if (game->Dealing()) return "deal";
    if (game->SelfPlaying()) return "selfplay";
    if (game->Menu && game->Menu->gameObject().activeSelf()) return "menu";
    if (game->ResultWindow && game->ResultWindow->gameObject().activeSelf()) return "result";
    return game->IsGame() ? "play" : "table";
}

}  // namespace mj
