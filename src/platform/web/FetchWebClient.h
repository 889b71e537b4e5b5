#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/WebClient.h"

namespace mj {

// Web GETs in the browser, through emscripten's fetch (an XMLHttpRequest of the page). The
// browser runs the transfer; its outcome is copied across only in Poll(), so nothing a
// request shows changes between two polls. The same rules as on the desktop: only http and
// https addresses, the body cap (a reply that announces or reaches more is aborted and
// reported as too large) and the total time-out; the browser has no separate connect
// phase, so the connect time-out is part of the total one. Destroying a request aborts its
// transfer. A server must allow the page's origin (CORS) for its reply to be readable.
class FetchWebClient : public WebClient {
  public:
    explicit FetchWebClient(WebLimits limits = {}) : _limits(limits) {}
    std::unique_ptr<WebRequest> Get(const std::string& url) override;

    // Called when a transfer ends, so that a sleeping frame loop polls its request.
    std::function<void()> onReply;

  private:
    WebLimits _limits;
};

}  // namespace mj
