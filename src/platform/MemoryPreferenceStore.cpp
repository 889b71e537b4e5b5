/*
 * Keeps preferences in one map from key to either an integer or a string; a write of either kind
 * replaces whatever the key held.
 */
#include "platform/MemoryPreferenceStore.h"

namespace mj {

// True whichever kind is stored, so GetInt can still give its default for a key found here.
bool MemoryPreferenceStore::HasKey(const std::string& key) {
    return values_.count(key) != 0;
}

int32_t MemoryPreferenceStore::GetInt(const std::string& key, int32_t defaultValue) {
    auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const auto* value = std::get_if<int32_t>(&found->second);
    return value ? *value : defaultValue;
}

void MemoryPreferenceStore::SetInt(const std::string& key, int32_t value) {
    values_[key] = value;
}

std::string MemoryPreferenceStore::GetString(const std::string& key,
                                             const std::string& defaultValue) {
    // Unlike operator[], find adds no entry, so a read leaves HasKey's answer unchanged.
    auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : defaultValue;
}

void MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

}  // namespace mj
