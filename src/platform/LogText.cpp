#include "platform/LogText.h"

#include <cstdint>

namespace mj {

namespace {

constexpr char kHidden[] = "***";

// The length of the well-formed UTF-8 character at `at` (1 to 4) with its code point, or 0
// when the bytes there are not one (a stray continuation byte, an overlong form, a
// surrogate, a cut-off sequence, a code point past U+10FFFF).
size_t Utf8Char(const std::string& s, size_t at, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendHex(std::string& out, const char* prefix, uint32_t value, int digits) {
    static const char kHex[] = "0123456789abcdef";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The bidirectional controls: embeddings, overrides and isolates, and the marks that turn the
// direction of what follows; a terminal would show a text around them reversed.
bool IsBidiControl(uint32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200E || code == 0x200F || code == 0x061C;
}

// Appends one character as the log shows it: itself, or an escape when it could break the
// line or steer a terminal (C0 and C1 controls, DEL, the Unicode line and paragraph
// separators, the bidirectional controls).
void AppendShown(std::string& out, const std::string& text, size_t at, size_t length,
                 uint32_t code) {
    if (code == '\\') {
        out += "\\\\";
    } else if (code == '\n') {
        out += "\\n";
    } else if (code == '\r') {
        out += "\\r";
    } else if (code == '\t') {
        out += "\\t";
    } else if (code < 0x20 || code == 0x7F) {
        AppendHex(out, "\\x", code, 2);
    } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
               IsBidiControl(code)) {
        AppendHex(out, "\\u", code, 4);
    } else {
        out.append(text, at, length);
    }
}

// The length of the secret that starts at `at`, 0 when none does; the longest one wins.
size_t SecretAt(const std::string& text, size_t at, const std::vector<std::string>& secrets) {
    size_t found = 0;
    for (const std::string& secret : secrets) {
        if (secret.empty() || secret.size() <= found || text[at] != secret[0]) continue;
        if (text.compare(at, secret.size(), secret) == 0) found = secret.size();
    }
    return found;
}

}  // namespace

std::string CleanLogText(const std::string& text, const std::vector<std::string>& secrets,
                         size_t limit) {
    std::string out;
    out.reserve(text.size() < limit ? text.size() + 16 : limit + 32);
    size_t at = 0;
    while (at < text.size()) {
        // A secret that starts inside the shown part goes whole, however far it reaches.
        if (const size_t secret = SecretAt(text, at, secrets); secret > 0) {
            if (at >= limit) break;
            out += kHidden;
            at += secret;
            continue;
        }
        uint32_t code = 0;
        const size_t length = Utf8Char(text, at, code);
        if (at + (length == 0 ? 1 : length) > limit) break;
        if (length == 0) {
            AppendHex(out, "\\x", static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        AppendShown(out, text, at, length, code);
        at += length;
    }
    if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool IsValidUtf8(const std::string& text) {
    uint32_t code = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8Char(text, at, code);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string WithoutSecrets(std::string line, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at)) {
            line.replace(at, secret.size(), kHidden);
            at += sizeof kHidden - 1;
        }
    }
    return line;
}

}  // namespace mj
