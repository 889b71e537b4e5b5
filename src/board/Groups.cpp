/*
 * Maps each suit to a string literal, so callers have nothing to free; the switch has no default,
 * which lets compilers warn when a new suit lacks a case.
 */
#include "board/Groups.h"

namespace mj {

const char* GroupText(Groups group) {
    switch (group) {
        case Groups::Numbers_Stones:
            return "Numbers_Stones";
        case Groups::Numbers_Bamboo:
            return "Numbers_Bamboo";
        case Groups::Numbers_Symbols:
            return "Numbers_Symbols";
        case Groups::Winds:
            return "Winds";
        case Groups::Dragons:
            return "Dragons";
        case Groups::Flowers:
            return "Flowers";
        case Groups::Seasons:
            return "Seasons";
    }
    return "";
}

}  // namespace mj
