#pragma once

#include "platform/Component.h"

namespace mj {

// Starts the Android side's sound pool once, when its scene starts: reads the current
// activity and hands it to a new plugin object's "initSound". The plugin's class name is
// the setting "soundPoolPluginClass".
class SoundPoolInit : public ComponentBase<SoundPoolInit> {
  public:
    // Whether the current activity was found.
    bool playerActivityContext = false;
    // Whether the plugin object was made and started (one for the whole app).
    static inline bool activity = false;

    void Start() override;
};

}  // namespace mj
