/*
 * Fetches the one password the service expects, and checks a given string against it without
 * stopping at the first difference.
 */
#include "Password.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace catalogue {

std::optional<std::string> LoadPassword(const std::string& file, const std::string& envVar,
                                        std::string& error) {
    std::string password;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot read the password file " + file;
            return std::nullopt;
        }
        std::ostringstream content;
        content << in.rdbuf();
        password = content.str();
        // Strips trailing CR and LF in any mix, so "abc\r\n" becomes "abc"; spaces and inner line
        // breaks stay part of the password.
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
            password.pop_back();
        }
    } else {
        const char* value = std::getenv(envVar.c_str());
        // getenv gives null for an unset variable, which a std::string must not be built from; as
        // "" it fails the check below.
        password = value != nullptr ? value : "";
    }
    if (password.empty()) {
        error = "the password is empty or missing";
        return std::nullopt;
    }
    return password;
}

bool SamePassword(const std::string& given, const std::string& expected) {
    if (expected.empty()) {
        return false;
    }
    // The length mismatch has to count by itself: "abab" against "ab" wraps round to equal bytes
    // throughout, and only this 1 makes it fail.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i]) ^
                      static_cast<unsigned char>(expected[i % expected.size()]);
    }
    return difference == 0;
}

}  // namespace catalogue
