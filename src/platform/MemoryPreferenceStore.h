#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/PreferenceStore.h"

namespace mj {

// Preferences held in memory only: what tests and the headless driver use, and what the
// browser's store keeps of a visit. A value read as the other kind than it was written
// gives the read's default.
class MemoryPreferenceStore : public PreferenceStore {
  public:
    bool HasKey(const std::string& key) override;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) override;
    void SetInt(const std::string& key, int32_t value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;

  private:
    std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace mj
