/*
 * Joins an engine to in-memory preferences and headless services, and turns a tap or key press
 * into input calls.
 */
#include "platform/headless/HeadlessEngine.h"

#include "platform/MemoryPreferenceStore.h"

namespace mj {

HeadlessEngine::HeadlessEngine(std::string assetDir, bool seeded, int64_t seed) {
    _prefs = std::make_unique<MemoryPreferenceStore>();
    Services services;
    services.audio = &_audio;
    services.shell = &_shell;
    services.prefs = _prefs.get();
    _engine = std::make_unique<Engine>(services);
    // The resources write to the engine's log, so the engine has to exist first; its services get
    // the loader only afterwards, on the next line.
    _resources = std::make_unique<HeadlessResources>(std::move(assetDir), _engine->log());
    _engine->services().resources = _resources.get();
    if (seeded) _engine->UseGameTimeTicks(seed);
}

void HeadlessEngine::Tap(Vector2 p) {
    _engine->input().PushPointer(PointerPhase::Down, p);
    _engine->input().PushPointer(PointerPhase::Up, p);
}

void HeadlessEngine::PressKeyOneFrame(Key key, float seconds) {
    _engine->input().SetKeyHeld(key, true);
    Step(seconds);
    _engine->input().SetKeyHeld(key, false);
}

}  // namespace mj
