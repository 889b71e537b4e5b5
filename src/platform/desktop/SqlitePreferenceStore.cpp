#include "platform/desktop/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace mj {
namespace {

namespace fs = std::filesystem;

using StoredValue = std::variant<int32_t, std::string>;

constexpr int kIntKind = 1;
constexpr int kTextKind = 2;
constexpr const char* kLogPrefix = "Preferences: ";
constexpr const char* kMemoryFallback = "; keeping preferences in memory for this run";

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER, text_value TEXT)";
constexpr const char* kSelect = "SELECT kind, int_value, text_value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
    "text_value = excluded.text_value";

}  // namespace

// One open database with the two statements the store runs.
class SqlitePreferenceStore::Connection {
  public:
    ~Connection() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close_v2(db);
    }
    bool IsUsable() const { return select != nullptr && upsert != nullptr; }

    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

namespace {

using Connection = SqlitePreferenceStore::Connection;

struct OpenAttempt {
    std::unique_ptr<Connection> connection;  // null when the attempt failed
    bool unreadable = false;                 // the file is there but holds no usable store
    std::string reason;
};

// A statement is reset as soon as its result has been read, so that no read transaction
// stays open between calls and other copies of the game can write and checkpoint.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* statement_;
};

bool IsUnreadableCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    const char* detail = db ? sqlite3_errmsg(db) : nullptr;
    if (detail != nullptr && text != detail) text += std::string(": ") + detail;
    // SQLite's own words do not say why a file could not be opened; the system's do.
    int systemError = db ? sqlite3_system_errno(db) : 0;
    if ((code & 0xff) == SQLITE_CANTOPEN && systemError != 0) {
        text += std::string("; ") + std::strerror(systemError);
    }
    return text;
}

OpenAttempt Failed(bool unreadable, std::string reason) {
    OpenAttempt attempt;
    attempt.unreadable = unreadable;
    attempt.reason = std::move(reason);
    return attempt;
}

OpenAttempt FailedWith(sqlite3* db, int code) {
    return Failed(IsUnreadableCode(code), ErrorText(db, code));
}

// Empty when the check passes; otherwise what is wrong. Sets `code` to the SQLite result.
std::string QuickCheckProblem(sqlite3* db, int& code) {
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (code != SQLITE_OK) return ErrorText(db, code);
    std::string problem;
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string result = text ? text : "";
        if (result != "ok") problem = "integrity check: " + result;
        code = SQLITE_OK;
    } else {
        problem = ErrorText(db, code);
    }
    sqlite3_finalize(statement);
    return problem;
}

// SQLITE_OK, or why the store's table cannot be read and written with its statements.
int PrepareStatements(Connection& connection) {
    for (auto [sql, statement] :
         {std::pair{kSelect, &connection.select}, std::pair{kUpsert, &connection.upsert}}) {
        int code = sqlite3_prepare_v3(connection.db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement,
                                      nullptr);
        if (code != SQLITE_OK) return code;
    }
    return SQLITE_OK;
}

bool HasPrefsTable(sqlite3* db, int& code) {
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db,
                              "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                              -1, &statement, nullptr);
    if (code != SQLITE_OK) return false;
    code = sqlite3_step(statement);
    bool found = code == SQLITE_ROW;
    if (code == SQLITE_ROW || code == SQLITE_DONE) code = SQLITE_OK;
    sqlite3_finalize(statement);
    return found;
}

OpenAttempt OpenConnection(const std::string& path, int busyTimeoutMs) {
    auto connection = std::make_unique<Connection>();
    // No link is followed: the store is never written through a link planted in its place.
    int code =
        sqlite3_open_v2(path.c_str(), &connection->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    sqlite3* db = connection->db;
    if (code != SQLITE_OK) return FailedWith(db, code);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) return Failed(false, "the file is read-only");

    // Everything is checked before anything is written, so a file that is not a sound store
    // of ours is moved aside unchanged.
    std::string problem = QuickCheckProblem(db, code);
    if (!problem.empty()) return Failed(code == SQLITE_OK || IsUnreadableCode(code), problem);
    bool hasTable = HasPrefsTable(db, code);
    if (code != SQLITE_OK) return FailedWith(db, code);
    // A plain error from an existing table means other columns: not our store.
    code = hasTable ? PrepareStatements(*connection) : SQLITE_OK;
    if (code != SQLITE_OK) {
        return Failed(code == SQLITE_ERROR || IsUnreadableCode(code), ErrorText(db, code));
    }

    // WAL with a full sync on every commit: a write that has returned survives a killed
    // process and a power cut, and readers never block the writer.
    // Switching a new file to WAL needs it to itself and does not wait on the busy handler;
    // a second copy starting at the same moment retries for the busy time-out.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        for (int waited = 0;; waited += 20) {
            code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            if ((code & 0xff) != SQLITE_BUSY || waited >= busyTimeoutMs) break;
            sqlite3_sleep(20);
        }
        if (code != SQLITE_OK) return FailedWith(db, code);
    }
    if (!hasTable) {
        code = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) code = PrepareStatements(*connection);
        if (code != SQLITE_OK) return FailedWith(db, code);
    }
    OpenAttempt attempt;
    attempt.connection = std::move(connection);
    return attempt;
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

bool NameTaken(const std::string& name) {
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(name, ignored))) return true;
    for (const char* suffix : kCompanionSuffixes) {
        if (fs::exists(fs::symlink_status(name + suffix, ignored))) return true;
    }
    return false;
}

// <path>.corrupt-<UTC time>, with a counter added when that name is already taken.
std::string AsideName(const std::string& path) {
    std::string base = path + ".corrupt-" + UtcTimestamp();
    std::string name = base;
    for (int counter = 2; NameTaken(name); ++counter) name = base + "-" + std::to_string(counter);
    return name;
}

// Renames the file with its journal files; returns the new name, or nothing and `error`.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
    std::string aside = AsideName(path);
    std::error_code code;
    fs::rename(path, aside, code);
    if (code) {
        error = code.message();
        return std::nullopt;
    }
    for (const char* suffix : kCompanionSuffixes) {
        std::string companion = path + suffix;
        if (!fs::exists(fs::symlink_status(companion, code))) continue;
        fs::rename(companion, aside + suffix, code);
        if (code) {
            // A fresh store must not start next to the old file's journal.
            error = "moved it to " + aside + " but not its " + suffix + " file: " + code.message();
            return std::nullopt;
        }
    }
    return aside;
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::unique_ptr<Connection> connection,
                                             std::string filePath, Log& log, int busyTimeoutMs)
    : connection_(std::move(connection)),
      filePath_(std::move(filePath)),
      log_(log),
      busyTimeoutMs_(busyTimeoutMs) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

namespace {

std::unique_ptr<SqlitePreferenceStore::Connection> OpenInMemory() {
    OpenAttempt attempt = OpenConnection(":memory:", 0);
    return attempt.connection ? std::move(attempt.connection) : std::make_unique<Connection>();
}

// The database a store ends up with; `path` is empty when it is the in-memory fallback.
struct StoreDatabase {
    std::unique_ptr<Connection> connection;
    std::string path;
};

// Opens the store's file at `path`, making it when missing. A file that holds no readable
// store is moved aside and a fresh one made; when no file can be used, the values go to an
// in-memory database. Logs `openedLine` when the file simply opened, else what happened
// (`verb` says what could not be done: "open", or "make" for a file not there before).
StoreDatabase OpenStoreFile(const std::string& path, Log& log, int busyTimeoutMs,
                            const std::string& openedLine, const char* verb = "open") {
    auto inMemory = [&log](const std::string& problem) {
        log.Error(kLogPrefix + problem + kMemoryFallback);
        return StoreDatabase{OpenInMemory(), ""};
    };
    const std::string shown = log.Outside(path);
    // A folder, a link, a FIFO or a device in the store's place is left as it is.
    if (std::string what = AtomicFile::NotAFile(path); !what.empty())
        return inMemory(shown + " " + what);
    std::optional<FileIdentity> identity = IdentityOf(path);
    OpenAttempt attempt = OpenConnection(path, busyTimeoutMs);
    if (attempt.connection) {
        log.Info(kLogPrefix + openedLine);
        return {std::move(attempt.connection), path};
    }
    if (!attempt.unreadable) {
        return inMemory("cannot " + std::string(verb) + " " + shown + " (" + attempt.reason + ")");
    }

    std::string problem = shown + " is not a readable store (" + attempt.reason + ")";
    // Another copy of the game may have replaced the file meanwhile; leave its store alone.
    if (IdentityOf(path) != identity) return inMemory(problem + " and was replaced meanwhile");
    std::string moveError;
    std::optional<std::string> aside = MoveAside(path, moveError);
    if (!aside) return inMemory(problem + " and could not be moved aside (" + moveError + ")");
    OpenAttempt fresh = OpenConnection(path, busyTimeoutMs);
    if (!fresh.connection) {
        return inMemory(problem + "; moved it to " + log.Outside(*aside) +
                        ", but a fresh store could not be started (" + fresh.reason + ")");
    }
    log.Error(kLogPrefix + problem + "; moved it to " + log.Outside(*aside) +
              " and started a fresh one");
    return {std::move(fresh.connection), path};
}

// Whether there is anything at `path`: a file, a folder, a link.
bool SomethingAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// True only when the system says no such entry exists, not when it cannot look.
bool NothingAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& folder,
                                                                   Log& log, int busyTimeoutMs) {
    auto store = [&log, busyTimeoutMs](std::unique_ptr<Connection> connection, std::string path) {
        return std::unique_ptr<SqlitePreferenceStore>(
            new SqlitePreferenceStore(std::move(connection), std::move(path), log, busyTimeoutMs));
    };

    std::error_code folderError;
    fs::create_directories(folder, folderError);
    if (!fs::is_directory(folder, folderError)) {
        std::string why = folderError ? folderError.message() : "not a folder";
        log.Error(kLogPrefix +
                  ("cannot open a store in " + log.Outside(folder) + " (" + why + ")") +
                  kMemoryFallback);
        return store(OpenInMemory(), "");
    }
    // A folder reached through links is the player's own layout: the links on the way are
    // resolved here, so that no link at all is taken when the file itself is opened.
    const fs::path real = fs::canonical(folder, folderError);
    std::string path = ((folderError ? fs::path(folder) : real) / kFileName).string();
    if (NothingAt(path)) {
        log.Info(kLogPrefix +
                 ("using " + log.Outside(path) + " (made when a value is first saved)"));
        return store(nullptr, path);
    }
    StoreDatabase database = OpenStoreFile(path, log, busyTimeoutMs, "using " + log.Outside(path));
    return store(std::move(database.connection), std::move(database.path));
}

void SqlitePreferenceStore::UseFile(bool madeElsewhere) {
    std::string openedLine =
        madeElsewhere
            ? "using " + log_.Outside(filePath_) + ", made meanwhile by another copy of the game"
            : "made " + log_.Outside(filePath_) + " for the first saved value";
    StoreDatabase database =
        OpenStoreFile(filePath_, log_, busyTimeoutMs_, openedLine, madeElsewhere ? "open" : "make");
    connection_ = std::move(database.connection);
    filePath_ = std::move(database.path);
}

SqlitePreferenceStore::Connection* SqlitePreferenceStore::ForReading() {
    // A look at the folder is all a read costs until the file is there.
    if (!connection_ && SomethingAt(filePath_)) UseFile(true);
    return connection_.get();
}

SqlitePreferenceStore::Connection& SqlitePreferenceStore::ForWriting() {
    if (!connection_) UseFile(SomethingAt(filePath_));
    return *connection_;
}

namespace {

bool Bind(int code) {
    return code == SQLITE_OK;
}

bool BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return false;
    return Bind(sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT));
}

std::optional<StoredValue> ReadRow(sqlite3_stmt* statement) {
    int kind = sqlite3_column_int(statement, 0);
    if (kind == kIntKind && sqlite3_column_type(statement, 1) == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_column_int64(statement, 1);
        if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int32_t>(value);
    }
    if (kind == kTextKind && sqlite3_column_type(statement, 2) == SQLITE_TEXT) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, 2));
        int size = sqlite3_column_bytes(statement, 2);
        return std::string(text ? text : "", static_cast<size_t>(size));
    }
    return std::nullopt;  // a row this store did not write
}

// Looks `key` up; nothing when it is absent, when there is no database yet, or when it cannot
// be read (then `error` says why).
std::optional<StoredValue> Lookup(Connection* database, const std::string& key,
                                  std::string& error) {
    if (database == nullptr || !database->IsUsable()) return std::nullopt;
    Connection& connection = *database;
    StatementUse use(connection.select);
    if (!BindText(connection.select, 1, key)) {
        error = "key too long";
        return std::nullopt;
    }
    int code = sqlite3_step(connection.select);
    if (code == SQLITE_ROW) return ReadRow(connection.select);
    if (code != SQLITE_DONE) error = ErrorText(connection.db, code);
    return std::nullopt;
}

// Writes `key` in a transaction of its own; empty on success, else what went wrong.
std::string Store(Connection& connection, const std::string& key, const StoredValue& value) {
    if (!connection.IsUsable()) return "no database";
    sqlite3_stmt* upsert = connection.upsert;
    StatementUse use(upsert);
    const auto* integer = std::get_if<int32_t>(&value);
    bool bound =
        BindText(upsert, 1, key) &&
        Bind(sqlite3_bind_int(upsert, 2, integer ? kIntKind : kTextKind)) &&
        (integer ? Bind(sqlite3_bind_int(upsert, 3, *integer)) && Bind(sqlite3_bind_null(upsert, 4))
                 : Bind(sqlite3_bind_null(upsert, 3)) &&
                       BindText(upsert, 4, std::get<std::string>(value)));
    if (!bound) return "value too long";
    int code = sqlite3_step(upsert);
    return code == SQLITE_DONE ? "" : ErrorText(connection.db, code);
}

}  // namespace

bool SqlitePreferenceStore::HasKey(const std::string& key) {
    std::string error;
    bool found = Lookup(ForReading(), key, error).has_value();
    if (!error.empty()) ReportFailedRead(key, error);
    return found;
}

int32_t SqlitePreferenceStore::GetInt(const std::string& key, int32_t defaultValue) {
    std::string error;
    std::optional<StoredValue> value = Lookup(ForReading(), key, error);
    if (!error.empty()) ReportFailedRead(key, error);
    const int32_t* integer = value ? std::get_if<int32_t>(&*value) : nullptr;
    return integer ? *integer : defaultValue;
}

std::string SqlitePreferenceStore::GetString(const std::string& key,
                                             const std::string& defaultValue) {
    std::string error;
    std::optional<StoredValue> value = Lookup(ForReading(), key, error);
    if (!error.empty()) ReportFailedRead(key, error);
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? *text : defaultValue;
}

void SqlitePreferenceStore::SetInt(const std::string& key, int32_t value) {
    std::string error = Store(ForWriting(), key, value);
    if (!error.empty()) ReportFailedWrite(key, error);
}

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::string error = Store(ForWriting(), key, value);
    if (!error.empty()) ReportFailedWrite(key, error);
}

void SqlitePreferenceStore::ReportFailedRead(const std::string& key, const std::string& reason) {
    log_.Error(kLogPrefix + ("could not read \"" + key + "\" (" + reason + ")"));
}

void SqlitePreferenceStore::ReportFailedWrite(const std::string& key, const std::string& reason) {
    log_.Error(kLogPrefix + ("could not save \"" + key + "\" (" + reason + ")"));
}

}  // namespace mj
