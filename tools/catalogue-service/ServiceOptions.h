#pragma once

#include <optional>
#include <string>

namespace catalogue {

enum class Mode { Normal, Slow, Silent, Garbage, Huge, Refuse, Empty };

struct ServiceOptions {
    int port = 0;
    std::string bind = "127.0.0.1";
    std::string rowsFile;
    std::string passwordFile;
    std::string passwordEnv;
    std::string statsDb = ":memory:";
    std::string filesDir;
    Mode mode = Mode::Normal;
    int delayMs = 2000;
};

// Reads the command line; on a bad one writes the reason to `error` and returns nothing.
std::optional<ServiceOptions> ParseOptions(int argc, char** argv, std::string& error);

const char* UsageText();

}  // namespace catalogue
