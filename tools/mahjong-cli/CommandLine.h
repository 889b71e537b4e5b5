#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "platform/StrictNumber.h"

namespace mj::cli {

// The driver's input is read and parsed strictly: whatever arrives, the answer is a state
// or an error line, never a crash and never a guess.

// Longest command line taken; a longer one is answered with an error and skipped.
constexpr size_t kMaxLineBytes = 4096;

enum class LineRead { Line, TooLong, End };

// Reads one line without its line break (and a trailing carriage return). A line longer
// than `limit` is skipped to its end without being kept; `length` then holds its length.
LineRead ReadLine(std::istream& in, std::string& line, size_t& length,
                  size_t limit = kMaxLineBytes);

// Decimal seconds: digits with an optional fraction ("2", "0.25"), within 0..high.
bool ParseSeconds(const std::string& text, double high, double& out);

}  // namespace mj::cli
