/*
 * Runs PercentEncode over a table of inputs with the exact text expected for each, covering
 * reserved characters, UTF-8 and raw bytes.
 */
#include <gtest/gtest.h>

#include "platform/UrlEncode.h"

namespace mj {
namespace {

TEST(PercentEncodeTest, KeepsUnreservedAndEncodesEverythingElse) {
    struct Case {
        std::string in, out;
    };
    // The explicit length keeps the zero byte inside "a\0b".
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"&=?#/+%", "%26%3D%3F%23%2F%2B%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
        {"\x7F\xFF", "%7F%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.out;
    }
}

}  // namespace
}  // namespace mj
