#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WebClient.h"

namespace mj {

// Web requests answered from a table, for tests that need exact control over when and
// how a reply arrives. A request completes at its first poll unless its reply is held;
// held replies complete at the first poll after Release(). An address with no answer
// fails as an unreachable host would.
class FakeWebClient : public WebClient {
  public:
    struct Reply {
        std::string body;
        std::string error;
        long status = 200;
        bool held = false;
    };

    void Answer(const std::string& url, Reply reply) { _answers[url] = std::move(reply); }
    // Lets every held request, present and future, complete.
    void Release();

    std::unique_ptr<WebRequest> Get(const std::string& url) override;
    const std::vector<std::string>& Requested() const { return _requested; }

    struct Shared {
        bool released = false;
    };

  private:
    std::map<std::string, Reply> _answers;
    std::vector<std::string> _requested;
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

}  // namespace mj
