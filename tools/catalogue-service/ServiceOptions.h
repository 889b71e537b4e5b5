#pragma once

#include <optional>
#include <string>

namespace catalogue {

// How GetData replies. The last five are hostile: a body that repeats the request (and so
// the password), a body of escape codes, line breaks and binary, rows whose pictures are
// decompression bombs and disguised files, a row naming 500 pictures and links, and a row
// whose picture list is 100 000 commas (and its link list 100).
enum class Mode {
    Normal,
    Slow,
    Silent,
    Garbage,
    Huge,
    Refuse,
    Empty,
    Echo,
    Forge,
    Bombs,
    Many,
    Commas
};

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
