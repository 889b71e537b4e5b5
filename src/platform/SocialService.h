#pragma once

#include <functional>

namespace mj {

// The platform's social service: the local player and signing in.
class SocialService {
  public:
    virtual ~SocialService() = default;
    virtual bool IsSignedIn() const = 0;
    // Asks to sign the local player in; the result arrives later, on the main thread.
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
};

}  // namespace mj
