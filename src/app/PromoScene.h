#pragma once

#include "platform/Engine.h"

namespace mj {

class Game;
class ScreenArrangement;

// Puts the catalogue object (keeper and connector, surviving scene loads) into the scene
// being built, set up from the settings: "webServiceUrl" (empty: no request, the pages
// keep their built-in pictures and links), "spreadsheetId", "worksheetName" and the
// password, which comes from the per-user setting "cataloguePassword" or the environment
// variable MAHJONG_CATALOGUE_PASSWORD and is never shipped. Does nothing when a keeper
// lives already.
void AddPromotion(Engine& engine);

// The promotion and outbound-link parts of the game scene: the more-games panel with its
// pager (opened from the overlay), the update prompt, the rate popup (checked after each
// finished game), the share control on the overlay, and the social page and sign-in
// controls in the menu. The overlay's controls join the arrangement's row.
void BuildPromotion(Engine& engine, Game* game, ScreenArrangement* arrangement);

}  // namespace mj
