#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mj {

// How much of one outside text (a reply body, an address, a network's message) a log line
// shows.
constexpr size_t kLogTextLimit = 2048;

// Outside text made fit for one log line: every secret in it replaced by "***", cut after
// `limit` bytes of the text (at a character boundary, with a note of the full size), and
// control characters, line breaks, bidirectional controls and bytes that are not UTF-8
// escaped ("\n", "\x1b", "\u2028", "\u202e", a backslash as "\\"), so no text from outside
// can forge a line, move the terminal's cursor, show itself reversed or leak a password into
// the log.
std::string CleanLogText(const std::string& text, const std::vector<std::string>& secrets,
                         size_t limit = kLogTextLimit);

// True when the text is well-formed UTF-8 (no stray or overlong bytes, no surrogates).
bool IsValidUtf8(const std::string& text);

// The line with every secret in it replaced by "***"; nothing else changes.
std::string WithoutSecrets(std::string line, const std::vector<std::string>& secrets);

}  // namespace mj
