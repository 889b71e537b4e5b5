#pragma once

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

    // Reads a file; a missing or malformed file is logged and leaves the values as they were.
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
