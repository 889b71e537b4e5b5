#pragma once

#include <functional>

#include "platform/SocialService.h"

namespace mj {

class Engine;

// The social service on the desktop, where there is no platform account: a sign-in
// answers after a short delay of game time, on the main thread, succeeding or failing as
// the settings say ("socialSignInSucceeds", default true; "socialSignInDelaySeconds",
// default 1). A success leaves the player signed in for the rest of the run. The answer is
// an engine delayed call, so the service must live as long as the engine runs frames.
class DesktopSocialService : public SocialService {
  public:
    explicit DesktopSocialService(Engine& engine) : _engine(engine) {}

    bool IsSignedIn() const override { return _signedIn; }
    void Authenticate(std::function<void(bool success)> done) override;

  private:
    Engine& _engine;
    bool _signedIn = false;
};

}  // namespace mj
