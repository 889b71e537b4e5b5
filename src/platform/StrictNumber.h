#pragma once

#include <string_view>

namespace mj {

// Numbers typed by a person on a command line are read strictly: what is not exactly a
// number of the expected form is refused, never guessed at or clamped.

// A whole decimal number, optionally negative, nothing else (no '+', no spaces, no other
// base), within low..high.
bool ParseWholeNumber(std::string_view text, long long low, long long high, long long& out);

// Digits with an optional fraction ("2", "0.25"), nothing else.
bool ParseDecimal(std::string_view text, double& out);

}  // namespace mj
