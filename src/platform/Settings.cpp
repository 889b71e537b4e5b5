/*
 * Loads JSON settings files into one set of values and answers typed lookups from it. MergeFile
 * takes a file through stages, each guarding the next: a bounded read, a nesting check that builds
 * nothing, then the real parse. Values are stored only after all of them pass, so a refused file
 * leaves earlier settings as they were. The getters don't report problems; they return the
 * fallback, or an empty list.
 */
#include "platform/Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Log.h"

namespace mj {

namespace {

// Reads at most limit + 1 bytes, so a file past the limit is known without reading it all.
// False with the system's reason when the file cannot be read.
bool ReadUpTo(const std::string& path, size_t limit, std::string& text, int& failure) {
    // The deleter closes the file on every return path, and is not called when the open failed.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        failure = errno;
        return false;
    }
    text.clear();
    char buffer[8192];
    // Whole buffers are read, so the text may end up to one buffer past the limit; the caller only
    // needs to see that it is larger.
    while (text.size() <= limit) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        // EIO stands in when errno holds nothing, so the caller has a reason to print.
        failure = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// True when no array or object in the text nests deeper than `limit`; walks the text once
// without building anything, so a hostile nesting costs no stack and no memory.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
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

}  // namespace

bool Settings::MergeFile(const std::string& path, Log& log, bool required) {
    std::string text;
    int failure = 0;
    if (!ReadUpTo(path, kMaxFileBytes, text, failure)) {
        // A missing file is normal unless it is required; other read failures are logged either
        // way.
        if (failure != ENOENT)
            log.Error("Settings file cannot be read (" + std::string(std::strerror(failure)) +
                      "), ignored: " + path);
        else if (required)
            log.Error("Settings file not found: " + path);
        return false;
    }
    if (text.size() > kMaxFileBytes) {
        log.Error("Settings file is larger than " + std::to_string(kMaxFileBytes) +
                  " bytes, ignored: " + path);
        return false;
    }
    DepthCheck depth(kMaxDepth);
    // The result is false for bad syntax and for excess depth alike, so tooDeep is looked at first
    // to log the right reason.
    const bool wellFormed = nlohmann::json::sax_parse(text, &depth);
    if (depth.tooDeep) {
        log.Error("Settings file nests deeper than " + std::to_string(kMaxDepth) +
                  " levels, ignored: " + path);
        return false;
    }
    nlohmann::json parsed =
        wellFormed ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
    if (!wellFormed || parsed.is_discarded() || !parsed.is_object()) {
        log.Error("Settings file is not a JSON object, ignored: " + path);
        return false;
    }
    // A later file wins key by key, and a nested object is replaced whole: {"a":{"x":1}} followed
    // by {"a":{"y":2}} leaves only y under a.
    for (auto it = parsed.begin(); it != parsed.end(); ++it) _values[it.key()] = it.value();
    return true;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    // A value of the wrong type is treated like an absent key, as in the two getters below.
    return (it != _values.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
    auto it = _values.find(key);
    return (it != _values.end() && it->is_number()) ? it->get<double>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto it = _values.find(key);
    return (it != _values.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

std::vector<std::string> Settings::GetStringList(const std::string& key) const {
    std::vector<std::string> out;
    auto it = _values.find(key);
    if (it == _values.end() || !it->is_array()) return out;
    // Entries that are not strings are skipped and the rest keep their order: ["a", 1, "b"] gives
    // a and b.
    for (const auto& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace mj
