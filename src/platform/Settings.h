#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace mj {

class Log;

// Scene content that is configuration: ids, outside addresses, texts. Loaded from the
// settings file shipped with the game, overridden key by key by a per-user file.
class Settings {
  public:
    Settings() = default;
    explicit Settings(nlohmann::json values) : _values(std::move(values)) {}

    // Files larger than this, or nesting deeper, are refused unread.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    // Reads a file; a file that is missing, unreadable, malformed or past the limits is
    // logged in one line and leaves the values as they were. A missing file is logged only
    // when it is required.
    bool MergeFile(const std::string& path, Log& log, bool required);
    void Set(const std::string& key, nlohmann::json value) { _values[key] = std::move(value); }

    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    double GetNumber(const std::string& key, double fallback) const;
    bool GetBool(const std::string& key, bool fallback) const;
    // The strings of a list value; entries that are not strings are left out, and a key
    // that is missing or not a list gives an empty list.
    std::vector<std::string> GetStringList(const std::string& key) const;
    bool Has(const std::string& key) const { return _values.contains(key); }

  private:
    nlohmann::json _values = nlohmann::json::object();
};

}  // namespace mj
