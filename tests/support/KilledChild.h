#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace mj::testing {

struct ChildRun {
    bool started = false;
    std::string printed;  // what the child wrote to its standard output
    bool killed = false;
};

// Runs a program and reads its output until it has printed `until`, then kills it with
// SIGKILL, as a crash or a pulled battery would end the game. With `until` empty the
// program runs to its end. Gives up reading after `timeoutMs` of silence.
inline ChildRun RunUntilPrinted(std::vector<std::string> words, const std::string& until,
                                int timeoutMs) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    run.started = true;
    pollfd reply{out[0], POLLIN, 0};
    while ((until.empty() || run.printed.find(until) == std::string::npos) &&
           poll(&reply, 1, timeoutMs) > 0) {
        char buffer[256];
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.printed.append(buffer, static_cast<size_t>(got));
    }
    if (!until.empty()) run.killed = kill(child, SIGKILL) == 0;
    waitpid(child, nullptr, 0);
    close(out[0]);
    return run;
}

}  // namespace mj::testing
