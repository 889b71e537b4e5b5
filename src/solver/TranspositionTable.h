#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "solver/SearchNode.h"
#include "solver/TableGraph.h"

namespace mj {

// Remembers search nodes known to be dead. Keys are stored whole, so a hit is never a false
// one: a "no" built on this table stays a proof. Once the table is full it stops growing and
// new dead nodes are simply forgotten.
class TranspositionTable {
  public:
    TranspositionTable(const TableGraph& graph, uint32_t maxSlots);

    bool Contains(const SearchNode& node) const;
    void Insert(const SearchNode& node);

  private:
    using Key = std::array<uint64_t, 5>;

    Key KeyOf(const SearchNode& node) const;
    static uint64_t Hash(const Key& key);
    static bool IsEmpty(const Key& key) { return (key[0] | key[1] | key[2]) == 0; }
    size_t SlotOf(const Key& key) const;
    void Grow();

    std::vector<int> quadFaces_;  // face number of each face of four
    const TableGraph& graph_;
    std::vector<Key> slots_;
    size_t size_ = 0;
    size_t maxSlots_;
};

}  // namespace mj
