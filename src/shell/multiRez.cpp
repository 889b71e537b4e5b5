/*
 * Shell and camera are both optional: the step that needs one is skipped when it is absent.
 */
#include "shell/multiRez.h"

#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "platform/SystemShell.h"

namespace mj {

void multiRez::Awake() {
    if (SystemShell* shell = engine().services().shell) shell->KeepScreenOn(true);
}

void multiRez::Start() {
    if (Camera* camera = engine().MainCamera()) camera->aspect = kAspect;
}

}  // namespace mj
