// mahjong-cli: the game controller on the headless backend, driven from standard input.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "Driver.h"
#include "board/TileCollection.h"

namespace {

void Usage() {
    std::cerr << "usage:\n"
                 "  mahjong-cli positions --layout N\n"
                 "  mahjong-cli play [--seed S]   (commands on standard input, one per line)\n"
                 "  mahjong-cli solve --layout N  (one state line of play on standard input)\n";
}

bool ParseNumber(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
}

int Positions(int argc, char** argv) {
    long long layout = -1;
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
    std::string line;
    std::getline(std::cin, line);
    auto answer = mj::SolveState(static_cast<int>(layout), line);
    std::cout << answer.dump() << "\n";
    return answer.contains("error") ? 1 : 0;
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
    for (std::string line; std::getline(std::cin, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << driver.Run(line).dump() << std::endl;
    }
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
