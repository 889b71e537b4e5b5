/*
 * Encodes text byte by byte for use in addresses and derives the other spellings of a value from
 * that one encoding.
 */
#include "platform/UrlEncode.h"

#include <cctype>

namespace mj {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that a byte such as 0xE9 shifts to index 14 and gives "%E9" instead of a
        // negative index.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// "A b/" gives "A b/", "A%20b%2F", "A%20b%2f" and "A+b%2F". Only hex digits are lowered, never the
// value's own letters.
std::vector<std::string> AddressForms(const std::string& value) {
    const std::string upper = PercentEncode(value);
    std::string lower = upper, form;
    for (size_t i = 0; i < lower.size(); ++i)
        if (lower[i] == '%' && i + 2 < lower.size())
            for (size_t k = i + 1; k <= i + 2; ++k)
                lower[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[k])));
    // A literal '%' was encoded as "%25", so "%20" here can only be a space.
    for (size_t i = 0; i < upper.size(); ++i) {
        if (upper.compare(i, 3, "%20") == 0) {
            form += '+';
            i += 2;
        } else {
            form += upper[i];
        }
    }
    return {value, upper, lower, form};
}

}  // namespace mj
