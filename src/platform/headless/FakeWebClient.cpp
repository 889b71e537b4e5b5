/*
 * Answers web requests from a table: Get records the address and hands a copy of its reply to a
 * request, which settles when polled.
 */
#include "platform/headless/FakeWebClient.h"

namespace mj {

namespace {

class FakeWebRequest : public SettledWebRequest {
  public:
    FakeWebRequest(FakeWebClient::Reply reply, std::shared_ptr<FakeWebClient::Shared> shared)
        : _reply(std::move(reply)), _shared(std::move(shared)) {}

    bool Poll() override {
        // The flag is shared with the client, so Release also reaches requests already handed out.
        // IsDone keeps a finished request from settling twice.
        if (!IsDone() && (!_reply.held || _shared->released))
            Settle(_reply.error, _reply.body, _reply.status);
        return IsDone();
    }

  private:
    FakeWebClient::Reply _reply;
    std::shared_ptr<FakeWebClient::Shared> _shared;
};

}  // namespace

void FakeWebClient::Release() {
    _shared->released = true;
}

std::unique_ptr<WebRequest> FakeWebClient::Get(const std::string& url) {
    _requested.push_back(url);
    auto found = _answers.find(url);
    Reply reply = found != _answers.end() ? found->second
                                          : Reply{"", "Could not resolve host: " + url, 0, false};
    return std::make_unique<FakeWebRequest>(std::move(reply), _shared);
}

}  // namespace mj
