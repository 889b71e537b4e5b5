/*
 * Checks the built-in layouts as plain data, and the parser that turns row text into floors. The
 * layout tests walk the shared list from TileCollection::Layouts floor by floor and hold it to a
 * table of sizes, a fixed point order and a rule that each upper point has support. The parser
 * test feeds short texts to ParseFloor and compares both the points and the number of logged
 * errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/LayoutData.h"
#include "board/TileCollection.h"
#include "board_printers.h"

namespace mj {
namespace {

// Sizes run from the lowest floor up; the extents span all floors of the layout together.
struct LayoutShape {
    std::vector<std::size_t> floorSizes;
    float minX, maxX, minY, maxY;
};

// The row number is the layout number. Each row of sizes adds up to one full tile set, for example
// 87 + 36 + 16 + 4 + 1 = 144.
const std::vector<LayoutShape> kShapes = {
    {{87, 36, 16, 4, 1}, -6.5f, 7.5f, -3.5f, 3.5f}, {{62, 49, 19, 14}, -7.0f, 7.0f, -3.5f, 3.5f},
    {{48, 48, 40, 8}, -5.0f, 5.0f, -3.5f, 3.5f},    {{87, 40, 14, 3}, -8.0f, 9.0f, -3.5f, 3.5f},
    {{77, 50, 15, 2}, -6.5f, 6.5f, -3.5f, 3.5f},    {{65, 53, 25, 1}, -7.0f, 7.0f, -3.5f, 3.5f},
};

// Doubling makes a half step whole: 2.5 gives 5 and passes, 0.3 gives 0.6 and fails. Halves are
// exact in binary floating point, which is also why the extents below can be compared with plain
// equality.
bool IsHalfStep(float v) {
    return std::floor(v * 2) == v * 2;
}

TEST(LayoutsTest, FloorSizesAndExtentsPerLayout) {
    const auto& layouts = TileCollection::Layouts();
    // The sizes must agree before the loop, since i indexes both lists.
    ASSERT_EQ(layouts.size(), kShapes.size());
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE("layout " + std::to_string(i));
        const Layout& layout = layouts[i];
        const LayoutShape& shape = kShapes[i];
        ASSERT_EQ(layout.size(), shape.floorSizes.size());
        std::size_t total = 0;
        // The starting values lie far outside the board, so the first point replaces all four.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (std::size_t f = 0; f < layout.size(); ++f) {
            EXPECT_EQ(layout[f].size(), shape.floorSizes[f]) << "floor " << f;
            total += layout[f].size();
            for (const LayoutPoint& p : layout[f]) {
                EXPECT_TRUE(IsHalfStep(p.x) && IsHalfStep(p.y)) << p.x << ", " << p.y;
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        EXPECT_EQ(total, 144u);
        EXPECT_EQ(minX, shape.minX);
        EXPECT_EQ(maxX, shape.maxX);
        EXPECT_EQ(minY, shape.minY);
        EXPECT_EQ(maxY, shape.maxY);
    }
}

// Rows run from the highest y down, each from the lowest x up, so no point repeats.
TEST(LayoutsTest, PointsAreStoredRowByRow) {
    const auto& layouts = TileCollection::Layouts();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        for (std::size_t f = 0; f < layouts[i].size(); ++f) {
            const Floor& floor = layouts[i][f];
            // Starts at 1 because each point is compared with the one before it; a floor with
            // fewer than two points passes.
            for (std::size_t k = 1; k < floor.size(); ++k) {
                const LayoutPoint a = floor[k - 1];
                const LayoutPoint b = floor[k];
                // Both comparisons are strict, so a repeated point counts as out of order.
                const bool inOrder = b.y < a.y || (b.y == a.y && b.x > a.x);
                EXPECT_TRUE(inOrder) << "layout " << i << " floor " << f << " point " << k;
            }
        }
    }
}

TEST(LayoutsTest, EveryUpperPointRestsOnThePointsBelow) {
    const auto& layouts = TileCollection::Layouts();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        for (std::size_t f = 1; f < layouts[i].size(); ++f) {
            for (const LayoutPoint& p : layouts[i][f]) {
                const Floor& below = layouts[i][f - 1];
                const bool rests =
                    std::any_of(below.begin(), below.end(), [&](const LayoutPoint& q) {
                        // On a half-step grid, 0.6 lets offsets of 0 and 0.5 through and shuts out
                        // 1, so a point may sit squarely on another or be shifted by half a tile
                        // in either direction.
                        return std::fabs(q.x - p.x) < 0.6f && std::fabs(q.y - p.y) < 0.6f;
                    });
                EXPECT_TRUE(rests)
                    << "layout " << i << " floor " << f << " point " << p.x << ", " << p.y;
            }
        }
    }
}

TEST(LayoutsTest, NotableFloorsAndRows) {
    const auto& layouts = TileCollection::Layouts();
    EXPECT_EQ(layouts[0][4], (Floor{{0, 0}}));
    // Equality covers the order of the points as well as their coordinates.
    EXPECT_EQ(layouts[2][0], layouts[2][1]);
    EXPECT_EQ(layouts[0][3], (Floor{{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}}));
    // Layout 3 starts with a diagonal of single points; layout 1 ends with a gapped row.
    const Floor& layout3 = layouts[3][0];
    EXPECT_EQ(Floor(layout3.begin(), layout3.begin() + 3), (Floor{{6, 3.5f}, {7, 3}, {8, 2.5f}}));
    const Floor& layout1 = layouts[1][0];
    // The row is cut off by counting seven points back from the end, which works because the
    // lowest row is stored last. Its gaps are at -3, -1, 1 and 3.
    EXPECT_EQ(Floor(layout1.end() - 7, layout1.end()), (Floor{{-5, -3.5f},
                                                              {-4, -3.5f},
                                                              {-2, -3.5f},
                                                              {0, -3.5f},
                                                              {2, -3.5f},
                                                              {4, -3.5f},
                                                              {5, -3.5f}}));
}

// errors is the number of Error entries that reading the text must log.
struct ParseCase {
    std::string text;
    Floor expected;
    int errors;
};

TEST(ParseFloorTest, ReadsRowsAndSkipsMalformedParts) {
    // A bad part costs one error and only itself: in "0: 1, x, 3" the points 1 and 3 survive,
    // while a row without a colon or with a bad y is lost whole. A range includes both ends, so
    // 2..2 is one point. Ranges that run backwards, miss an end or do not span whole steps are
    // refused, and 0..5000 is refused outright instead of being cut short.
    const std::vector<ParseCase> cases = {
        {"1.5: -1..1; 0: 7", {{-1, 1.5f}, {0, 1.5f}, {1, 1.5f}, {7, 0}}, 0},
        {"-0.5: -6.5, -2.5..-1.5, 6.5",
         {{-6.5f, -0.5f}, {-2.5f, -0.5f}, {-1.5f, -0.5f}, {6.5f, -0.5f}},
         0},
        {"0: 2..2", {{2, 0}}, 0},
        {"", {}, 0},
        {"0: 1, x, 3", {{1, 0}, {3, 0}}, 1},
        {"no colon; 1: 4", {{4, 1}}, 1},
        {"y: 1; 2: 5", {{5, 2}}, 1},
        {"0: 3..1, 0..0.5, 1..", {}, 3},
        {"0: 1.5.5, -, 2.", {}, 3},
        {"0: 0..5000", {}, 1},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new log for each case keeps errors from adding up, and the capture has to exist before
        // ParseFloor writes to the log.
        Log log;
        LogCapture capture(log);
        EXPECT_EQ(ParseFloor(c.text, log), c.expected);
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), c.errors);
    }
}

}  // namespace
}  // namespace mj
