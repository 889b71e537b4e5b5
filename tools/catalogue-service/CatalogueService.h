#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ServiceOptions.h"
#include "StatsStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace catalogue {

// The request handlers: the catalogue protocol at /exec, files at /files/<name>, and a few
// redirects for client tests. The mode decides how the protocol replies misbehave.
class CatalogueService {
  public:
    CatalogueService(ServiceOptions options, std::string password, std::string rowsJson,
                     StatsStore& stats);

    void Mount(httplib::Server& server);
    // Releases handlers that hold a reply back (slow and silent modes).
    void Stop();

  private:
    void HandleExec(const httplib::Request& request, httplib::Response& response);
    void ReplyRows(const httplib::Request& request, httplib::Response& response);
    void HandleHostile(const httplib::Request& request, httplib::Response& response);
    void StoreWrite(const httplib::Request& request, httplib::Response& response);
    void HandleFile(const httplib::Request& request, httplib::Response& response);
    void HandleRedirect(const httplib::Request& request, httplib::Response& response);
    // Holds the reply as the mode asks; false when the service stops meanwhile.
    bool HoldReply();
    void CountHeld(int change);
    bool WaitUnlessStopping(std::chrono::milliseconds duration);

    const ServiceOptions _options;
    const std::string _password;
    const std::string _rowsJson;
    StatsStore& _stats;

    std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    int _held = 0;      // slow replies being held now
    int _mostHeld = 0;  // the most held at once so far
};

// True when `name` is a plain file name: no folders, no "..", no leading dot.
bool IsPlainFileName(const std::string& name);

}  // namespace catalogue
