#pragma once

#include <string>

namespace mj {

// Percent-encodes every byte outside the unreserved set (letters, digits, '-', '.', '_', '~'),
// so the result can stand as one value in a query string. Hex digits are upper case.
std::string PercentEncode(const std::string& text);

}  // namespace mj
