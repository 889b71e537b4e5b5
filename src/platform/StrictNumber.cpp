#include "StrictNumber.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace mj {

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool ParseWholeNumber(std::string_view text, long long low, long long high, long long& out) {
    const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (!AllDigits(digits)) return false;
    long long value = 0;
    const char* last = text.data() + text.size();
    const auto [end, failure] = std::from_chars(text.data(), last, value);
    if (failure != std::errc() || end != last || value < low || value > high) return false;
    out = value;
    return true;
}

bool ParseDecimal(std::string_view text, double& out) {
    const size_t point = text.find('.');
    if (!AllDigits(text.substr(0, point))) return false;
    if (point != std::string_view::npos && !AllDigits(text.substr(point + 1))) return false;
    // Digits and one point only: the C library reads them the same in every locale that
    // uses a point; nothing here changes the locale.
    out = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

}  // namespace mj
