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
// off and reported as an error. No request reaches nearer than the client's home, the
// address its requests are made for (the catalogue's): a home on the public internet cannot
// send the game to a private network or to this machine, by a redirect or by naming such an
// address. The address each connection actually uses is checked before anything is sent on
// it; with no home, only public addresses are reached. Destroying a request abandons its
// transfer; destroying the client stops the thread, and requests still pending then end
// with an error.
// libcurl itself is loaded with the first client; where it cannot be, every request ends
// with an error that says so.
class CurlWebClient : public WebClient {
  public:
    // onFinished is called on the client's thread each time a transfer ends (to wake a
    // sleeping frame loop, say).
    explicit CurlWebClient(WebLimits limits = {}, std::function<void()> onFinished = {},
                           std::string home = {});
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    std::unique_ptr<WebRequest> Get(const std::string& url) override;

  private:
    std::shared_ptr<CurlTransferQueue> _queue;
};

}  // namespace mj
