/*
 * Checks addresses by scheme and by byte, and words the error for an oversized reply.
 */
#include "platform/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace mj {

namespace {
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(prefix[i]))
            return false;
    return text.size() > i;
}
}  // namespace

bool IsWebAddress(const std::string& url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Unsigned, so bytes from 0x80 up don't count as control characters.
        auto u = static_cast<unsigned char>(c);
        return u < 0x21 || u == 0x7f;
    });
}

std::string TooLargeError(size_t maxBodyBytes) {
    return "reply too large (over " + std::to_string(maxBodyBytes) + " bytes)";
}

}  // namespace mj
