#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/WebClient.h"

namespace mj {

class CurlTransferQueue;

// Web GETs over libcurl. One background thread drives every transfer through a curl multi
// handle; a request picks up its outcome only in Poll(), so nothing it shows changes between
// two polls. Only http and https addresses are fetched (redirects included, at most 5); TLS
// peers are verified against the system's CA bundle; a reply larger than the body cap is cut
// off and reported as an error. Destroying a request abandons its transfer; destroying the
// client stops the thread, and requests still pending then end with an error.
// libcurl itself is loaded with the first client; where it cannot be, every request ends
// with an error that says so.
class CurlWebClient : public WebClient {
  public:
    // onFinished is called on the client's thread each time a transfer ends (to wake a
    // sleeping frame loop, say).
    explicit CurlWebClient(WebLimits limits = {}, std::function<void()> onFinished = {});
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    std::unique_ptr<WebRequest> Get(const std::string& url) override;

  private:
    std::shared_ptr<CurlTransferQueue> _queue;
};

}  // namespace mj
