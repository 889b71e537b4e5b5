#pragma once

#include <functional>
#include <string>

#include "platform/desktop/DesktopAdContext.h"

namespace mj {

// One ad on screen, as the network describes it.
struct AdShow {
    std::string kind;                   // "Interstitial from the primary ad network", ...
    std::string personalisation;        // empty when the network has no consent setting
    float videoSeconds = 0;             // 0 for a still ad, which can be closed at once
    float skipAfterSeconds = -1;        // below 0: not skippable
    std::function<void()> onCompleted;  // a video played to its end
    std::function<void(bool finished)> onClosed;
    std::function<void()> onLeftApplication;  // null: no "Learn more" control
};

// Covers the game with the "Advertisement" panel for `show`: it survives scene loads, counts a
// video down, offers the close control when the ad may be closed and removes itself when
// closed.
void OpenAdPanel(DesktopAdServices::Context& context, AdShow show);

}  // namespace mj
