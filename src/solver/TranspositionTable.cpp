/*
 * Keeps a set of search nodes in an open-addressed array of whole keys, probed linearly from a
 * hash. Lookup and insertion both turn the node into a key and let one probe find either that key
 * or the first empty slot. The array is allocated on the first insertion and doubles at half load
 * while the cap allows; after that it fills to three quarters.
 */
#include "solver/TranspositionTable.h"

#include <algorithm>

namespace mj {

namespace {

constexpr size_t kInitialSlots = 1024;

}  // namespace

TranspositionTable::TranspositionTable(const TableGraph& graph, uint32_t maxSlots)
    : graph_(graph), maxSlots_(std::max<size_t>(kInitialSlots, maxSlots)) {
    quadFaces_.resize(graph.QuadCount());
    for (int f = 0; f < graph.FaceCount(); ++f) {
        if (graph.QuadIndex(f) >= 0) quadFaces_[graph.QuadIndex(f)] = f;
    }
}

TranspositionTable::Key TranspositionTable::KeyOf(const SearchNode& node) const {
    Key key{};
    for (int w = 0; w < TileMask::kWords; ++w) key[w] = node.present.WordAt(w);
    // Only a face that is still whole has a pairing that tells nodes apart.
    for (int q = 0; q < graph_.QuadCount(); ++q) {
        if (!graph_.FaceTiles(quadFaces_[q]).IsSubsetOf(node.present)) continue;
        // Two bits per quad, 32 quads to a word: q = 33 lands in key[4] at bit 2.
        key[3 + q / 32] |= uint64_t{node.pairing[q]} << (2 * (q % 32));
    }
    return key;
}

uint64_t TranspositionTable::Hash(const Key& key) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (uint64_t word : key) {
        h ^= word + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
    }
    return h;
}

// Masking needs a power-of-two size, which 1024 and doubling keep. The probe ends because Insert
// leaves empty slots.
size_t TranspositionTable::SlotOf(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = Hash(key) & mask;
    while (!IsEmpty(slots_[slot]) && slots_[slot] != key) slot = (slot + 1) & mask;
    return slot;
}

bool TranspositionTable::Contains(const SearchNode& node) const {
    if (slots_.empty() || node.present.None()) return false;
    const Key key = KeyOf(node);
    return slots_[SlotOf(key)] == key;
}

void TranspositionTable::Insert(const SearchNode& node) {
    if (node.present.None()) return;
    if (slots_.empty()) slots_.resize(kInitialSlots);
    if ((size_ + 1) * 2 > slots_.size()) {
        // With maxSlots 3000 the array stops at 2048 slots and takes 1536 keys.
        if (slots_.size() * 2 <= maxSlots_) {
            Grow();
        } else if ((size_ + 1) * 4 > slots_.size() * 3) {
            return;
        }
    }
    const Key key = KeyOf(node);
    Key& slot = slots_[SlotOf(key)];
    if (IsEmpty(slot)) {
        slot = key;
        ++size_;
    }
}

void TranspositionTable::Grow() {
    std::vector<Key> old(slots_.size() * 2);
    // Swap first: SlotOf must probe the new, larger array.
    old.swap(slots_);
    for (const Key& key : old) {
        if (!IsEmpty(key)) slots_[SlotOf(key)] = key;
    }
}

}  // namespace mj
