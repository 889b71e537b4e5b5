#pragma once

#include "platform/Engine.h"

namespace mj {

class GameObject;

// What the splash scene is made of, for whoever adds to it (the consent prompt).
struct SplashScene {
    GameObject* root = nullptr;  // the full-canvas UI root; prompts go inside it
    GameObject* flow = nullptr;  // carries the sound-pool start
};

// Assembles the splash scene: the app's picture and name on the felt, the screen set-up
// (multiRez), the sound-pool start (SoundPoolInit) and the ad manager with its consent
// prompt, which hands over to the game scene.
SplashScene BuildSplashScene(Engine& engine);

}  // namespace mj
