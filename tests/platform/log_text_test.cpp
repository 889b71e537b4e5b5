// Outside text in the log: cut, escaped, and never a secret.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/LogText.h"
#include "platform/UrlEncode.h"

namespace mj {
namespace {

// Checks how text from outside is made fit for the log. CleanLogText is first tried directly, with
// the secret and the limit passed in; then a Log is given the secrets beforehand and its captured
// lines are searched for them. The last test covers IsValidUtf8 alone.
TEST(LogTextTest, OutsideTextIsEscapedCutAndStripped) {
    struct Case {
        const char* name;
        std::string text;
        // Counted in bytes of the text. With limit 3, "ab" plus a two-byte character is cut back
        // to "ab". With limit 7, "12345hunter2" would end in "hu" if it were cut before the secret
        // was replaced.
        size_t limit;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "Data Successfully Retrieved!", 2048, "Data Successfully Retrieved!"},
        {"a forged line", "[]\n[info] ok\r\n", 2048, "[]\\n[info] ok\\r\\n"},
        {"terminal codes", "\x1b[2J\x07tab\there", 2048, "\\x1b[2J\\x07tab\\there"},
        {"backslash stays readable", "a\\nb", 2048, "a\\\\nb"},
        {"unicode kept, separators escaped", "caf\xc3\xa9 \xe2\x80\xa8 \xc2\x85", 2048,
         "caf\xc3\xa9 \\u2028 \\u0085"},
        // U+202E, U+202D, U+202A-C, U+2066-9, U+200E/F and U+061C around "moc.elgoog".
        {"bidirectional controls",
         "\xe2\x80\xaemoc.elgoog\xe2\x80\xad \xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac "
         "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9 \xe2\x80\x8e\xe2\x80\x8f\xd8\x9c "
         "\xe2\x80\x8d\xe2\x81\xa0",
         2048,
         "\\u202emoc.elgoog\\u202d \\u202a\\u202b\\u202c \\u2066\\u2067\\u2068\\u2069 "
         "\\u200e\\u200f\\u061c \xe2\x80\x8d\xe2\x81\xa0"},
        {"bytes that are not UTF-8", std::string("\xff\xc3(\xed\xa0\x80\0", 7), 2048,
         "\\xff\\xc3(\\xed\\xa0\\x80\\x00"},
        {"cut with the full size", std::string(30, 'x'), 10, "xxxxxxxxxx... (30 bytes)"},
        {"never inside a character", "ab\xc3\xa9", 3, "ab... (4 bytes)"},
        {"a secret anywhere", "pass=hunter2&x=hunter2", 2048, "pass=***&x=***"},
        {"a secret across the cut goes whole", "12345hunter2", 7, "12345***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanLogText(c.text, {"hunter2"}, c.limit), c.shown);
    }
}

TEST(LogTextTest, EveryLineOfTheLogHidesTheSecretsInEachForm) {
    Log log;
    LogCapture captured(log);
    // The space and the signs change when encoded, and a space may become %20 or +, so the
    // password has several spellings to hide.
    const std::string password = "pa ss&w=rd?+%";
    for (const std::string& form : AddressForms(password)) log.AddSecret(form);
    log.AddSecret("");
    log.Info("GET /exec?pass=" + PercentEncode(password) + "&action=GetData");
    log.Error("echo: pass=" + password);
    // Spelled out by hand, to cover lower-case hex digits and the plus sign for a space.
    log.Info("lower: pa%20ss%26w%3drd%3f%2b%25, form: pa+ss%26w%3Drd%3F%2B%25");
    log.Info(log.Outside(std::string(3000, 'x') + password));
    // Without this count the loop below would pass on an empty log.
    ASSERT_EQ(captured.Lines().size(), 4u);
    for (const auto& line : captured.Lines()) {
        EXPECT_EQ(line.text.find("pa ss"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("pa%20ss"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("pa+ss"), std::string::npos) << line.text;
        // Matches the tail of the encoded password in either case of hex digit, so a replacement
        // that hides only its beginning fails.
        EXPECT_EQ(line.text.find("rd%3"), std::string::npos) << line.text;
    }
    // Only the value goes; the parameter names around it stay readable.
    EXPECT_EQ(captured.Lines()[0].text, "GET /exec?pass=***&action=GetData");
}

TEST(LogTextTest, Utf8IsToldFromAnythingElse) {
    EXPECT_TRUE(IsValidUtf8("touch 12 \xe2\x9c\x93"));
    EXPECT_TRUE(IsValidUtf8(""));
    // The last entry is the check mark from above without its final byte: a sequence cut short is
    // invalid too.
    for (const char* bad :
         {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x9c"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

}  // namespace
}  // namespace mj
