#pragma once

#include "platform/Engine.h"

namespace mj {

// Scene names and build positions.
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kGameScene = "Game";
// The menu's row that the promotion parts put their controls into.
inline constexpr const char* kMenuSocialRow = "MenuSocialRow";

// Assembles the game scene: camera, controller, tile template, overlay, menu window,
// result window and music.
void BuildGameScene(Engine& engine);

// Registers the scenes of the app in build order (splash first, game second).
void RegisterScenes(Engine& engine);

}  // namespace mj
