#include "web/ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace mj::test {
namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr auto kStopTimeout = std::chrono::seconds(5);

// The pointers refer into `texts`, which must stay alive and unchanged until the spawn; the final
// null ends the list.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mahjong-web-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place. On failure _path stays empty, and the
    // destructor then removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        _path = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!_path.empty()) {
        std::filesystem::remove_all(_path, ignored);
    }
}

std::string ScratchFolder::Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = std::filesystem::path(_path) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

ServiceProcess::ServiceProcess(const std::vector<std::string>& args, const std::string& logFile,
                               const std::vector<std::string>& extraEnvironment)
    : _logFile(logFile) {
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    std::vector<std::string> argv = {CATALOGUE_SERVICE};
    argv.insert(argv.end(), args.begin(), args.end());
    // Extra entries come first, so a lookup from the front finds them before an inherited variable
    // of the same name.
    std::vector<std::string> envp(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envp.emplace_back(*entry);
    }
    auto argPointers = PointersTo(argv);
    auto envPointers = PointersTo(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, _logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int failed = posix_spawn(&_pid, argv[0].c_str(), &actions, nullptr, argPointers.data(),
                                   envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or read would not see the end of the output if
    // the child died early.
    close(out[1]);
    if (failed != 0) {
        _pid = -1;
    } else {
        ReadPort(out[0]);
    }
    close(out[0]);
}

ServiceProcess::~ServiceProcess() {
    Stop();
}

// Reads "listening on 127.0.0.1:<port>", the service's first line.
void ServiceProcess::ReadPort(int fd) {
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // The short wait brings the loop back to check the deadline even when the child prints
        // nothing.
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(got));
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) {
        _port = std::atoi(line.c_str() + prefix.size());
    }
}

std::string ServiceProcess::Base() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

int ServiceProcess::Stop() {
    // Keeps -1 away from kill, where it would mean every process the caller may signal.
    if (_pid <= 0) {
        return _exitStatus;
    }
    kill(_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    while (waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
            _pid = -1;
            return _exitStatus = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _pid = -1;
    // A child ended by a signal has no exit code and counts as -1.
    _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _exitStatus;
}

std::string ServiceProcess::Log() const {
    std::ifstream in(_logFile);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string ServiceProcess::LogOnceItHas(const std::string& text) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string log = Log();
    while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = Log();
    }
    return log;
}

}  // namespace mj::test
