/*
 * Start schedules nextLevel, which asks the engine for the scene.
 */
#include "shell/LoadLevel.h"

#include "platform/Engine.h"

namespace mj {

void LoadLevel::Start() {
    Invoke([this] { nextLevel(); }, kDelaySeconds);
}

void LoadLevel::nextLevel() {
    engine().LoadScene(1);
}

}  // namespace mj
