// The behaviour every preference store shares, run against each backend.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PreferenceTestSupport.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/PreferenceStore.h"
#include "platform/desktop/SqlitePreferenceStore.h"

namespace mj {
namespace {

// Has no log, so it reports zero errors to satisfy the check the fixture makes for both backends.
struct MemoryBackend {
    std::unique_ptr<PreferenceStore> Make() { return std::make_unique<MemoryPreferenceStore>(); }
    int ErrorCount() const { return 0; }
};

// Gives each test a folder and a log of its own, so nothing stored by one test is seen by the
// next.
struct SqliteBackend {
    std::unique_ptr<PreferenceStore> Make() {
        auto store = SqlitePreferenceStore::Open(folder.Path(), log.log());
        // A store that could not use its file falls back to memory. Without this check the shared
        // tests could pass without touching the file at all.
        EXPECT_TRUE(store->IsPersistent());
        return store;
    }
    int ErrorCount() const { return log.ErrorCount(); }

    test::ScratchFolder folder;
    test::CapturedLog log;
};

// Tests reach the store through this->, because the base class depends on the template parameter
// and its members are not found by plain name.
template <typename Backend>
class PreferenceStoreContract : public ::testing::Test {
  protected:
    void SetUp() override { store = backend.Make(); }
    // Runs while the store is still open and adds to every test the rule that ordinary use logs no
    // error.
    void TearDown() override { EXPECT_EQ(backend.ErrorCount(), 0); }

    // Declared before the store so that it is destroyed after it; the folder and log have to
    // outlast the store made from them.
    Backend backend;
    std::unique_ptr<PreferenceStore> store;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PreferenceStoreContract, Backends);

TYPED_TEST(PreferenceStoreContract, AbsentKeysGiveTheDefaultEachReadNames) {
    PreferenceStore& prefs = *this->store;
    EXPECT_FALSE(prefs.HasKey("isConsentYes"));
    // With no default named, a number reads as 0 and a text as empty.
    EXPECT_EQ(prefs.GetInt("isConsentYes"), 0);
    EXPECT_EQ(prefs.GetInt("isRated", 7), 7);
    EXPECT_EQ(prefs.GetString("MoreGamesLinks"), "");
    EXPECT_EQ(prefs.GetString("Version", "1.4.2"), "1.4.2");
    EXPECT_FALSE(prefs.HasKey("isConsentYes")) << "reads must not create keys";
}

TYPED_TEST(PreferenceStoreContract, ValuesComeBackExactly) {
    PreferenceStore& prefs = *this->store;
    const std::vector<int32_t> integers = {0, 1, -1, INT32_MAX, INT32_MIN};
    // Covers text that storage easily changes: empty, beyond ASCII, with a zero byte, with SQL
    // quoting, and very long. The zero byte needs the explicit length 12 (6 + 1 + 5), since a
    // plain literal would end after "before".
    const std::vector<std::string> texts = {
        "",
        "https://a.example/x?id=1,https://b.example/y?id=2",
        "\xE9\xBA\xBB\xE9\x9B\x80 mahjong",
        std::string("before\0after", 12),
        "'); DROP TABLE prefs; --",
        std::string(100000, 'z'),
    };
    for (size_t i = 0; i < integers.size(); ++i)
        prefs.SetInt("int" + std::to_string(i), integers[i]);
    for (size_t i = 0; i < texts.size(); ++i) prefs.SetString("text" + std::to_string(i), texts[i]);

    // Reads only after all writes are done, so a write that disturbs another key shows up. The
    // defaults 42 and "default" are not among the values, so a missing key cannot pass.
    for (size_t i = 0; i < integers.size(); ++i) {
        EXPECT_TRUE(prefs.HasKey("int" + std::to_string(i)));
        EXPECT_EQ(prefs.GetInt("int" + std::to_string(i), 42), integers[i]) << i;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(prefs.HasKey("text" + std::to_string(i)));
        EXPECT_EQ(prefs.GetString("text" + std::to_string(i), "default"), texts[i]) << i;
    }
}

TYPED_TEST(PreferenceStoreContract, ZeroAndEmptyAreStoredValuesNotAbsence) {
    PreferenceStore& prefs = *this->store;
    prefs.SetInt("isConsentYes", 0);
    prefs.SetString("MoreGameImageLink", "");
    EXPECT_TRUE(prefs.HasKey("isConsentYes"));
    // The default differs from the stored 0, which tells a stored zero from an absent key.
    EXPECT_EQ(prefs.GetInt("isConsentYes", 5), 0);
    EXPECT_TRUE(prefs.HasKey("MoreGameImageLink"));
    EXPECT_EQ(prefs.GetString("MoreGameImageLink", "default"), "");
}

TYPED_TEST(PreferenceStoreContract, LaterWritesReplaceEarlierOnes) {
    PreferenceStore& prefs = *this->store;
    prefs.SetInt("isConsentYes", 1);
    prefs.SetInt("isConsentYes", 0);
    prefs.SetString("Version", "1.0");
    prefs.SetString("Version", "1.1");
    EXPECT_EQ(prefs.GetInt("isConsentYes", 9), 0);
    EXPECT_EQ(prefs.GetString("Version"), "1.1");
}

TYPED_TEST(PreferenceStoreContract, ReadingTheOtherKindGivesTheDefault) {
    PreferenceStore& prefs = *this->store;
    prefs.SetInt("number", 5);
    prefs.SetString("text", "5");
    EXPECT_EQ(prefs.GetString("number", "none"), "none");
    EXPECT_EQ(prefs.GetInt("text", -3), -3);
    EXPECT_TRUE(prefs.HasKey("number"));
    EXPECT_TRUE(prefs.HasKey("text"));

    // A write of the other kind changes the key's kind.
    prefs.SetString("number", "five");
    // The number 5 is gone once the key holds text; a key has one kind at a time, and the last
    // write decides it.
    EXPECT_EQ(prefs.GetInt("number", -1), -1);
    EXPECT_EQ(prefs.GetString("number"), "five");
    prefs.SetInt("text", 6);
    EXPECT_EQ(prefs.GetString("text", "none"), "none");
    EXPECT_EQ(prefs.GetInt("text"), 6);
}

TYPED_TEST(PreferenceStoreContract, KeysMatchExactly) {
    PreferenceStore& prefs = *this->store;
    prefs.SetInt("isRated", 1);
    // Letter case and trailing spaces count as part of the key.
    EXPECT_FALSE(prefs.HasKey("israted"));
    EXPECT_FALSE(prefs.HasKey("isRated "));
    EXPECT_FALSE(prefs.HasKey(""));
    // The empty string is a key like the others, absent until it is written.
    prefs.SetInt("", 3);
    EXPECT_EQ(prefs.GetInt(""), 3);
    EXPECT_EQ(prefs.GetInt("isRated"), 1);
}

}  // namespace
}  // namespace mj
