#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace mj {

class Log;

// Scene content that is configuration: ids, outside addresses, texts. Loaded from the
// settings file shipped with the game, overridden key by key by a per-user file.
class Settings {
  public:
    Settings() = default;
    explicit Settings(nlohmann::ordered_json values) : _values(std::move(values)) {}

    // Files larger than this, or nesting deeper, are refused unread.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    // Reads a file; a file that is missing, unreadable, malformed or past the limits is
    // logged in one line and leaves the values as they were. A missing file is logged only
    // when it is required. Within a file that reads, a key whose value is of another kind
    // than the one it overrides (a string for a number) and a key holding a number past the
    // range of a double (1e400) are each logged by name and keep the value they had.
    bool MergeFile(const std::string& path, Log& log, bool required);
    void Set(const std::string& key, nlohmann::ordered_json value) {
        _values[key] = std::move(value);
    }

    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    double GetNumber(const std::string& key, double fallback) const;
    bool GetBool(const std::string& key, bool fallback) const;
    // The strings of a list value; entries that are not strings are left out, and a key
    // that is missing or not a list gives an empty list.
    std::vector<std::string> GetStringList(const std::string& key) const;
    bool Has(const std::string& key) const { return _values.contains(key); }

  private:
    // The value of `key` when it is of the kind asked for; a value of another kind is
    // logged once by its key (to the log of the last file merged) and null is returned.
    const nlohmann::ordered_json* Find(const std::string& key, const char* kind) const;

    nlohmann::ordered_json _values = nlohmann::ordered_json::object();
    Log* _log = nullptr;
    mutable std::set<std::string> _reportedKeys;
};

}  // namespace mj
