#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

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

// What a finished request shows, kept the same way by every backend's request: empty until
// the request settles, once, in its Poll(); unchanged from then on.
class SettledWebRequest : public WebRequest {
  public:
    bool IsDone() const final { return _done; }
    const std::string& Error() const final { return _error; }
    const std::string& Text() const final { return _text; }
    long Status() const final { return _status; }

  protected:
    SettledWebRequest() = default;
    // A request refused before any transfer: settled from the start.
    explicit SettledWebRequest(std::string refusal) : _done(true), _error(std::move(refusal)) {}

    void Settle(std::string error, std::string text, long status) {
        _error = std::move(error);
        _text = std::move(text);
        _status = status;
        _done = true;
    }

  private:
    bool _done = false;
    std::string _error;
    std::string _text;
    long _status = 0;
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
