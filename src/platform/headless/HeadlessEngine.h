#pragma once

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/headless/HeadlessServices.h"

namespace mj {

// An engine with the headless services, stepped frame by frame with chosen durations.
// With a seed the millisecond tick source starts at the seed and advances with game time,
// so the same seed and the same script make the same game.
class HeadlessEngine {
  public:
    explicit HeadlessEngine(std::string assetDir = "", bool seeded = true, int64_t seed = 1);

    Engine& engine() { return *_engine; }
    HeadlessShell& shell() { return _shell; }
    HeadlessAudio& audio() { return _audio; }
    HeadlessResources& resources() { return *_resources; }
    PreferenceStore& prefs() { return *_prefs; }
    Services& services() { return _engine->services(); }

    void Step(float seconds = 1.0f / 60.0f) { _engine->Frame(seconds); }
    void Steps(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Step(seconds);
    }
    // A press and release at a canvas point, both handled in the next frame.
    void Tap(Vector2 canvasPoint);
    // Holds a key for exactly one frame.
    void PressKeyOneFrame(Key key, float seconds = 1.0f / 60.0f);

  private:
    HeadlessShell _shell;
    HeadlessAudio _audio;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<HeadlessResources> _resources;
    std::unique_ptr<Engine> _engine;
};

}  // namespace mj
