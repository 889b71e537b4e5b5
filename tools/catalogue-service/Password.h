#pragma once

#include <optional>
#include <string>

namespace catalogue {

// Reads the service password from a file (trailing line breaks dropped) or from an environment
// variable. An empty or missing password is an error; the text of the password never appears in
// `error`.
std::optional<std::string> LoadPassword(const std::string& file, const std::string& envVar,
                                        std::string& error);

// Compares in time that depends only on the length of `given`, so replies leak nothing about
// how much of a guess was right.
bool SamePassword(const std::string& given, const std::string& expected);

}  // namespace catalogue
