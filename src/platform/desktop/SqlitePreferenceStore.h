#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/PreferenceStore.h"

namespace mj {

class Log;

// Preferences kept in one SQLite file. Every write is its own transaction and is on disk when
// the call returns; several running copies of the game share the file safely, a writer
// waiting for the other's lock. A missing file is made by the first write, not by opening:
// making it costs several waits on the disk, and a first launch stores nothing before its
// first frame. Until then reads give their defaults, or the values of a file another running
// copy has made meanwhile. A file that is not a readable store is moved aside (never
// deleted) and a fresh one started; when no file can be used at all, the values live in
// memory for this run. Nothing is thrown out of the store: problems become log lines.
class SqlitePreferenceStore : public PreferenceStore {
  public:
    static constexpr const char* kFileName = "preferences.sqlite3";
    static constexpr int kDefaultBusyTimeoutMs = 2000;

    // Opens <folder>/preferences.sqlite3, creating the folder when missing (the file waits
    // for the first write). `log` must outlive the store.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& folder, Log& log,
                                                       int busyTimeoutMs = kDefaultBusyTimeoutMs);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    // False when the store fell back to memory and nothing will outlive this run. True while
    // the file is still to be made: it can still fail then, at the first write.
    bool IsPersistent() const { return !filePath_.empty(); }
    // The database file in use or to be made by the first write; empty for the in-memory
    // fallback.
    const std::string& FilePath() const { return filePath_; }

    bool HasKey(const std::string& key) override;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) override;
    void SetInt(const std::string& key, int32_t value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;

    // The open database; defined with the store's code, named here only so that code can use it.
    class Connection;

  private:
    SqlitePreferenceStore(std::unique_ptr<Connection> connection, std::string filePath, Log& log,
                          int busyTimeoutMs);
    // The database to read: null while the file is not made and no other copy has made it.
    Connection* ForReading();
    // The database to write: the file, made now if need be, or the in-memory fallback.
    Connection& ForWriting();
    void UseFile(bool madeElsewhere);
    void ReportFailedRead(const std::string& key, const std::string& reason);
    void ReportFailedWrite(const std::string& key, const std::string& reason);

    // Null until the file is opened or made.
    std::unique_ptr<Connection> connection_;
    std::string filePath_;
    Log& log_;
    int busyTimeoutMs_;
};

}  // namespace mj
