#pragma once

#include <cstdint>
#include <string>

#include "platform/MemoryPreferenceStore.h"
#include "platform/PreferenceStore.h"

namespace mj {

class Log;

// Preferences in the browser's localStorage, under keys "mahjong.<key>". localStorage is
// written synchronously: a value set is there for a page reloaded right after, and for the
// next visit. A value holds its kind ("i:" or "s:" before it), so an integer read of a
// string gives the read's default, as the other stores do; a value that is neither is
// logged and read as absent. Where the browser refuses the store (private mode, storage
// switched off) or a write (quota), the values live in memory for this visit, and one log
// line says so.
class LocalStoragePreferenceStore : public PreferenceStore {
  public:
    static constexpr const char* kKeyPrefix = "mahjong.";

    explicit LocalStoragePreferenceStore(Log& log);

    // False when the store fell back to memory and nothing will outlive this visit.
    bool IsPersistent() const { return _persistent; }

    bool HasKey(const std::string& key) override;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) override;
    void SetInt(const std::string& key, int32_t value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;

  private:
    // The text localStorage holds for a key ("i:…" or "s:…"); false when absent.
    bool Read(const std::string& key, std::string& stored);
    void Write(const std::string& key, const std::string& stored);
    void FallBackToMemory(const std::string& reason);
    // What this visit wrote; it answers before localStorage, whose copy is older after a
    // refused write.
    MemoryPreferenceStore _written;

    Log& _log;
    bool _readable = true;    // localStorage answers reads
    bool _persistent = true;  // and takes writes
};

}  // namespace mj
