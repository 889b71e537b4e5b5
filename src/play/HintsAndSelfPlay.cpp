/*
 * Draws random pairs, blinks hints and plays the table by itself through the SelfPlayTable
 * interface.
 */
#include "play/HintsAndSelfPlay.h"

namespace mj {

const TilePair* RandomPair(const std::vector<TilePair>& pairs, Random random) {
    // The pointer returned leads into the caller's list and lasts only as long as that list is
    // unchanged.
    if (pairs.empty()) return nullptr;
    return &pairs[static_cast<size_t>(random.Next(static_cast<int32_t>(pairs.size())))];
}

void BlinkPair(const TilePair& pair) {
    pair[0]->Blink(BlinkTypes::Hover);
    pair[1]->Blink(BlinkTypes::Hover);
}

void BlinkFreeTiles(const std::vector<Tile*>& tiles) {
    for (Tile* t : tiles)
        if (t->IsFree()) t->Blink(BlinkTypes::Hover, ClipStyle::Quiet);
}

Routine SelfPlay(SelfPlayTable& table) {
    // Asked afresh each round, because a take changes the list.
    while (!table.PairList().empty() && !table.Dealing()) {
        // Nothing is taken behind a window: self-play waits until the table shows again.
        if (table.TableCovered()) {
            co_await NextFrame{};
            continue;
        }
        table.ReleaseRandomPair();
        co_await WaitForSeconds(0.1f);
    }
}

}  // namespace mj
