/*
 * Feeds hand-written lines of pairs to ReplayIsLegal on a table of six tiles and checks that it
 * accepts only a line that takes free, matching tiles until none are left.
 */
#include "solver/Replay.h"

#include <gtest/gtest.h>

#include <vector>

namespace mj {
namespace {

// Row of five: 10(A) 11(B) 12(B) 13(A) 14(C), and 15(C) lying on 12.
SolverTable Table() {
    SolverTable table;
    const std::vector<int> faces{1, 2, 2, 1, 3};
    for (int i = 0; i < 5; ++i) {
        SolverTable::Slot slot{10 + i, faces[i], {}, {}, {}};
        if (i > 0) slot.left = {i - 1};
        if (i < 4) slot.right = {i + 1};
        table.slots.push_back(slot);
    }
    table.slots.push_back({15, 3, {}, {}, {}});
    // Neighbour lists hold slot positions, not tile ids: 5 is the slot of tile 15, just added.
    table.slots[2].top = {5};
    return table;
}

TEST(ReplayTest, AcceptsALegalLineThatClearsTheTable) {
    // Taking 14 and 15 uncovers 12 and opens the right end of the row, so 10 and 13 are free next,
    // and 11 and 12 remain.
    EXPECT_TRUE(ReplayIsLegal(Table(), {{14, 15}, {10, 13}, {11, 12}}));
}

TEST(ReplayTest, RejectsIllegalOrIncompleteLines) {
    struct Case {
        const char* name;
        PlayLine line;
    };
    const std::vector<Case> cases{
        {"blocked on both sides", {{14, 15}, {11, 12}, {10, 13}}},
        {"tile under another", {{10, 13}, {11, 12}, {14, 15}}},
        {"different faces", {{14, 15}, {10, 11}, {12, 13}}},
        {"one tile twice", {{14, 14}, {10, 13}, {11, 12}}},
        {"tile taken again", {{14, 15}, {10, 13}, {10, 13}}},
        {"unknown tile", {{14, 15}, {10, 13}, {11, 99}}},
        {"table left with tiles", {{14, 15}, {10, 13}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReplayIsLegal(Table(), c.line)) << c.name;
}

TEST(ReplayTest, RejectsBrokenNeighbourIndices) {
    SolverTable table = Table();
    // The slots run from 0 to 5. The line is the legal one from above, so only the bad index can
    // cause the refusal.
    table.slots[0].right = {42};
    EXPECT_FALSE(ReplayIsLegal(table, {{14, 15}, {10, 13}, {11, 12}}));
}

}  // namespace
}  // namespace mj
