#pragma once

#include <cstdint>

namespace mj {

// The suits of a mahjong set.
enum class Groups : int32_t {
    Numbers_Stones = 0,
    Numbers_Bamboo,
    Numbers_Symbols,
    Winds,
    Dragons,
    Flowers,
    Seasons
};

// The value's name exactly as written in the enumeration, e.g. "Numbers_Stones".
// A number outside the enumeration gives "".
const char* GroupText(Groups group);

}  // namespace mj
