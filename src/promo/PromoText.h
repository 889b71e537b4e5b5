#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mj {

// Splits a stored list at every comma; empty parts stay as empty items and no spaces are
// removed ("a,,b" gives "a", "", "b"; "" gives one empty item).
std::vector<std::string> SplitAtCommas(const std::string& list);
// The same, but only the first `maxParts` items; `total` gets how many the whole list holds.
// Work and memory stay within the items taken, however long the list.
std::vector<std::string> SplitAtCommas(const std::string& list, size_t maxParts, size_t& total);

// A number the way logs and requests show it: at most six significant digits, no
// trailing zeros ("10.0167", "0.5", "3").
std::string DecimalText(double value);

// True for the links the game hands to the system: http, https and the store's own
// "market:" scheme (case does not matter in the scheme).
bool IsOpenableLink(const std::string& link);

}  // namespace mj
