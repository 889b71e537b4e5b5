#pragma once

#include <string>
#include <vector>

namespace mj {

// Percent-encodes every byte outside the unreserved set (letters, digits, '-', '.', '_', '~'),
// so the result can stand as one value in a query string. Hex digits are upper case.
std::string PercentEncode(const std::string& text);

// The forms a value may take in an address or in an echo of one: as it is, percent-encoded
// with upper- and with lower-case hex digits, and form-encoded (a space as '+'). Used to
// keep a secret out of the log whichever form a reply repeats it in.
std::vector<std::string> AddressForms(const std::string& value);

}  // namespace mj
