/*
 * Splits the input into lines of bounded size and parses durations within a range.
 */
#include "CommandLine.h"

#include <istream>

#include "platform/StrictNumber.h"

namespace mj::cli {

LineRead ReadLine(std::istream& in, std::string& line, size_t& length, size_t limit) {
    line.clear();
    length = 0;
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') break;
        // Past the limit bytes are counted but not kept, so memory stays bounded.
        if (++length <= limit) line += static_cast<char>(c);
    }
    // A blank line still counts as read, so only true end of input gives End.
    if (!any) return LineRead::End;
    if (length > limit) return LineRead::TooLong;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::Line;
}

bool ParseSeconds(const std::string& text, double high, double& out) {
    double value = 0;
    // Written as !(value >= 0) so that NaN would fail too.
    if (!ParseDecimal(text, value) || !(value >= 0) || value > high) return false;
    out = value;
    return true;
}

}  // namespace mj::cli
