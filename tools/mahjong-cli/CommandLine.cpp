#include "CommandLine.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <istream>

namespace mj::cli {

LineRead ReadLine(std::istream& in, std::string& line, size_t& length, size_t limit) {
    line.clear();
    length = 0;
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') break;
        if (++length <= limit) line += static_cast<char>(c);
    }
    if (!any) return LineRead::End;
    if (length > limit) return LineRead::TooLong;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::Line;
}

bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const char* digits = first + (text.size() > 0 && text[0] == '-' ? 1 : 0);
    if (digits == last) return false;
    for (const char* p = digits; p != last; ++p)
        if (*p < '0' || *p > '9') return false;
    long long value = 0;
    const auto [end, failure] = std::from_chars(first, last, value);
    if (failure != std::errc() || end != last || value < low || value > high) return false;
    out = value;
    return true;
}

bool ParseSeconds(const std::string& text, double high, double& out) {
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    auto allDigits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!allDigits(whole) || (point != std::string::npos && !allDigits(fraction))) return false;
    // Digits and one point only: the C library reads them the same in every locale that
    // uses a point; the driver never changes the locale.
    const double value = std::strtod(text.c_str(), nullptr);
    if (!(value >= 0) || value > high) return false;
    out = value;
    return true;
}

}  // namespace mj::cli
