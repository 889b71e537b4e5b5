// catalogue-service: a local stand-in for the remote catalogue web service.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "CatalogueService.h"
#include "Password.h"
#include "ServiceOptions.h"
#include "StatsStore.h"

namespace {

using catalogue::CatalogueService;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "catalogue-service: %s\n", reason.c_str());
    return 1;
}

// The rows file as compact JSON; an absent file means no rows.
std::optional<std::string> LoadRows(const std::string& file, std::string& error) {
    if (file.empty()) {
        return std::string("[]");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the rows file " + file;
        return std::nullopt;
    }
    nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
    if (!rows.is_array()) {
        error = "the rows file " + file + " is not a JSON array";
        return std::nullopt;
    }
    return rows.dump();
}

// Logs each request without its query string, which carries the password.
void LogRequest(const httplib::Request& request, const httplib::Response& response) {
    const std::string action = request.get_param_value("action");
    std::fprintf(stderr, "catalogue-service: %s %s%s%s -> %d\n", request.method.c_str(),
                 request.path.c_str(), action.empty() ? "" : " ", action.c_str(), response.status);
}

// Errors that no handler explained (such as an unknown path) still get a short body.
httplib::Server::HandlerResponse GiveErrorsABody(const httplib::Request&,
                                                 httplib::Response& response) {
    if (!response.body.empty()) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    response.set_content("HTTP " + std::to_string(response.status), "text/plain");
    return httplib::Server::HandlerResponse::Handled;
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

int Serve(const catalogue::ServiceOptions& options, CatalogueService& service) {
    httplib::Server server;
    service.Mount(server);
    server.set_logger(LogRequest);
    // One request per connection, so stopping never waits for idle kept-alive connections.
    server.set_keep_alive_max_count(1);
    server.set_error_handler(httplib::Server::HandlerWithResponse(GiveErrorsABody));
    const int port = options.port == 0
                         ? server.bind_to_any_port(options.bind)
                         : (server.bind_to_port(options.bind, options.port) ? options.port : -1);
    if (port <= 0) {
        return Fail("cannot listen on " + options.bind + ":" + std::to_string(options.port));
    }
    std::printf("listening on %s:%d\n", options.bind.c_str(), port);
    std::fflush(stdout);

    // Every thread started from here on inherits the blocked stop signals; this one takes them.
    const sigset_t signals = StopSignals();
    std::atomic<bool> listenEnded{false};
    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        service.Stop();
        // A signal may come before the server has started listening: wait for that, then stop
        // it exactly once.
        while (!listenEnded) {
            if (server.is_running()) {
                server.stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool listened = server.listen_after_bind();
    listenEnded = true;
    service.Stop();
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return listened ? 0 : Fail("the server stopped with an error");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::fputs(catalogue::UsageText(), stdout);
            return 0;
        }
    }
    std::string error;
    auto options = catalogue::ParseOptions(argc, argv, error);
    if (!options) {
        std::fputs(catalogue::UsageText(), stderr);
        return Fail(error);
    }
    auto password = catalogue::LoadPassword(options->passwordFile, options->passwordEnv, error);
    if (!password) {
        return Fail(error);
    }
    auto rows = LoadRows(options->rowsFile, error);
    if (!rows) {
        return Fail(error);
    }
    catalogue::StatsStore stats;
    if (!stats.Open(options->statsDb, error)) {
        return Fail(error);
    }
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CatalogueService service(*options, std::move(*password), std::move(*rows), stats);
    return Serve(*options, service);
}
