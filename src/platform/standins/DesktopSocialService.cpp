#include "platform/standins/DesktopSocialService.h"

#include "platform/Engine.h"

namespace mj {

void DesktopSocialService::Authenticate(std::function<void(bool success)> done) {
    const bool succeeds = _engine.settings().GetBool("socialSignInSucceeds", true);
    const double delay = _engine.settings().GetNumber("socialSignInDelaySeconds", 1.0);
    _engine.log().Info("Signing in to the desktop social service");
    // A delayed call of no component: it outlives scene loads, like the platform's answer.
    _engine.Invoke(
        nullptr,
        [this, succeeds, done = std::move(done)] {
            if (succeeds) _signedIn = true;
            if (done) done(succeeds);
        },
        static_cast<float>(delay));
}

}  // namespace mj
