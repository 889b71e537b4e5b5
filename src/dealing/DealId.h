#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mj {

// What makes a deal: the layout, the dealer and the seed its draws start from. Printed as
// "LAYOUT-DEALER-SEED", e.g. "2-N-83611": the layout's index, N for the normal difficulty
// (the pair-wise dealer) or H for the hard one (the random dealer), and the seed. The same
// id deals the same table wherever it is dealt.
struct DealId {
    // Seeds of new deals are drawn below this bound, so that an id stays short.
    static constexpr int64_t kSeedRange = 1000000;

    int layout = 0;
    bool hard = false;
    int64_t seed = 0;

    std::string Text() const;
    // Reads an id as Text writes it (the dealer's letter in either case); none for anything
    // else, or for a layout that does not exist or a seed outside 0 to kSeedRange - 1.
    static std::optional<DealId> Parse(std::string_view text);
    // The seed of a new deal, drawn from a millisecond tick count.
    static int64_t SeedFromTick(int64_t tick);

    friend bool operator==(const DealId& a, const DealId& b) {
        return a.layout == b.layout && a.hard == b.hard && a.seed == b.seed;
    }
};

}  // namespace mj
