#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mj {

// Splits a stored list at every comma; empty parts stay as empty items and no spaces are
// removed ("a,,b" gives "a", "", "b"; "" gives one empty item).
std::vector<std::string> SplitAtCommas(const std::string& list);

// A number the way logs and requests show it: at most six significant digits, no
// trailing zeros ("10.0167", "0.5", "3").
std::string DecimalText(double value);

// A text from outside for a log line: itself when short, else its first `limit` bytes and
// a note of the full size.
std::string LogExcerpt(const std::string& text, size_t limit = 2048);

// True for the links the game hands to the system: http, https and the store's own
// "market:" scheme (case does not matter in the scheme).
bool IsOpenableLink(const std::string& link);

}  // namespace mj
