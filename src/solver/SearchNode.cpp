/*
 * Builds and reduces search states: RootNode makes the full table, and TakeSafePairs removes pairs
 * in place until it finds no more. RelaxedPlayOut plays a state under looser rules, where tiles go
 * one by one and a partner may already be gone. Its Run comes first, recording the order, the
 * state before each step and each tile's possible partners; RunWithPairing uses that record to
 * test one changed face without playing everything again.
 */
#include "solver/SearchNode.h"

namespace mj {

namespace {

// Takes both tiles off, appends the pair, and marks the tiles that became free and their faces.
void TakePair(const TableGraph& graph, SearchNode& node, const TakenPair& pair, TileMask& free,
              TileMask& facesToLook, std::vector<TakenPair>& taken) {
    for (int t : pair) {
        node.present.Reset(t);
        free.Reset(t);
    }
    taken.push_back(pair);
    // Dependents are tested only after both tiles are off, so a tile that was blocked by both is
    // found free.
    for (int t : pair) {
        (graph.Dependents(t) & node.present).ForEach([&](int d) {
            if (!free.Test(d) && graph.IsFree(d, node.present)) {
                free.Set(d);
                facesToLook.Set(graph.FaceOf(d));
            }
        });
    }
}

// The pairs of face f that are safe to take right now, given the free tiles.
int SafePairsOfFace(const TableGraph& graph, const SearchNode& node, int f, const TileMask& free,
                    TakenPair out[2]) {
    const TileMask left = graph.FaceTiles(f) & node.present;
    const TileMask freeOfFace = left & free;
    if (freeOfFace.Count() < 2) return 0;
    const int quad = graph.QuadIndex(f);
    const bool whole = left.Count() == 4;
    // With part of the face gone, the remaining two have only each other, so they go as soon as
    // both are free.
    if (!whole) {
        if (!(freeOfFace == left)) return 0;
        out[0] = {left.First(), 0};
        TileMask rest = left;
        rest.Reset(out[0][0]);
        out[0][1] = rest.First();
        return 1;
    }
    const int k = node.pairing[quad];
    // With no pairing chosen, a whole face is taken only when all four tiles are free, and pairing
    // 1 then serves. With one chosen, each of its pairs can go once both its tiles are free.
    if (k == 0 && !(freeOfFace == left)) return 0;
    int count = 0;
    for (const auto& pair : graph.PairsOf(f, k == 0 ? 1 : k)) {
        if (free.Test(pair[0]) && free.Test(pair[1])) out[count++] = {pair[0], pair[1]};
    }
    return count;
}

}  // namespace

SearchNode RootNode(const TableGraph& graph) {
    SearchNode root;
    root.present = graph.AllTiles();
    for (int f = 0; f < graph.FaceCount(); ++f) {
        const int quad = graph.QuadIndex(f);
        if (quad < 0) continue;
        for (int k = 1; k <= TableGraph::kPairings; ++k) {
            const auto pairs = graph.PairsOf(f, k);
            if (graph.Partners(pairs[0][0]).Test(pairs[0][1]) &&
                graph.Partners(pairs[1][0]).Test(pairs[1][1])) {
                // Pairing k is bit k - 1, so pairing 3 has the value 4. It is allowed only when
                // both its pairs are partners in the graph.
                root.allowed[quad] |= static_cast<uint8_t>(1u << (k - 1));
            }
        }
    }
    return root;
}

TileMask PartnerCandidates(const TableGraph& graph, const SearchNode& node, int t) {
    const int f = graph.FaceOf(t);
    TileMask candidates = graph.Partners(t) & node.present;
    const int quad = graph.QuadIndex(f);
    // A chosen pairing narrows the candidates only while the face is whole; otherwise each partner
    // still present stays a candidate.
    if (quad < 0 || node.pairing[quad] == 0 || !IsWhole(graph, node, f)) return candidates;
    for (const auto& pair : graph.PairsOf(f, node.pairing[quad])) {
        if (pair[0] == t || pair[1] == t) {
            TileMask chosen;
            chosen.Set(pair[0] == t ? pair[1] : pair[0]);
            return candidates & chosen;
        }
    }
    return candidates;
}

// A face that gave nothing is looked at again when TakePair frees another of its tiles, so the
// loop ends only when no marked face is left.
void TakeSafePairs(const TableGraph& graph, SearchNode& node, std::vector<TakenPair>& taken) {
    TileMask free = graph.FreeTiles(node.present);
    TileMask facesToLook;
    free.ForEach([&](int t) { facesToLook.Set(graph.FaceOf(t)); });
    while (facesToLook.Any()) {
        const int f = facesToLook.First();
        facesToLook.Reset(f);
        TakenPair pairs[2];
        const int count = SafePairsOfFace(graph, node, f, free, pairs);
        for (int i = 0; i < count; ++i) TakePair(graph, node, pairs[i], free, facesToLook, taken);
        // The face is now empty or down to one pair, so there is no pairing left to choose.
        if (count > 0 && graph.QuadIndex(f) >= 0) node.pairing[graph.QuadIndex(f)] = 0;
    }
}

bool RelaxedPlayOut::Run(const SearchNode& node) {
    node.present.ForEach([&](int t) { candidates_[t] = PartnerCandidates(graph_, node, t); });
    steps_ = 0;
    return Play(State{node.present, graph_.FreeTiles(node.present), TileMask{}}, true);
}

// Finds the earliest step at which a tile of f left without its partner in pairing k being free or
// gone. If the tiles taken at steps 5 and 8 lacked theirs, the result is 5; -1 means Run's order
// already suits the pairing.
int RelaxedPlayOut::FirstDifference(int f, int k) const {
    int first = -1;
    for (const auto& pair : graph_.PairsOf(f, k)) {
        for (int side = 0; side < 2; ++side) {
            const int t = pair[side];
            if (justifiers_[t].Test(pair[1 - side])) continue;
            if (first < 0 || stepOf_[t] < first) first = stepOf_[t];
        }
    }
    return first;
}

// Relies on a Run that cleared the table, since every tile of f needs a recorded step and a true
// result may rest on Run's own success.
bool RelaxedPlayOut::RunWithPairing(int f, int k) {
    const int from = FirstDifference(f, k);
    if (from < 0) return true;
    std::array<TileMask, 4> saved;
    const auto pairs = graph_.PairsOf(f, k);
    int i = 0;
    for (const auto& pair : pairs) {
        for (int side = 0; side < 2; ++side) {
            const int t = pair[side];
            saved[i++] = candidates_[t];
            TileMask only;
            only.Set(pair[1 - side]);
            candidates_[t] &= only;
        }
    }
    const bool cleared = Replay(f, from);
    // The saved candidates go back in the order they were stored, so the next call starts from
    // Run's sets again.
    i = 0;
    for (const auto& pair : pairs) {
        for (int t : pair) candidates_[t] = saved[i++];
    }
    return cleared;
}

bool RelaxedPlayOut::Replay(int f, int from) {
    // The steps at which Run took the tiles of f, in order.
    std::array<int, 4> faceSteps{};
    int faceCount = 0;
    graph_.FaceTiles(f).ForEach([&](int t) {
        int at = faceCount++;
        // Insertion sort: with step 7 stored, step 3 shifts it up and takes its place in front.
        for (; at > 0 && faceSteps[at - 1] > stepOf_[t]; --at) faceSteps[at] = faceSteps[at - 1];
        faceSteps[at] = stepOf_[t];
    });
    State state;
    TileMask held;
    int nextOfFace = 0;
    for (int step = from; step < steps_; ++step) {
        if (held.None()) {
            // Nothing held back: the play so far is exactly Run's, and it stays so until the next
            // tile of f, the only tiles whose partners differ.
            while (nextOfFace < faceCount && faceSteps[nextOfFace] < step) ++nextOfFace;
            // No tile of f is left to play, so the rest goes as it did in Run.
            if (nextOfFace == faceCount) return true;
            step = faceSteps[nextOfFace];
            // The recorded state makes it possible to jump over the steps that would be the same.
            state = before_[step];
        }
        const int t = order_[step];
        if (state.gone.Test(t)) continue;
        if (!Ready(t, state)) {
            // A tile that is not ready waits in held while the later steps go on; Remove puts it
            // in toLook when a removal may help it.
            held.Set(t);
            continue;
        }
        TileMask toLook;
        Remove(t, state, held, toLook);
        while (toLook.Any()) {
            const int u = toLook.First();
            toLook.Reset(u);
            if (!Ready(u, state)) continue;
            held.Reset(u);
            Remove(u, state, held, toLook);
        }
    }
    return held.None();
}

void RelaxedPlayOut::Remove(int t, State& state, const TileMask& held, TileMask& toLook) const {
    state.left.Reset(t);
    state.free.Reset(t);
    state.gone.Set(t);
    toLook |= graph_.FaceTiles(graph_.FaceOf(t)) & held;
    graph_.ForEachDependent(t, [&](int d) {
        // A tile that becomes free may itself be held, or be the partner that held tiles of its
        // face wait for, so both are looked at again.
        if (!state.left.Test(d) || state.free.Test(d) || !graph_.IsFreeByList(d, state.left))
            return;
        state.free.Set(d);
        if (held.Test(d)) toLook.Set(d);
        toLook |= graph_.FaceTiles(graph_.FaceOf(d)) & held;
    });
}

// Taking a tile never makes another unfree or removes a possible partner, so a ready tile stays
// ready and the order of looking does not change the outcome.
bool RelaxedPlayOut::Play(State state, bool record) {
    TileMask& left = state.left;
    TileMask& free = state.free;
    TileMask& gone = state.gone;
    // Free tiles still to look at, and free tiles waiting for a partner: a waiting tile is
    // looked at again when a tile of its face goes or becomes free.
    TileMask toLook = free;
    TileMask waiting;
    const auto wake = [&](int face) {
        const TileMask woken = graph_.FaceTiles(face) & waiting;
        toLook |= woken;
        waiting.Remove(woken);
    };
    while (toLook.Any()) {
        const int t = toLook.First();
        toLook.Reset(t);
        // Gone tiles count as partners: the first of two needs the other free, but the second can
        // follow much later.
        const TileMask ready = candidates_[t] & (gone | free);
        if (ready.None()) {
            waiting.Set(t);
            continue;
        }
        if (record) {
            justifiers_[t] = ready;
            stepOf_[t] = steps_;
            order_[steps_] = t;
            // Stored before the removal, so Replay can resume at exactly this step.
            before_[steps_++] = state;
        }
        left.Reset(t);
        free.Reset(t);
        gone.Set(t);
        wake(graph_.FaceOf(t));
        graph_.ForEachDependent(t, [&](int d) {
            if (!left.Test(d) || free.Test(d) || !graph_.IsFreeByList(d, left)) return;
            free.Set(d);
            toLook.Set(d);
            wake(graph_.FaceOf(d));
        });
    }
    return left.None();
}

}  // namespace mj
