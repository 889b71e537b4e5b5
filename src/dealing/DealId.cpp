/*
 * Turns a deal id into text and back, and derives a new seed from a tick count. Parse works from
 * left to right on one string_view: each helper checks the front of the text and cuts off what it
 * accepted, so the calls must follow the order of the printed form.
 */
#include "dealing/DealId.h"

#include "board/TileCollection.h"
#include "platform/Random.h"

namespace mj {

namespace {

// A run of at most maxDigits decimal digits at the start of text, consumed.
std::optional<int64_t> Digits(std::string_view& text, size_t maxDigits) {
    size_t n = 0;
    int64_t value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        // A run longer than maxDigits is refused, not cut: with a limit of 2, "123" gives nothing.
        // The limit also keeps value far from overflow.
        if (n == maxDigits) return std::nullopt;
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n == 0) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

bool Dash(std::string_view& text) {
    if (text.empty() || text.front() != '-') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string DealId::Text() const {
    return std::to_string(layout) + (hard ? "-H-" : "-N-") + std::to_string(seed);
}

std::optional<DealId> DealId::Parse(std::string_view text) {
    DealId id;
    auto layout = Digits(text, 2);
    if (!layout || *layout >= static_cast<int64_t>(TileCollection::Layouts().size()) ||
        !Dash(text) || text.empty())
        return std::nullopt;
    char dealer = text.front();
    if (dealer == 'H' || dealer == 'h')
        id.hard = true;
    else if (dealer != 'N' && dealer != 'n')
        return std::nullopt;
    text.remove_prefix(1);
    if (!Dash(text)) return std::nullopt;
    auto seed = Digits(text, 7);
    // Seven digits can still be too large, as 1000000 is; leading zeros pass, so "0000042" reads
    // as 42.
    if (!seed || *seed >= kSeedRange || !text.empty()) return std::nullopt;
    id.layout = static_cast<int>(*layout);
    id.seed = *seed;
    return id;
}

int64_t DealId::SeedFromTick(int64_t tick) {
    return Random(tick).Next(static_cast<int32_t>(kSeedRange));
}

}  // namespace mj
