#pragma once

#include "platform/Engine.h"

namespace mj {

class AddsManager;

// Puts the ad manager and its consent prompt into the scene being built. The manager sits
// on a root object of its own (it survives scene loads) with its ids from the settings and
// hands over to the game scene; the prompt, a panel with the question and an "Accept" and
// a "Reject" control, goes under canvasRoot (a root of its own when null).
AddsManager* AddAdManager(Engine& engine, GameObject* canvasRoot);

}  // namespace mj
