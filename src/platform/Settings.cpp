#include "platform/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Log.h"

namespace mj {

namespace {

// What ReadUpTo gives as the failure of a path that is there but is no file (a FIFO, a
// device, a socket), which would never end or never start giving bytes.
constexpr int kNotAFile = -1;

// Reads at most limit + 1 bytes, so a file past the limit is known without reading it all.
// False with the system's reason when the file cannot be read. Opening does not wait: a FIFO
// with no writer is refused at once.
bool ReadUpTo(const std::string& path, size_t limit, std::string& text, int& failure) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        failure = fd < 0 ? errno : kNotAFile;
        if (fd >= 0) close(fd);
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        failure = errno;
        close(fd);
        return false;
    }
    text.clear();
    char buffer[8192];
    while (text.size() <= limit) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        failure = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// True when no array or object in the text nests deeper than `limit`; walks the text once
// without building anything, so a hostile nesting costs no stack and no memory.
class DepthCheck : public nlohmann::json_sax<nlohmann::ordered_json> {
  public:
    explicit DepthCheck(int limit) : _limit(limit) {}
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool key(string_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool Enter() {
        // Returning false stops the parser at once, so the flag stays set. With a limit of 2,
        // [[1]] passes and [[[1]]] stops at the third bracket.
        tooDeep = ++_depth > _limit;
        return !tooDeep;
    }
    bool Leave() {
        --_depth;
        return true;
    }
    int _limit;
    int _depth = 0;
};

size_t StringEnd(const std::string& text, size_t quote) {
    for (size_t at = quote + 1; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return std::string::npos;
}

std::string DecodedKey(const std::string& quoted) {
    const nlohmann::ordered_json key = nlohmann::ordered_json::parse(quoted, nullptr, false);
    return key.is_string() ? key.get<std::string>() : quoted;
}

// The top-level keys whose values hold a number past the range of a double (such as 1e400),
// which the parser would refuse together with the whole text. Each such number is blanked
// out to a null of the same length, so the rest of the file still reads. A text that is not
// JSON is left for the parser to refuse.
std::set<std::string> BlankOutOfRangeNumbers(std::string& text) {
    std::set<std::string> keys;
    std::string key;
    int depth = 0;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            const size_t end = StringEnd(text, at);
            if (end == std::string::npos) break;
            const size_t next = text.find_first_not_of(" \t\r\n", end);
            if (depth == 1 && next != std::string::npos && text[next] == ':')
                key = DecodedKey(text.substr(at, end - at));
            at = end;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = text.find_first_not_of("0123456789+-.eE", at);
            if (end == std::string::npos) end = text.size();
            // The shortest number out of range, "1e309", is longer than "null".
            const std::string number = text.substr(at, end - at);
            if (number.size() >= 4 && !std::isfinite(std::strtod(number.c_str(), nullptr))) {
                text.replace(at, number.size(), "null" + std::string(number.size() - 4, ' '));
                keys.insert(key);
            }
            at = end;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        ++at;
    }
    return keys;
}

const char* KindOf(const nlohmann::ordered_json& value) {
    if (value.is_string()) return "a string";
    if (value.is_number()) return "a number";
    if (value.is_boolean()) return "true or false";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

// A key name as a log line shows it.
std::string Named(Log& log, const std::string& key) {
    return "\"" + log.Outside(key, 200) + "\"";
}

}  // namespace

bool Settings::MergeFile(const std::string& path, Log& log, bool required) {
    std::string text;
    int failure = 0;
    const std::string shown = log.Outside(path);
    if (!ReadUpTo(path, kMaxFileBytes, text, failure)) {
        if (failure == kNotAFile)
            log.Error("Settings file is not a regular file, ignored: " + shown);
        else if (failure != ENOENT)
            log.Error("Settings file cannot be read (" + std::string(std::strerror(failure)) +
                      "), ignored: " + shown);
        else if (required)
            log.Error("Settings file not found: " + shown);
        return false;
    }
    if (text.size() > kMaxFileBytes) {
        log.Error("Settings file is larger than " + std::to_string(kMaxFileBytes) +
                  " bytes, ignored: " + shown);
        return false;
    }
    const std::set<std::string> outOfRange = BlankOutOfRangeNumbers(text);
    DepthCheck depth(kMaxDepth);
    const bool wellFormed = nlohmann::ordered_json::sax_parse(text, &depth);
    if (depth.tooDeep) {
        log.Error("Settings file nests deeper than " + std::to_string(kMaxDepth) +
                  " levels, ignored: " + shown);
        return false;
    }
    nlohmann::ordered_json parsed =
        wellFormed ? nlohmann::ordered_json::parse(text, nullptr, false) : nlohmann::ordered_json();
    if (!wellFormed || parsed.is_discarded() || !parsed.is_object()) {
        log.Error("Settings file is not a JSON object, ignored: " + shown);
        return false;
    }
    _log = &log;
    for (const std::string& key : outOfRange) {
        parsed.erase(key);
        log.Error("Settings key " + Named(log, key) +
                  " holds a number out of range, the default is kept: " + shown);
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        const auto known = _values.find(it.key());
        if (known == _values.end() || std::strcmp(KindOf(*known), KindOf(it.value())) == 0) {
            _values[it.key()] = it.value();
            continue;
        }
        log.Error("Settings key " + Named(log, it.key()) + " is " + KindOf(it.value()) + ", not " +
                  KindOf(*known) + ", the default is kept: " + shown);
    }
    return true;
}

const nlohmann::ordered_json* Settings::Find(const std::string& key, const char* kind) const {
    auto it = _values.find(key);
    if (it == _values.end()) return nullptr;
    if (std::strcmp(KindOf(*it), kind) == 0) return &*it;
    if (_log && _reportedKeys.insert(key).second)
        _log->Error("Settings key " + Named(*_log, key) + " is " + KindOf(*it) + ", not " + kind +
                    ", the default is used");
    return nullptr;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    const nlohmann::ordered_json* value = Find(key, "a string");
    return value ? value->get<std::string>() : fallback;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
    const nlohmann::ordered_json* value = Find(key, "a number");
    return value ? value->get<double>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    const nlohmann::ordered_json* value = Find(key, "true or false");
    return value ? value->get<bool>() : fallback;
}

std::vector<std::string> Settings::GetStringList(const std::string& key) const {
    std::vector<std::string> out;
    const nlohmann::ordered_json* list = Find(key, "a list");
    if (!list) return out;
    for (const auto& v : *list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace mj
