/*
 * Stateless helpers that cut comma lists into items, print numbers and decide from its scheme
 * whether a link may be opened; none of them calls another's code or keeps anything between calls.
 */
#include "promo/PromoText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace mj {

std::vector<std::string> SplitAtCommas(const std::string& list) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            parts.push_back(list.substr(start));
            return parts;
        }
        parts.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<std::string> SplitAtCommas(const std::string& list, size_t maxParts, size_t& total) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < maxParts) {
        const size_t comma = list.find(',', start);
        parts.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) {
            total = parts.size();
            return parts;
        }
        start = comma + 1;
    }
    // Items beyond maxParts are only counted, never copied: there is one more of them than there
    // are commas from start on. For "a,b,c" with maxParts 2, start is 4, no comma follows, and
    // total is 2 + 0 + 1 = 3.
    total = parts.size() +
            static_cast<size_t>(
                std::count(list.begin() + static_cast<std::ptrdiff_t>(start), list.end(), ',')) +
            1;
    return parts;
}

std::string DecimalText(double value) {
    // As a stream prints it (six significant digits, %g), with a point whatever the locale:
    // the game never sets one, so printf's is the classic "C" locale.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool IsOpenableLink(const std::string& link) {
    size_t colon = link.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(link[i])));
    // compare stops at the end of the string, so "http:" alone is compared as ":" and fails; a
    // market link needs nothing after its colon.
    if (scheme == "http" || scheme == "https") return link.compare(colon, 3, "://") == 0;
    return scheme == "market";
}

}  // namespace mj
