#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mj {

// The tiles still on the table, as the solver sees them. Neighbours are indices into slots;
// faceKey is one int per matching key (tiles with equal keys may be taken together) and
// tileId is the game's own id for the tile, used in the winning line.
struct SolverTable {
    struct Slot {
        int tileId = 0;
        int faceKey = 0;
        std::vector<int> left;
        std::vector<int> right;
        std::vector<int> top;
    };
    std::vector<Slot> slots;
};

enum class Verdict { Clearable, Stuck, Unknown };

// The verdict as the game writes it out: "clearable", "stuck" or "unknown".
inline const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Clearable:
            return "clearable";
        case Verdict::Stuck:
            return "stuck";
        case Verdict::Unknown:
            break;
    }
    return "unknown";
}

// A pair taken off the table: two tile ids.
using IdPair = std::pair<int, int>;
using PlayLine = std::vector<IdPair>;

struct SolveResult {
    Verdict verdict = Verdict::Unknown;
    PlayLine line;       // tile ids in play order; set only for Clearable
    uint64_t nodes = 0;  // search nodes spent (relaxed play-outs)
    std::string error;   // why a table was refused; empty when it was read
};

// Zero means "no limit" for either budget; maxTime counts the time spent searching, so a search
// run in slices is not charged for the frames between them. The transposition table never grows
// beyond transpositionSlots entries (40 bytes each); a full table only weakens pruning.
struct SolveLimits {
    uint64_t maxNodes = 0;
    std::chrono::milliseconds maxTime{0};
    uint32_t transpositionSlots = 1u << 20;
};

}  // namespace mj
