#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace mj {

// One web GET running in the background. Polled on the main thread: nothing of it
// changes between two polls except through Poll(), so game code sees a stable state.
class WebRequest {
  public:
    virtual ~WebRequest() = default;

    // Picks up progress made in the background; returns IsDone().
    virtual bool Poll() = 0;
    virtual bool IsDone() const = 0;
    // Empty when the request succeeded (a 2xx reply with a body within the cap).
    virtual const std::string& Error() const = 0;
    // The reply body (also the bytes of a picture; ResourceLoader turns those into a texture).
    virtual const std::string& Text() const = 0;
    // HTTP status code of the reply, 0 when none arrived.
    virtual long Status() const = 0;
};

struct WebLimits {
    double connectTimeoutSeconds = 10.0;
    double totalTimeoutSeconds = 30.0;
    size_t maxBodyBytes = 8u * 1024u * 1024u;
};

class WebClient {
  public:
    virtual ~WebClient() = default;
    virtual std::unique_ptr<WebRequest> Get(const std::string& url) = 0;
};

}  // namespace mj
