/*
 * Keeps statistics rows in a SQLite table through one connection that the object owns. Open has to
 * succeed before Add is called; the destructor closes the connection.
 */
#include "StatsStore.h"

#include <sqlite3.h>

#include <cstdio>

namespace catalogue {

StatsStore::~StatsStore() {
    // Closing a null handle does nothing, so a store that was never opened can be destroyed. After
    // a failed open SQLite usually still leaves a handle, which is released here too.
    sqlite3_close(_db);
}

bool StatsStore::Open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open the statistics database " + path + ": " + sqlite3_errmsg(_db);
        return false;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(_db, 2000);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS statistics ("
        " id INTEGER PRIMARY KEY,"
        " sheet TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " value TEXT NOT NULL,"
        " time TEXT NOT NULL)";
    char* message = nullptr;
    if (sqlite3_exec(_db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("cannot create the statistics table: ") + (message ? message : "");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool StatsStore::Add(const std::string& sheet, const std::string& name, const std::string& value) {
    // Held until the statement is finalized, so the text from sqlite3_errmsg belongs to this
    // insert and not to one on another thread.
    std::lock_guard<std::mutex> lock(_mutex);
    const char* insert =
        "INSERT INTO statistics (sheet, name, value, time)"
        " VALUES (?1, ?2, ?3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, insert, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "statistics insert not prepared: %s\n", sqlite3_errmsg(_db));
        return false;
    }
    // Binding keeps quotes in the values from being read as SQL.
    sqlite3_bind_text(statement, 1, sheet.data(), static_cast<int>(sheet.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    const bool stored = sqlite3_step(statement) == SQLITE_DONE;
    if (!stored) {
        std::fprintf(stderr, "statistics row not stored: %s\n", sqlite3_errmsg(_db));
    }
    // Needed on failure as well: sqlite3_close refuses to close a connection that still has open
    // statements.
    sqlite3_finalize(statement);
    return stored;
}

}  // namespace catalogue
