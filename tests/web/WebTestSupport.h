#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/UrlEncode.h"
#include "platform/WebClient.h"
#include "web/ServiceProcess.h"

namespace mj::test {

// Has characters that only survive the query string when percent-encoded.
inline const std::string kPassword = "pa ss&w=rd?+%";

// The home of a client talking to the local stand-in: this machine, so that every port of
// it may be reached (a public home reaches none of them).
inline const std::string kStandInHome = "http://127.0.0.1/";

// Sets an environment variable for as long as it lives.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : _name(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { unsetenv(_name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* _name;
};

// Polls the way the frame loop does, until the request is done or the limit has passed.
inline bool WaitDone(WebRequest& request,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.Poll()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::unique_ptr<WebRequest> Fetch(WebClient& client, const std::string& url) {
    auto request = client.Get(url);
    WaitDone(*request);
    return request;
}

// A scratch folder with a password file, and the service started on it in a given mode.
class ServiceFixture {
  public:
    std::unique_ptr<ServiceProcess> Start(const std::string& mode,
                                          std::vector<std::string> extraArgs = {}) {
        std::vector<std::string> args = {"--port",          "0",
                                         "--mode",          mode,
                                         "--password-file", PasswordFile(),
                                         "--rows",          CATALOGUE_SAMPLE_ROWS};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return std::make_unique<ServiceProcess>(args, LogFile());
    }

    std::string PasswordFile() const { return scratch.Write("password", kPassword + "\n"); }
    std::string LogFile() const { return scratch.Path() + "/service.log"; }

    static std::string ReadUrl(const ServiceProcess& service, const std::string& password) {
        return service.Base() +
               "/exec?ssid=sheet-1&sheet=Catalogue&pass=" + PercentEncode(password) +
               "&action=GetData";
    }

    static std::string WriteUrl(const ServiceProcess& service, const std::string& password,
                                const std::string& name, const std::string& value) {
        return service.Base() +
               "/exec?ssid=sheet-1&sheet=Statistics&pass=" + PercentEncode(password) +
               "&val1=" + PercentEncode(name) + "&val2=" + PercentEncode(value) + "&action=SetData";
    }

    ScratchFolder scratch;
};

}  // namespace mj::test
