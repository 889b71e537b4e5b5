/*
 * Builds tables for the solver and holds an exhaustive search that decides whether a small one can
 * be cleared. Tables come from a layout with a given deal or from random points on a half-unit
 * grid, and pairs can be taken off to shrink them. Neighbour lists hold positions in the slots
 * vector while play lines name tile ids, so removing tiles means renumbering the lists. The random
 * functions draw only from the generator passed in, so the same generator state gives the same
 * result.
 */
#include "solver_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <unordered_set>

#include "board/TileCollection.h"
#include "board/model/TablePosition.h"

namespace mj {

namespace {

// Coordinates from RandomPoints are multiples of 0.5, which a float holds exactly; that is why
// TableOfPoints can compare x with ==.
struct Point {
    float x, y;
    int floor;
};

// Leaves the floors to the caller. On the half-unit grid, offsets of 0 and 0.5 pass and 1 does
// not.
bool Touches(const Point& a, const Point& b) {
    return std::abs(a.x - b.x) < 0.6f && std::abs(a.y - b.y) < 0.6f;
}

bool Overlaps(const Point& a, const Point& b) {
    return a.floor == b.floor && std::abs(a.x - b.x) < 1.0f && std::abs(a.y - b.y) < 1.0f;
}

// Neighbour lists by the board's rules: sides one unit apart in x with rows less than 0.6
// apart, the floor above within 0.6 in both directions.
SolverTable TableOfPoints(const std::vector<Point>& points) {
    SolverTable table;
    table.slots.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        table.slots[i].tileId = static_cast<int>(i);
        for (size_t j = 0; j < points.size(); ++j) {
            const Point& p = points[i];
            const Point& q = points[j];
            // Rows shifted by half a tile count as the same row, so a tile at y 0.5 can have two
            // neighbours on one side, at y 0 and y 1.
            const bool sameRow = q.floor == p.floor && std::abs(q.y - p.y) < 0.6f;
            if (sameRow && q.x == p.x - 1) table.slots[i].left.push_back(static_cast<int>(j));
            if (sameRow && q.x == p.x + 1) table.slots[i].right.push_back(static_cast<int>(j));
            if (q.floor == p.floor + 1 && Touches(p, q)) {
                table.slots[i].top.push_back(static_cast<int>(j));
            }
        }
    }
    return table;
}

// Draws points and keeps those that collide with nothing and rest on the ground or on a tile
// below. At most 6 by 3 tiles fit on a floor, 54 on three, and the loop ends only when count is
// reached, so count must stay well below that.
std::vector<Point> RandomPoints(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> halfX(0, 10);
    std::uniform_int_distribution<int> halfY(0, 4);
    std::uniform_int_distribution<int> floorOf(0, 2);
    std::vector<Point> points;
    while (static_cast<int>(points.size()) < count) {
        const Point p{halfX(random) * 0.5f, halfY(random) * 0.5f, floorOf(random)};
        const bool free = std::none_of(points.begin(), points.end(),
                                       [&](const Point& q) { return Overlaps(p, q); });
        const bool rests = p.floor == 0 || std::any_of(points.begin(), points.end(), [&](auto& q) {
                               return q.floor == p.floor - 1 && Touches(p, q);
                           });
        if (free && rests) points.push_back(p);
    }
    return points;
}

// Gives each face to two or four tiles. For 6 tiles a quad leaves 2, which can only become a pair.
// The count should be even, since an odd one is overshot by one.
std::vector<int> RandomFaces(std::mt19937& random, int tiles) {
    std::vector<int> faces;
    std::bernoulli_distribution quad(0.6);
    for (int key = 0; static_cast<int>(faces.size()) < tiles; ++key) {
        const int copies = (tiles - static_cast<int>(faces.size()) >= 4 && quad(random)) ? 4 : 2;
        faces.insert(faces.end(), copies, key);
    }
    std::shuffle(faces.begin(), faces.end(), random);
    return faces;
}

}  // namespace

const std::vector<int>& FaceKeysOfTileSet() {
    static const std::vector<int> keys = [] {
        std::map<std::string, int> keyOfTag;
        std::vector<int> result;
        for (const auto& type : TileCollection::TileSet()) {
            // For a known tag emplace changes nothing and returns the old entry, so tags a, b, a
            // give the keys 0, 1, 0.
            auto it = keyOfTag.emplace(type->CompareTag, static_cast<int>(keyOfTag.size())).first;
            result.push_back(it->second);
        }
        return result;
    }();
    return keys;
}

// tileAtPosition is indexed by position id. The neighbour ids are copied as slot positions, which
// holds only if the list of positions is in id order. A deal that is too short throws.
SolverTable DealtTable(const Layout& layout, const std::vector<int>& tileAtPosition) {
    const TablePositionList positions = TablePosition::GetTablePositions(layout);
    const auto idsOf = [](const std::vector<int32_t>& list) {
        return std::vector<int>(list.begin(), list.end());
    };
    SolverTable table;
    for (const auto& position : positions) {
        const int tile = tileAtPosition.at(static_cast<size_t>(position.Id));
        table.slots.push_back({tile, FaceKeysOfTileSet().at(static_cast<size_t>(tile)),
                               idsOf(position.Left), idsOf(position.Right), idsOf(position.Top)});
    }
    return table;
}

std::vector<int> UniformDeal(std::mt19937& random) {
    std::vector<int> deal(TileCollection::TileSet().size());
    std::iota(deal.begin(), deal.end(), 0);
    std::shuffle(deal.begin(), deal.end(), random);
    return deal;
}

// Does not check that the pairs are legal. A count beyond the end of the line takes the whole
// line, and ids that are not on the table are ignored.
SolverTable WithoutPairs(const SolverTable& table, const PlayLine& line, size_t pairs) {
    std::set<int> taken;
    for (size_t i = 0; i < pairs && i < line.size(); ++i) {
        taken.insert(line[i].first);
        taken.insert(line[i].second);
    }
    // The new position of each old slot, or -1 if taken. With slot 1 of four gone it reads 0, -1,
    // 1, 2, so a neighbour list {1, 2} becomes {1}.
    std::vector<int> newIndex(table.slots.size(), -1);
    SolverTable rest;
    for (size_t i = 0; i < table.slots.size(); ++i) {
        if (taken.count(table.slots[i].tileId) != 0) continue;
        newIndex[i] = static_cast<int>(rest.slots.size());
        rest.slots.push_back(table.slots[i]);
    }
    const auto remap = [&](std::vector<int>& list) {
        std::vector<int> kept;
        for (int i : list) {
            if (newIndex[i] >= 0) kept.push_back(newIndex[i]);
        }
        list = kept;
    };
    // Needs its own pass: a list may name a later slot, whose new position is known only after the
    // loop above.
    for (auto& slot : rest.slots) {
        remap(slot.left);
        remap(slot.right);
        remap(slot.top);
    }
    return rest;
}

// Plays random legal pairs and stops early when no pair is free, so more than tilesLeft tiles may
// remain. Tiles go in twos: from 10 with a target of 5 it ends at 4 at the lowest.
SolverTable RandomPlayDown(const SolverTable& table, std::mt19937& random, size_t tilesLeft) {
    SolverTable rest = table;
    while (rest.slots.size() > tilesLeft) {
        // Neighbour lists hold only tiles still on the table.
        std::vector<int> free;
        for (size_t i = 0; i < rest.slots.size(); ++i) {
            const auto& slot = rest.slots[i];
            if (slot.top.empty() && (slot.left.empty() || slot.right.empty())) {
                free.push_back(static_cast<int>(i));
            }
        }
        PlayLine pairs;
        for (size_t a = 0; a < free.size(); ++a) {
            for (size_t b = a + 1; b < free.size(); ++b) {
                const auto& first = rest.slots[free[a]];
                const auto& second = rest.slots[free[b]];
                if (first.faceKey == second.faceKey)
                    pairs.emplace_back(first.tileId, second.tileId);
            }
        }
        // Also protects the pick below, where size() - 1 would wrap around for an empty list.
        if (pairs.empty()) break;
        const auto pick = pairs[std::uniform_int_distribution<size_t>(0, pairs.size() - 1)(random)];
        rest = WithoutPairs(rest, PlayLine{pick}, 1);
    }
    return rest;
}

SolverTable RandomSmallTable(std::mt19937& random, int tiles) {
    SolverTable table = TableOfPoints(RandomPoints(random, tiles));
    const std::vector<int> faces = RandomFaces(random, tiles);
    for (int i = 0; i < tiles; ++i) table.slots[i].faceKey = faces[i];
    return table;
}

namespace {

// Searches depth first over sets of remaining tiles, one bit per slot position, so a table may
// have at most 64 slots. It keeps a reference to the table, which must outlive it.
class ReferenceSearch {
  public:
    explicit ReferenceSearch(const SolverTable& table) : table_(table) {
        const auto maskOf = [](const std::vector<int>& list) {
            uint64_t mask = 0;
            for (int i : list) mask |= uint64_t{1} << i;
            return mask;
        };
        for (const auto& slot : table.slots) {
            left_.push_back(maskOf(slot.left));
            right_.push_back(maskOf(slot.right));
            top_.push_back(maskOf(slot.top));
        }
    }

    bool Clearable(uint64_t present) {
        if (present == 0) return true;
        // Only failed sets are remembered; a success ends the whole search at once. Different
        // orders of play reach the same set, and this saves searching it again.
        if (dead_.count(present) != 0) return false;
        const int n = static_cast<int>(table_.slots.size());
        for (int a = 0; a < n; ++a) {
            if (!IsFree(a, present)) continue;
            for (int b = a + 1; b < n; ++b) {
                if (table_.slots[a].faceKey != table_.slots[b].faceKey || !IsFree(b, present)) {
                    continue;
                }
                if (Clearable(present & ~(uint64_t{1} << a) & ~(uint64_t{1} << b))) return true;
            }
        }
        dead_.insert(present);
        return false;
    }

  private:
    // Masking with present drops neighbours already taken, so the lists need no renumbering during
    // the search.
    bool IsFree(int t, uint64_t present) const {
        return (present >> t & 1) != 0 && (top_[t] & present) == 0 &&
               ((left_[t] & present) == 0 || (right_[t] & present) == 0);
    }

    const SolverTable& table_;
    std::vector<uint64_t> left_, right_, top_;
    std::unordered_set<uint64_t> dead_;
};

}  // namespace

bool ReferenceClearable(const SolverTable& table) {
    const size_t n = table.slots.size();
    if (n > 64) {
        // Fails the running test, so the false returned here cannot pass for a verdict.
        ADD_FAILURE() << "the reference search handles at most 64 tiles, not " << n;
        return false;
    }
    ReferenceSearch search(table);
    // Shifting a 64-bit value by 64 is undefined, so a full table gets its mask separately. Three
    // slots give 8 - 1 = 7, bits 0 to 2; an empty table gives 0 and counts as clearable.
    return search.Clearable(n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1);
}

}  // namespace mj
