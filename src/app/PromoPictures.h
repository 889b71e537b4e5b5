#pragma once

#include <string>

#include "platform/Texture.h"

namespace mj {

class Engine;

// The pictures of the built-in promotion pages and of the overlay's promotion controls,
// painted in code (no image files): a chess board, a number-place grid and a fan of cards;
// the pager's page dots; the "Games" and "Share" icons. Null without a resource loader.
constexpr int kPromoPageWidth = 800;
constexpr int kPromoPageHeight = 400;
constexpr int kPromoPageCount = 3;

// Page `index` (0 to kPromoPageCount - 1), kPromoPageWidth x kPromoPageHeight canvas units.
TexturePtr PaintPromoPage(Engine& engine, int index);
// The name of the game page `index` shows.
std::string PromoPageName(int index);
// The pager's dot for a page, larger for the page on show.
TexturePtr PaintPageDot(Engine& engine, bool selected);
// White on clear, 40 x 40.
TexturePtr PaintGamesIcon(Engine& engine);
TexturePtr PaintShareIcon(Engine& engine);

}  // namespace mj
