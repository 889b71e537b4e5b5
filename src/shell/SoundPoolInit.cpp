/*
 * Without the Android bridge or a current activity, Start returns early and the static activity
 * flag keeps its earlier value.
 */
#include "shell/SoundPoolInit.h"

#include "platform/AndroidBridge.h"
#include "platform/Engine.h"

namespace mj {

void SoundPoolInit::Start() {
    AndroidBridge* bridge = engine().services().android;
    if (!bridge) return;
    playerActivityContext = bridge->HasCurrentActivity();
    if (!playerActivityContext) return;
    activity = bridge->StartSoundPool(engine().settings().GetString("soundPoolPluginClass"));
}

}  // namespace mj
