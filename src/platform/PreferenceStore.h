#pragma once

#include <cstdint>
#include <string>

namespace mj {

// The key-value store that keeps the little the game remembers between runs.
// Every read names its own default, used when the key is absent.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(const std::string& key) = 0;
    virtual int32_t GetInt(const std::string& key, int32_t defaultValue = 0) = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

}  // namespace mj
