/*
 * Gives the preference store tests a temporary folder, a log that records its lines, and helpers
 * that read, write and check files without going through the store. Tests declare the
 * ScratchFolder and the CapturedLog before the store opened with them, so the store is destroyed
 * first. The byte helpers set up damaged files and compare them afterwards, and IntegrityCheck
 * asks SQLite itself about the result.
 */
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/Log.h"
#include "platform/desktop/SqlitePreferenceStore.h"

namespace mj::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mj-prefs-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so it needs the string's own buffer.
        // After a throw the destructor doesn't run, and there is no folder to remove.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure instead of throwing, which would end the
        // program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string StoreFile() const { return File(SqlitePreferenceStore::kFileName); }

  private:
    std::string path_;
};

// A log of its own for one store, with the lines it received.
class CapturedLog {
  public:
    Log& log() { return log_; }
    int ErrorCount() const { return capture_.CountLevel(LogLevel::Error); }
    std::string Errors() const {
        std::string text;
        for (const auto& line : capture_.Lines()) {
            if (line.level == LogLevel::Error) text += line.text + "\n";
        }
        return text;
    }

  private:
    Log log_;
    // Must come after log_: it is built on that log and has to go before it.
    LogCapture capture_{log_};
};

inline std::string ReadBytes(const std::string& path) {
    // A file that can't be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The first line PRAGMA integrity_check gives for the file ("ok" when sound).
inline std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Opened read-only, so a missing file is not created by the check and the result stays "cannot
    // open".
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            // Copied into the string here, because SQLite's pointer dies with the statement.
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    }
    // Also needed when opening failed, since SQLite usually hands out a handle even then; closing
    // null does nothing.
    sqlite3_close(db);
    return result;
}

}  // namespace mj::test
