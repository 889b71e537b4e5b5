#pragma once

#include "platform/Engine.h"

namespace mj {

class GameObject;

// What the splash scene is made of, for whoever adds to it (the consent prompt).
struct SplashScene {
    GameObject* root = nullptr;     // the full-canvas UI root; prompts go inside it
    GameObject* flow = nullptr;     // carries the scene hand-off (LoadLevel)
};

// Assembles the splash scene: the app's picture and name on the felt, the screen set-up
// (multiRez), the sound-pool start (SoundPoolInit) and the timed hand-off to the game
// scene at build position 1 (LoadLevel).
SplashScene BuildSplashScene(Engine& engine);

}  // namespace mj
