// mahjong-cli: the game controller on the headless backend, driven from standard input.
#include <cstring>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "Driver.h"
#include "board/TileCollection.h"

namespace {

void Usage() {
    std::cerr << "usage:\n"
                 "  mahjong-cli positions --layout N\n"
                 "  mahjong-cli play [--seed S]   (commands on standard input, one per line)\n"
                 "  mahjong-cli solve --layout N  (one state line of play on standard input)\n";
}

// Accepts the full long long range, so callers check their own bounds before narrowing the result.
bool ParseNumber(const char* text, long long& out) {
    return mj::ParseWholeNumber(text, std::numeric_limits<long long>::min(),
                                std::numeric_limits<long long>::max(), out);
}

// One JSON line; text that is not UTF-8 is shown with replacement characters, not thrown.
void Answer(const nlohmann::ordered_json& line) {
    // The indent of -1 keeps the JSON on one line, and std::endl flushes it, so a program driving
    // this one through a pipe gets each answer before it sends the next command.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

// Reads command lines until the input ends; an overlong line is answered with an error
// without being kept, and reading goes on with the next one.
template <class Handle>
void ForEachLine(Handle handle) {
    // Both are filled by ReadLine on each pass. The length is kept apart from the text because the
    // error for an overlong line has to report a size.
    std::string line;
    size_t length = 0;
    while (true) {
        const mj::cli::LineRead read = mj::cli::ReadLine(std::cin, line, length);
        if (read == mj::cli::LineRead::End) return;
        if (read == mj::cli::LineRead::TooLong) {
            Answer({{"error", "line of " + std::to_string(length) + " bytes is too long (at most " +
                                  std::to_string(mj::cli::kMaxLineBytes) + ")"}});
            continue;
        }
        // The handler decides whether to go on: false stops reading even if more input is waiting.
        if (!handle(line)) return;
    }
}

int Positions(int argc, char** argv) {
    long long layout = -1;
    // The count is tested first, so argv[2] and argv[3] exist when they are read. The range test
    // comes before the cast to int: with 5 layouts, 0 to 4 pass and 5 or -1 prints the usage.
    if (argc != 4 || std::strcmp(argv[2], "--layout") != 0 || !ParseNumber(argv[3], layout) ||
        layout < 0 || layout >= static_cast<long long>(mj::TileCollection::Layouts().size())) {
        Usage();
        return 2;
    }
    std::cout << mj::PositionsJson(static_cast<int>(layout)).dump() << "\n";
    return 0;
}

int Solve(int argc, char** argv) {
    long long layout = -1;
    if (argc != 4 || std::strcmp(argv[2], "--layout") != 0 || !ParseNumber(argv[3], layout) ||
        layout < 0 || layout >= static_cast<long long>(mj::TileCollection::Layouts().size())) {
        Usage();
        return 2;
    }
    std::optional<nlohmann::ordered_json> answer;
    // An overlong line never reaches this handler, so it gets its own error line and the next line
    // is solved instead.
    ForEachLine([&](const std::string& line) {
        answer = mj::SolveState(static_cast<int>(layout), line);
        return false;  // one state line only
    });
    // Input that ends before a usable line leaves the answer unset, and it must hold a value
    // before it is dereferenced below.
    if (!answer) answer = mj::SolveState(static_cast<int>(layout), "");
    Answer(*answer);
    // Exit status 1 means the answer holds an error, while 2 is kept for wrong arguments.
    return answer->contains("error") ? 1 : 0;
}

int Play(int argc, char** argv) {
    std::optional<int64_t> seed;
    if (argc == 4 && std::strcmp(argv[2], "--seed") == 0) {
        long long s = 0;
        if (!ParseNumber(argv[3], s)) {
            Usage();
            return 2;
        }
        seed = s;
    } else if (argc != 2) {
        Usage();
        return 2;
    }
    mj::Driver driver(MAHJONG_ASSET_DIR, seed);
    // Every line is answered, a blank one too: a script's reader can count on one answer a line.
    ForEachLine([&](const std::string& line) {
        Answer(driver.Run(line));
        return true;
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "positions") == 0) return Positions(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return Play(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "solve") == 0) return Solve(argc, argv);
    Usage();
    return 2;
}
