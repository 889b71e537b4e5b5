// What the file-backed store adds to the shared behaviour: values outlive the store, damaged
// files are kept aside while play goes on with defaults, and copies of the game share a file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PreferenceTestSupport.h"
#include "platform/desktop/SqlitePreferenceStore.h"

namespace mj {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
using ::testing::HasSubstr;

std::unique_ptr<SqlitePreferenceStore> OpenIn(const ScratchFolder& folder, CapturedLog& log) {
    return SqlitePreferenceStore::Open(folder.Path(), log.log());
}

// The files a damaged store was moved to, without their journal files.
std::vector<std::string> AsideFiles(const ScratchFolder& folder) {
    std::vector<std::string> found;
    const std::string prefix = std::string(SqlitePreferenceStore::kFileName) + ".corrupt-";
    // Lists full paths, so callers can read the files and look for them in the log. The result is
    // sorted because a directory is listed in no fixed order.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        std::string name = entry.path().filename().string();
        // SQLite keeps its write-ahead log and shared memory beside a database under these
        // endings. The length test comes first, since size() - 4 would wrap around for a shorter
        // name.
        bool journal = name.size() > 4 && (name.substr(name.size() - 4) == "-wal" ||
                                           name.substr(name.size() - 4) == "-shm");
        if (name.rfind(prefix, 0) == 0 && !journal) found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The bytes of a real store holding enough values to span many pages.
std::string RealStoreBytes() {
    ScratchFolder folder;
    CapturedLog log;
    auto store = OpenIn(folder, log);
    // 200 values of 300 bytes are 60000 bytes, at least 15 pages of 4096, which leaves room for
    // the cases that cut or overwrite the middle.
    for (int i = 0; i < 200; ++i)
        store->SetString("key" + std::to_string(i), std::string(300, 'v'));
    // Closed before reading, so that what SQLite still holds in its journal is brought into the
    // main file.
    store.reset();
    return ReadBytes(folder.StoreFile());
}

TEST(SqlitePreferenceStore, ValuesOutliveTheStore) {
    ScratchFolder folder;
    {
        // The block ends the first store, so the second one can only know the values from the
        // file.
        CapturedLog log;
        auto store = OpenIn(folder, log);
        store->SetInt("isConsentYes", 0);
        store->SetInt("isRated", 1);
        store->SetString("MoreGamesLinks", "a,b");
        store->SetString("Version", "2.0");
        store->SetString("Version", "2.1");
    }
    CapturedLog log;
    auto store = OpenIn(folder, log);
    EXPECT_EQ(store->FilePath(), folder.StoreFile());
    EXPECT_TRUE(store->HasKey("isConsentYes"));
    // 9 would show up if the stored 0 were taken for an absent key.
    EXPECT_EQ(store->GetInt("isConsentYes", 9), 0);
    EXPECT_EQ(store->GetInt("isRated"), 1);
    EXPECT_EQ(store->GetString("MoreGamesLinks"), "a,b");
    EXPECT_EQ(store->GetString("Version"), "2.1");
    EXPECT_FALSE(store->HasKey("MoreGameImageLink"));
    EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
}

TEST(SqlitePreferenceStore, CreatesMissingFolders) {
    ScratchFolder scratch;
    // Two levels are missing, so making just the last folder would not be enough.
    std::string folder = scratch.File("one/two");
    CapturedLog log;
    auto store = SqlitePreferenceStore::Open(folder, log.log());
    store->SetInt("isRated", 1);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(fs::exists(folder + "/" + SqlitePreferenceStore::kFileName));
    EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
}

// Takes in every entry, journal files too, so an empty result means that nothing at all was made.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Making the file costs waits on the disk, and a first launch saves nothing before its first
// frame: opening and reading make nothing, the first write makes the file.
TEST(SqlitePreferenceStore, TheFileIsMadeByTheFirstWrite) {
    ScratchFolder folder;
    {
        CapturedLog log;
        auto store = OpenIn(folder, log);
        // The store counts as persistent before there is a file; only a failed attempt to use one
        // changes that.
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->FilePath(), folder.StoreFile());
        EXPECT_FALSE(store->HasKey("isRated"));
        EXPECT_EQ(store->GetInt("isRated", 4), 4);
        EXPECT_EQ(store->GetString("Version", "1.0"), "1.0");
    }
    // Checked after the store is gone, because closing it must not make the file either.
    EXPECT_THAT(FolderEntries(folder.Path()), ::testing::IsEmpty());

    CapturedLog log;
    auto store = OpenIn(folder, log);
    store->GetInt("isRated");
    EXPECT_THAT(FolderEntries(folder.Path()), ::testing::IsEmpty());
    store->SetInt("isRated", 1);
    EXPECT_TRUE(fs::exists(folder.StoreFile()));
    EXPECT_EQ(store->GetInt("isRated"), 1);
    // Closed explicitly first: the assignment below would otherwise open the new store while the
    // old one is still open.
    store.reset();
    store = OpenIn(folder, log);
    EXPECT_EQ(store->GetInt("isRated"), 1);
    EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
}

// A copy of the game that has not saved anything yet sees what a copy started beside it saves.
TEST(SqlitePreferenceStore, AStoreWithoutItsFileSeesTheFileAnotherStoreMade) {
    ScratchFolder folder;
    CapturedLog waitingLog, writerLog;
    auto waiting = OpenIn(folder, waitingLog);
    // This read finds no file. The store must not remember that, or the value written next would
    // stay unseen.
    EXPECT_EQ(waiting->GetInt("isConsentYes", -1), -1);
    auto writer = OpenIn(folder, writerLog);
    writer->SetInt("isConsentYes", 1);

    EXPECT_EQ(waiting->GetInt("isConsentYes", -1), 1);
    // The waiting store's first write has to go into the file that now exists, which the writer's
    // read then confirms.
    waiting->SetString("Version", "2.0");
    EXPECT_EQ(writer->GetString("Version"), "2.0");
    EXPECT_TRUE(waiting->IsPersistent());
    EXPECT_EQ(waitingLog.ErrorCount() + writerLog.ErrorCount(), 0)
        << waitingLog.Errors() << writerLog.Errors();
}

// One way to make the store's path unusable between opening and the first write. The lambdas
// capture nothing, so a plain function pointer can hold them.
struct LostFolder {
    const char* name;
    // Spoils `folder` after the store was opened in it.
    void (*spoil)(const std::string& folder);
};

// Covers a folder that is gone, a folder replaced by a file, and a store path taken by a folder
// with content. In the first case the write is expected to fail and leave no folder behind, so
// missing folders are made on opening and not again on a write.
const LostFolder kLostFolders[] = {
    {"Removed", [](const std::string& folder) { fs::remove_all(folder); }},
    {"ReplacedByAFile",
     [](const std::string& folder) {
         fs::remove_all(folder);
         WriteBytes(folder, "keep me");
     }},
    {"StoreFileMadeAFolder",
     [](const std::string& folder) {
         fs::create_directories(folder + "/" + SqlitePreferenceStore::kFileName + "/keep me");
     }},
};

// The test framework finds this by argument lookup and prints the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const LostFolder& lost, std::ostream* out) {
    *out << lost.name;
}

class FileCannotBeMade : public ::testing::TestWithParam<LostFolder> {};

TEST_P(FileCannotBeMade, TheFirstWriteKeepsItsValueInMemory) {
    ScratchFolder scratch;
    std::string folder = scratch.File("data");
    CapturedLog log;
    auto store = SqlitePreferenceStore::Open(folder, log.log());
    GetParam().spoil(folder);
    // Taken after the spoiling, so the comparison at the end covers only what the store does. The
    // empty braces make the end iterator.
    std::vector<fs::path> before(fs::recursive_directory_iterator(scratch.Path()), {});

    store->SetInt("isRated", 1);
    // Opening succeeded without a word; the one error comes from the write.
    EXPECT_EQ(log.ErrorCount(), 1) << log.Errors();
    EXPECT_THAT(log.Errors(), HasSubstr(SqlitePreferenceStore::kFileName));
    EXPECT_THAT(log.Errors(), HasSubstr("in memory"));
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("isRated"), 1);
    // A later write goes straight to memory: its value is kept and the error count below stays at
    // 1.
    store->SetString("Version", "1.1");
    EXPECT_EQ(store->GetString("Version"), "1.1");
    EXPECT_EQ(log.ErrorCount(), 1) << log.Errors();
    std::vector<fs::path> after(fs::recursive_directory_iterator(scratch.Path()), {});
    EXPECT_EQ(before, after);
}

// The name becomes part of the test's name, so the names in the table use only letters and have to
// differ.
INSTANTIATE_TEST_SUITE_P(SqlitePreferenceStore, FileCannotBeMade, ::testing::ValuesIn(kLostFolders),
                         [](const auto& test) { return std::string(test.param.name); });

// The content is a function so that it is built when its test runs. Several cases open real
// stores, which should not happen while the static tables are being set up.
struct DamagedFile {
    const char* name;
    std::function<std::string()> bytes;
};

// The running number makes the pieces differ, and the final cut gives exactly the size asked for.
std::string Garbage(size_t size) {
    std::string bytes;
    for (size_t i = 0; bytes.size() < size; ++i) bytes += "not a database " + std::to_string(i);
    return bytes.substr(0, size);
}

// Each case must end the same way, whether the damage shows in the header, the length, a single
// page or the table's columns. The header case keeps SQLite's 100 header bytes and adds 8092
// others, 8192 together or two pages of 4096, so its length alone looks right.
const DamagedFile kDamagedFiles[] = {
    {"Garbage", [] { return Garbage(5000); }},
    {"TruncatedToHalf",
     [] {
         std::string bytes = RealStoreBytes();
         return bytes.substr(0, bytes.size() / 2);
     }},
    {"TruncatedMidPage",
     [] {
         std::string bytes = RealStoreBytes();
         // With pages of 4096 bytes, a third of the file ends 0, 1365 or 2730 bytes into a page,
         // so 1000 more puts the cut inside a page.
         return bytes.substr(0, bytes.size() / 3 + 1000);
     }},
    // Only a full look at the pages finds this one: the schema still reads fine.
    {"PageInTheMiddleOverwritten",
     [] {
         std::string bytes = RealStoreBytes();
         const size_t page = 4096;
         // Replaces bytes 20480 to 24575, the sixth page, and leaves the length of the file as it
         // was.
         return bytes.replace(5 * page, page, Garbage(page));
     }},
    {"HeaderThenGarbage", [] { return RealStoreBytes().substr(0, 100) + Garbage(8092); }},
    {"ForeignDatabase",
     [] {
         // A sound SQLite file with a table of the right name but other columns. It counts as
         // damaged because the store cannot keep its values in it.
         ScratchFolder folder;
         sqlite3* db = nullptr;
         sqlite3_open(folder.File("other.db").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, setting BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return ReadBytes(folder.File("other.db"));
     }},
};

void PrintTo(const DamagedFile& file, std::ostream* out) {
    *out << file.name;
}

class DamagedStoreFile : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedStoreFile, IsMovedAsideUnchangedAndAFreshStoreStarts) {
    ScratchFolder folder;
    const std::string original = GetParam().bytes();
    WriteBytes(folder.StoreFile(), original);

    CapturedLog log;
    auto store = OpenIn(folder, log);
    // The damage has to be found by opening alone, before a value is read, and be reported once.
    ASSERT_EQ(log.ErrorCount(), 1) << log.Errors();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("key0"));
    EXPECT_EQ(store->GetInt("isRated", 4), 4);
    std::vector<std::string> aside = AsideFiles(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(log.Errors(), HasSubstr(aside[0]));
    // Compared inside EXPECT_TRUE, so a failure does not print the raw bytes of two whole files.
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the moved file must keep its bytes";

    store->SetInt("isRated", 1);
    // Closed before reopening, so the value read next comes from the fresh file on disk.
    store.reset();
    CapturedLog reopenLog;
    store = OpenIn(folder, reopenLog);
    EXPECT_EQ(store->GetInt("isRated"), 1);
    EXPECT_EQ(reopenLog.ErrorCount(), 0) << reopenLog.Errors();
    EXPECT_EQ(test::IntegrityCheck(folder.StoreFile()), "ok");
}

INSTANTIATE_TEST_SUITE_P(SqlitePreferenceStore, DamagedStoreFile,
                         ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SqlitePreferenceStore, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    ScratchFolder folder;
    const std::string first = Garbage(3000);
    const std::string second = Garbage(4000);
    for (const std::string& bytes : {first, second}) {
        WriteBytes(folder.StoreFile(), bytes);
        CapturedLog log;
        // The returned store is dropped at the end of this statement. It has moved the damaged
        // file away and written nothing, so the next round puts its bytes at a free path.
        OpenIn(folder, log);
        EXPECT_EQ(log.ErrorCount(), 1) << log.Errors();
    }
    std::vector<std::string> aside = AsideFiles(folder);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> kept = {ReadBytes(aside[0]), ReadBytes(aside[1])};
    // Compared without regard to order, since the sorted names need not follow the order in which
    // the files were moved. The two contents share their beginning and differ in length.
    EXPECT_THAT(kept, ::testing::UnorderedElementsAre(first, second));
}

// One way for the folder to be unusable before the store is opened. The folder to open is returned
// because it is not the same in each case.
struct UnusableFolder {
    const char* name;
    // Prepares the scratch folder and returns the folder to open the store in.
    std::function<std::string(const ScratchFolder&)> prepare;
};

const UnusableFolder kUnusableFolders[] = {
    // Creating a folder below a regular file fails even for root.
    {"BelowARegularFile",
     [](const ScratchFolder& scratch) {
         WriteBytes(scratch.File("file"), "keep me");
         return scratch.File("file/inside");
     }},
    {"IsARegularFile",
     [](const ScratchFolder& scratch) {
         WriteBytes(scratch.File("file"), "keep me");
         return scratch.File("file");
     }},
    {"StoreFileIsAFolder",
     [](const ScratchFolder& scratch) {
         // A folder with something in it stands where the file belongs, so it cannot be mistaken
         // for an empty leftover.
         fs::create_directories(scratch.StoreFile() + "/keep me");
         return scratch.Path();
     }},
};

void PrintTo(const UnusableFolder& folder, std::ostream* out) {
    *out << folder.name;
}

class UnusableStoreFolder : public ::testing::TestWithParam<UnusableFolder> {};

TEST_P(UnusableStoreFolder, FallsBackToMemoryAndTouchesNothing) {
    ScratchFolder scratch;
    std::string folder = GetParam().prepare(scratch);
    std::vector<fs::path> before(fs::recursive_directory_iterator(scratch.Path()), {});

    CapturedLog log;
    auto store = SqlitePreferenceStore::Open(folder, log.log());
    // The problem is already there on opening, so the error is logged then and the writes below
    // add none.
    EXPECT_EQ(log.ErrorCount(), 1) << log.Errors();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->GetString("Version", "1.0"), "1.0");
    store->SetString("Version", "1.1");
    store->SetInt("isRated", 1);
    EXPECT_EQ(store->GetString("Version"), "1.1");
    EXPECT_EQ(store->GetInt("isRated"), 1);
    EXPECT_EQ(log.ErrorCount(), 1) << log.Errors();

    std::vector<fs::path> after(fs::recursive_directory_iterator(scratch.Path()), {});
    EXPECT_EQ(before, after);
    // Only two of the cases make this file. For a missing path the test is false, so the third
    // skips the check.
    if (fs::is_regular_file(scratch.File("file"))) {
        EXPECT_EQ(ReadBytes(scratch.File("file")), "keep me");
    }
}

INSTANTIATE_TEST_SUITE_P(SqlitePreferenceStore, UnusableStoreFolder,
                         ::testing::ValuesIn(kUnusableFolders),
                         [](const auto& test) { return std::string(test.param.name); });

struct StorePathKind {
    const char* name;
    // Puts something where the store's file goes; what must then be logged ("" for nothing).
    std::function<void(const ScratchFolder&)> prepare;
    // Follows the file's path in the log message. An empty text also tells the test that the store
    // is expected to accept the path.
    std::string refusal;
};

const StorePathKind kStorePathKinds[] = {
    {"Missing", [](const ScratchFolder&) {}, ""},
    {"RegularFile",
     [](const ScratchFolder& scratch) {
         CapturedLog log;
         // The store lives only for this statement, so the file is written and closed before the
         // test opens it again.
         OpenIn(scratch, log)->SetInt("isRated", 7);
     },
     ""},
    {"Fifo",
     [](const ScratchFolder& scratch) { ASSERT_EQ(mkfifo(scratch.StoreFile().c_str(), 0644), 0); },
     " is a FIFO, not a file"},
    {"LinkToAStore",
     [](const ScratchFolder& scratch) {
         // The link leads to a sound store holding 7, so a refusal can only come from the link
         // itself and not from what it leads to.
         fs::create_directories(scratch.File("elsewhere"));
         CapturedLog log;
         SqlitePreferenceStore::Open(scratch.File("elsewhere"), log.log())->SetInt("isRated", 7);
         // The target is relative, so it is looked up from the folder that holds the link.
         fs::create_symlink(std::string("elsewhere/") + SqlitePreferenceStore::kFileName,
                            scratch.StoreFile());
     },
     " is a symbolic link, not a file"},
    {"DanglingLink",
     [](const ScratchFolder& scratch) { fs::create_symlink("nowhere", scratch.StoreFile()); },
     " is a symbolic link, not a file"},
};

void PrintTo(const StorePathKind& kind, std::ostream* out) {
    *out << kind.name;
}

class StorePath : public ::testing::TestWithParam<StorePathKind> {};

// Only a regular file is opened as the store; anything else in its place is left as it is
// and play goes on with the defaults in memory.
TEST_P(StorePath, OnlyARegularFileIsUsed) {
    ScratchFolder scratch;
    GetParam().prepare(scratch);
    std::vector<fs::path> before(fs::recursive_directory_iterator(scratch.Path()), {});

    CapturedLog log;
    auto store = OpenIn(scratch, log);
    store->SetString("Version", "1.1");
    EXPECT_EQ(store->GetString("Version"), "1.1");
    const bool refused = !GetParam().refusal.empty();
    EXPECT_EQ(store->IsPersistent(), !refused);
    // Only the regular file may give its 7. For the link -1 is expected although its target holds
    // 7, which shows that the link was not followed.
    EXPECT_EQ(store->GetInt("isRated", -1), std::string(GetParam().name) == "RegularFile" ? 7 : -1);
    if (refused) {
        EXPECT_EQ(log.ErrorCount(), 1) << log.Errors();
        // Path, reason and consequence are checked as one piece, so rewording the message in the
        // store means changing this text too.
        EXPECT_THAT(log.Errors(), HasSubstr(scratch.StoreFile() + GetParam().refusal +
                                            "; keeping preferences in memory for this run"));
        std::vector<fs::path> after(fs::recursive_directory_iterator(scratch.Path()), {});
        EXPECT_EQ(before, after);
    } else {
        EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
        // symlink_status looks at the path itself, where plain status would follow a link and
        // report its target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch.StoreFile())));
    }
    // Exists only in the case of the link to a store. It checks that "Version", written above, did
    // not reach the target through the link.
    if (fs::exists(scratch.File("elsewhere"))) {
        CapturedLog elsewhereLog;
        auto elsewhere = SqlitePreferenceStore::Open(scratch.File("elsewhere"), elsewhereLog.log());
        EXPECT_EQ(elsewhere->GetString("Version", "untouched"), "untouched");
        EXPECT_EQ(elsewhere->GetInt("isRated"), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(SqlitePreferenceStore, StorePath, ::testing::ValuesIn(kStorePathKinds),
                         [](const auto& test) { return std::string(test.param.name); });

// A data folder reached through a link (the player's own layout) still keeps its values.
TEST(SqlitePreferenceStore, AFolderReachedThroughALinkIsUsed) {
    ScratchFolder scratch;
    fs::create_directories(scratch.File("real"));
    fs::create_directory_symlink("real", scratch.File("data"));
    // The first run writes and the second only reads, so the value has to come through the link
    // from disk.
    for (int run = 0; run < 2; ++run) {
        CapturedLog log;
        auto store = SqlitePreferenceStore::Open(scratch.File("data"), log.log());
        if (run == 0) store->SetInt("isRated", 1);
        EXPECT_EQ(store->GetInt("isRated"), 1);
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
    }
    // Looks in the real folder, to show that the file was made there and the link was followed.
    EXPECT_TRUE(fs::is_regular_file(scratch.File("real/") + SqlitePreferenceStore::kFileName));
}

// A save that cannot be made while another program holds the file locked is said in the log
// by its key, and the store goes on.
TEST(SqlitePreferenceStore, ASaveLostToALockIsLogged) {
    ScratchFolder folder;
    CapturedLog log;
    // The last argument shortens the wait for a lock, so the two refused saves do not hold up the
    // test.
    auto store = SqlitePreferenceStore::Open(folder.Path(), log.log(), 50);
    // Makes the file before the other connection opens it, so the lock is taken on the store's own
    // database.
    store->SetInt("isRated", 1);
    ASSERT_EQ(log.ErrorCount(), 0) << log.Errors();

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.StoreFile().c_str(), &holder), SQLITE_OK);
    // Takes the write lock at once; a plain BEGIN would wait for the first write and lock nothing
    // yet.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("isRated", 2);
    store->SetString("Version", "2.0");
    // Each lost save is reported on its own, unlike the fall back to memory, which is logged once
    // for the whole run.
    EXPECT_EQ(log.ErrorCount(), 2) << log.Errors();
    EXPECT_THAT(log.Errors(), HasSubstr("could not save \"isRated\" (database is locked"));
    EXPECT_THAT(log.Errors(), HasSubstr("could not save \"Version\" (database is locked"));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    EXPECT_EQ(store->GetInt("isRated"), 1);  // what was on disk before the lock
    // The same store saves again without being reopened, so a lock costs the saves made during it
    // and not the rest of the run.
    store->SetInt("isRated", 3);
    EXPECT_EQ(store->GetInt("isRated"), 3);
    EXPECT_EQ(log.ErrorCount(), 2) << log.Errors();
}

// A store held locked by another program for longer than the wait is not mistaken for a
// damaged one: it stays where it is and is used again once the lock is gone.
TEST(SqlitePreferenceStore, LockedStoreIsLeftInPlace) {
    ScratchFolder folder;
    {
        CapturedLog log;
        OpenIn(folder, log)->SetInt("isConsentYes", 1);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.StoreFile().c_str(), &holder), SQLITE_OK);
    // The store must be kept from reading as well as writing. With a write-ahead log BEGIN
    // EXCLUSIVE alone still lets readers in, so the locking mode is set too.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    CapturedLog lockedLog;
    auto locked = SqlitePreferenceStore::Open(folder.Path(), lockedLog.log(), 50);
    // This run goes on in memory, with one error logged, even if the lock ends later.
    EXPECT_FALSE(locked->IsPersistent());
    EXPECT_EQ(lockedLog.ErrorCount(), 1) << lockedLog.Errors();
    EXPECT_TRUE(AsideFiles(folder).empty());

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode the lock outlives the COMMIT, so the connection has to be closed
    // before the file is free again.
    sqlite3_close(holder);
    CapturedLog log;
    auto store = OpenIn(folder, log);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("isConsentYes"), 1);
    EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
}

constexpr int kWritesPerWriter = 100;

// Writer `id` of two opens its own store and writes every other key, plus one key both share.
// Returns the number of error lines its store logged.
int WriteInterleaved(const std::string& folder, int id) {
    CapturedLog log;
    auto store = SqlitePreferenceStore::Open(folder, log.log());
    for (int i = 0; i < kWritesPerWriter; ++i) {
        // Writer 0 takes 0, 2, ... 198 and writer 1 takes 1, 3, ... 199. No numbered key is
        // written twice, so a missing one is a lost write.
        int key = 2 * i + id;
        store->SetInt("k" + std::to_string(key), key);
        store->SetString("shared", "writer " + std::to_string(id));
    }
    // A store that fell back to memory counts as at least one error, since its values would not
    // reach the shared file.
    return store->IsPersistent() ? log.ErrorCount() : 1 + log.ErrorCount();
}

void WriteFromTwoThreads(const std::string& folder) {
    // Both threads add to this, so it has to be atomic.
    std::atomic<int> errors{0};
    std::vector<std::thread> writers;
    for (int id = 0; id < 2; ++id) {
        // The id is copied because the loop variable changes while the thread runs. The references
        // stay valid because both threads are joined before the function returns.
        writers.emplace_back([&errors, &folder, id] { errors += WriteInterleaved(folder, id); });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(errors.load(), 0);
}

void WriteFromTwoProcesses(const std::string& folder) {
    std::vector<pid_t> children;
    for (int id = 0; id < 2; ++id) {
        // No store is open in this function at the fork. Each child opens its own afterwards, as
        // an SQLite connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_NE(child, -1);
        // _exit ends the child without running the destructors and exit handlers it inherited from
        // the test program. The count is reduced to 0 or 1 because an exit status keeps only eight
        // bits, and 256 errors would read as success.
        if (child == 0) _exit(WriteInterleaved(folder, id) == 0 ? 0 : 1);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children have to be finished before the caller opens the file to count the values.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
}

struct WriterSetup {
    const char* name;
    void (*run)(const std::string& folder);
};

void PrintTo(const WriterSetup& setup, std::ostream* out) {
    *out << setup.name;
}

class TwoWriters : public ::testing::TestWithParam<WriterSetup> {};

// Runs the same check after threads and after processes, because file locks and shared memory work
// differently within one process and between two.
TEST_P(TwoWriters, KeepEveryValueAndASoundFile) {
    ScratchFolder folder;
    GetParam().run(folder.Path());

    CapturedLog log;
    auto store = OpenIn(folder, log);
    for (int key = 0; key < 2 * kWritesPerWriter; ++key) {
        EXPECT_EQ(store->GetInt("k" + std::to_string(key), -1), key);
    }
    // Which writer comes last is left to chance, so either text is right; a mixed or missing one
    // is not.
    EXPECT_THAT(store->GetString("shared"), ::testing::AnyOf("writer 0", "writer 1"));
    EXPECT_EQ(log.ErrorCount(), 0) << log.Errors();
    // Closed first, so the integrity check looks at the finished file with no store still using
    // it.
    store.reset();
    EXPECT_EQ(test::IntegrityCheck(folder.StoreFile()), "ok");
}

INSTANTIATE_TEST_SUITE_P(SqlitePreferenceStore, TwoWriters,
                         ::testing::Values(WriterSetup{"Threads", &WriteFromTwoThreads},
                                           WriterSetup{"Processes", &WriteFromTwoProcesses}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mj
