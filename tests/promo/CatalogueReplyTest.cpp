// Reading catalogue replies: the shapes that count as rows, and hostile bodies that must
// give no rows and no crash.
#include <gtest/gtest.h>

#include "promo/CatalogueReply.h"
#include "promo/PromoText.h"

namespace mj {
namespace {

using Kind = CatalogueReplyKind;

// The case's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
struct ReplyCase {
    const char* name;
    std::string body;
    Kind kind;
    // Left at 0 by the bodies that are refused, so those cases also check that nothing read before
    // the error is handed out.
    size_t rows = 0;
    // gtest finds this friend by argument-dependent lookup and prints just the name; without it a
    // failure would dump the object's bytes.
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyKindTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyKindTest, KindAndRowCount) {
    const ReplyCase& c = GetParam();
    CatalogueReply reply = ParseCatalogueReply(c.body);
    EXPECT_EQ(reply.kind, c.kind);
    // Checked apart from the kind: "[{}, null]" opens with a good object, yet the null after it
    // must leave no rows at all.
    EXPECT_EQ(reply.rows.size(), c.rows);
}

// The refusal is matched to the byte: one space after the closing quote, or a missing full stop,
// makes it NotRows. NulInside gives its length, 18, because a plain literal would end at the NUL
// after 14 characters. The 100000 levels of nesting would exhaust the stack of a parser that
// recurses per level; as a list element they spoil the reply, but as a field's value they only
// leave that field unread, so the row still counts.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ReplyKindTest,
    ::testing::Values(
        ReplyCase{"EmptyArray", "[]", Kind::Rows},
        ReplyCase{"TwoRows", R"([{"bundleIdentifier":"a"},{"Version":"1"}])", Kind::Rows, 2},
        ReplyCase{"RefusedPassword", "\"Incorrect Password.\"", Kind::RefusedPassword},
        ReplyCase{"RefusedPasswordWithSpace", "\"Incorrect Password.\" ", Kind::NotRows},
        ReplyCase{"WordsInsideData", R"([{"Version":"Incorrect Password."}])", Kind::Rows, 1},
        ReplyCase{"OtherJsonString", "\"Incorrect Password\"", Kind::NotRows},
        ReplyCase{"Html", "<html><body>Service unavailable</body></html>", Kind::NotRows},
        ReplyCase{"EmptyBody", "", Kind::NotRows},
        ReplyCase{"Object", R"({"bundleIdentifier":"a"})", Kind::NotRows},
        ReplyCase{"ArrayOfNumbers", "[1,2]", Kind::NotRows},
        ReplyCase{"ArrayWithAnArray", "[{}, []]", Kind::NotRows},
        ReplyCase{"ArrayWithNull", "[{}, null]", Kind::NotRows},
        ReplyCase{"TrailingGarbage", "[{}] x", Kind::NotRows},
        ReplyCase{"Truncated", R"([{"Version":"1.2")", Kind::NotRows},
        ReplyCase{"InvalidUtf8", "[{\"Version\":\"\xff\xfe\"}]", Kind::NotRows},
        ReplyCase{"OverlongUtf8", "[{\"Version\":\"\xc0\xaf\"}]", Kind::NotRows},
        ReplyCase{"NulInside", std::string("[{\"Version\":\"1\0\"}]", 18), Kind::NotRows},
        ReplyCase{"DeeplyNestedList", std::string(100000, '[') + std::string(100000, ']'),
                  Kind::NotRows},
        ReplyCase{"DeeplyNestedField",
                  "[{\"Version\":" + std::string(100000, '[') + std::string(100000, ']') + "}]",
                  Kind::Rows, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CatalogueReplyTest, FieldsAreTakenAsTextAndOthersIgnored) {
    CatalogueReply reply = ParseCatalogueReply(R"([{
        "bundleIdentifier": "com.example.mahjong",
        "MoreGamesLink": "https://a,https://b",
        "moreGamesImageLink": "https://a.png,https://b.png",
        "Version": "1.2",
        "Other": {"Version": "9"},
        "Unicode": "\u00e9\ud83c\udc04"
    }])");
    ASSERT_EQ(reply.kind, Kind::Rows);
    const CatalogueRow& row = reply.rows.at(0);
    EXPECT_EQ(row.bundleIdentifier, "com.example.mahjong");
    EXPECT_EQ(row.MoreGamesLink, "https://a,https://b");
    EXPECT_EQ(row.moreGamesImageLink, "https://a.png,https://b.png");
    EXPECT_EQ(row.Version, "1.2");  // a field of the same name deeper down is not the row's
}

TEST(CatalogueReplyTest, NumbersKeepTheirTextOtherValuesAreAbsent) {
    // Read as a double, 1.10 would come back as 1.1 and the 30-digit number would lose its last
    // digits, so numbers must be kept as written.
    CatalogueReply reply = ParseCatalogueReply(R"([
        {"Version": 1.10, "bundleIdentifier": 42, "MoreGamesLink": -7,
         "moreGamesImageLink": 123456789012345678901234567890},
        {"Version": true, "bundleIdentifier": null, "MoreGamesLink": ["x"],
         "moreGamesImageLink": {"a": "b"}},
        {"Version": "1", "Version": null}
    ])");
    // The second row has no usable value in any field and is still counted.
    ASSERT_EQ(reply.rows.size(), 3u);
    EXPECT_EQ(reply.rows[0].Version, "1.10");
    EXPECT_EQ(reply.rows[0].bundleIdentifier, "42");
    EXPECT_EQ(reply.rows[0].MoreGamesLink, "-7");
    EXPECT_EQ(reply.rows[0].moreGamesImageLink, "123456789012345678901234567890");
    for (const auto& field : {reply.rows[1].Version, reply.rows[1].bundleIdentifier,
                              reply.rows[1].MoreGamesLink, reply.rows[1].moreGamesImageLink})
        EXPECT_FALSE(field.has_value());
    // The null does not merely fail to replace the "1" before it, it clears it.
    EXPECT_FALSE(reply.rows[2].Version.has_value());  // the last of repeated keys counts
}

TEST(CatalogueReplyTest, ChooseRowPrefersThisAppsRowElseTheFirst) {
    // The first row names no app at all, and is still the one to fall back on.
    std::vector<CatalogueRow> rows(3);
    rows[1].bundleIdentifier = "com.example.mahjong";
    rows[2].bundleIdentifier = "com.example.mahjong";
    RowChoice mine = ChooseRow(rows, "com.example.mahjong");
    // Rows 1 and 2 are equal, so only the address shows that the first match wins. The pointer
    // leads into the caller's vector and is good only as long as that vector is.
    EXPECT_EQ(mine.row, &rows[1]);
    EXPECT_TRUE(mine.matched);
    // Identifiers are compared with regard to case: the capital M is enough to miss both rows.
    RowChoice other = ChooseRow(rows, "com.example.Mahjong");
    EXPECT_EQ(other.row, &rows[0]);
    EXPECT_FALSE(other.matched);
    // With no rows there is no first one to fall back on, so a caller must be ready for null.
    EXPECT_EQ(ChooseRow({}, "x").row, nullptr);
}

TEST(PromoTextTest, SplittingKeepsEmptyPartsAndSpaces) {
    EXPECT_EQ(SplitAtCommas("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitAtCommas(" a , b"), (std::vector<std::string>{" a ", " b"}));
    EXPECT_EQ(SplitAtCommas("a,"), (std::vector<std::string>{"a", ""}));
    // There is one part more than there are commas, so an empty text gives one empty part, not an
    // empty list.
    EXPECT_EQ(SplitAtCommas(""), (std::vector<std::string>{""}));
}

TEST(PromoTextTest, OnlyWebAndStoreLinksAreOpenable) {
    // The scheme is compared without regard to case.
    for (const char* ok : {"https://a.example/x", "http://a", "HTTPS://A", "market://details?id=x"})
        EXPECT_TRUE(IsOpenableLink(ok)) << ok;
    // A leading space is enough to refuse a link. SplitAtCommas keeps spaces, so an address
    // written after ", " in a list is refused too.
    for (const char* refused :
         {"", "javascript:alert(1)", "file:///etc/passwd", "intent://x", "https:/x", "https",
          "fb://page/1", " https://a", "data:text/html,x"})
        EXPECT_FALSE(IsOpenableLink(refused)) << refused;
}

TEST(PromoTextTest, ABoundedSplitTakesTheFirstItemsAndCountsAll) {
    // Each call overwrites the total instead of adding to it: it goes 3, 2, 100001, 1.
    size_t total = 0;
    EXPECT_EQ(SplitAtCommas("a,b,c", 2, total), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(SplitAtCommas("a,b", 2, total), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(total, 2u);
    // 100000 commas make 100001 parts; six are returned, all empty, and the rest are only counted.
    EXPECT_EQ(SplitAtCommas(std::string(100000, ','), 6, total), std::vector<std::string>(6));
    EXPECT_EQ(total, 100001u);
    EXPECT_EQ(SplitAtCommas("", 6, total), (std::vector<std::string>{""}));
    EXPECT_EQ(total, 1u);
}

TEST(PromoTextTest, NumbersAsLogsShowThem) {
    // Six significant digits, rounded: 10.0166664 becomes 10.0167, and whole numbers get no point
    // or zeros.
    EXPECT_EQ(DecimalText(10.0166664), "10.0167");
    EXPECT_EQ(DecimalText(0.5), "0.5");
    EXPECT_EQ(DecimalText(3), "3");
}

}  // namespace
}  // namespace mj
