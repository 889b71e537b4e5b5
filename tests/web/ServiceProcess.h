#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mj::test {

// A scratch folder removed with everything in it when the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return _path; }
    std::string Write(const std::string& name, const std::string& content) const;

  private:
    std::string _path;
};

// The catalogue service binary running as a child process on 127.0.0.1 with a port of its own
// choosing. Its standard error goes to a file so tests can read what it logged.
class ServiceProcess {
  public:
    ServiceProcess(const std::vector<std::string>& args, const std::string& logFile,
                   const std::vector<std::string>& extraEnvironment = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool Started() const { return _port > 0; }
    int Port() const { return _port; }
    // "http://127.0.0.1:<port>"
    std::string Base() const;
    // Asks the service to stop and returns its exit status (-1 when it had to be killed).
    int Stop();
    std::string Log() const;
    // The log once it holds `text`, or as it stands after 10 s. The service logs a request
    // after its reply has gone out, so a client may hold the reply before the line is written.
    std::string LogOnceItHas(const std::string& text) const;

  private:
    void ReadPort(int fd);

    pid_t _pid = -1;
    int _port = 0;
    int _exitStatus = -1;
    std::string _logFile;
};

}  // namespace mj::test
