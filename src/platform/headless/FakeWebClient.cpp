/*
 * Answers web requests from a table without touching a network. Get records the address and hands
 * out a request with its own copy of the reply, which shows its result once Poll has completed it.
 */
#include "platform/headless/FakeWebClient.h"

namespace mj {

namespace {

class FakeWebRequest : public WebRequest {
  public:
    FakeWebRequest(FakeWebClient::Reply reply, std::shared_ptr<FakeWebClient::Shared> shared)
        : _reply(std::move(reply)), _shared(std::move(shared)) {}

    bool Poll() override {
        // A held reply waits for the flag shared with the client; the result is copied once, and
        // later polls just return true.
        if (!_done && (!_reply.held || _shared->released)) {
            _done = true;
            _text = _reply.body;
            _error = _reply.error;
            _status = _reply.status;
        }
        return _done;
    }
    bool IsDone() const override { return _done; }
    const std::string& Error() const override { return _error; }
    const std::string& Text() const override { return _text; }
    long Status() const override { return _status; }

  private:
    FakeWebClient::Reply _reply;
    std::shared_ptr<FakeWebClient::Shared> _shared;
    bool _done = false;
    std::string _text;
    std::string _error;
    long _status = 0;
};

}  // namespace

void FakeWebClient::Release() {
    _shared->released = true;
}

std::unique_ptr<WebRequest> FakeWebClient::Get(const std::string& url) {
    _requested.push_back(url);
    auto found = _answers.find(url);
    // Copied out of the table, so a later Answer for the same address leaves this request
    // unchanged.
    Reply reply = found != _answers.end() ? found->second
                                          : Reply{"", "Could not resolve host: " + url, 0, false};
    return std::make_unique<FakeWebRequest>(std::move(reply), _shared);
}

}  // namespace mj
