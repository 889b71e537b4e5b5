#pragma once

#include <cstddef>
#include <string>

namespace mj {

// The rules every web client and every shell of the game applies to an address from
// settings or from a downloaded catalogue, so that all backends refuse the same things.

// An http or https address with something after the scheme and no space or control
// character anywhere (nothing that could be read as a second argument or a header).
bool IsWebAddress(const std::string& url);

// Error texts a request ends with, the same on every backend.
inline constexpr const char* kNotWebAddressError = "not an http or https address";
std::string TooLargeError(size_t maxBodyBytes);

}  // namespace mj
