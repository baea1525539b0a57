/*
 * Checks the ProfileText helpers that split comma lists and convert numbers to and from text, each
 * one against a table of inputs and the output expected.
 */
#include "profiles/ProfileText.h"

#include <gtest/gtest.h>

using namespace ProfileText;

namespace {

using Items = std::vector<std::string>;

TEST(ProfileText, SplitListAtCommasOnly)
{
    // Leading blanks and control characters are stripped from each item, but trailing ones are
    // kept. Quotes group commas, a doubled quote inside them is one quote, text after a closing
    // quote starts a new item, and an unclosed quote runs to the end.
    const std::vector<std::pair<std::string, Items>> cases{
        {"", {}},
        {"320*240,640*480", {"320*240", "640*480"}},
        {" 128 kbps, 192 kbps", {"128 kbps", "192 kbps"}},  // blanks inside an item stay
        {"a ,b", {"a ", "b"}},                              // and so do blanks after it
        {"\t\x01\x1f a", {"a"}},                            // control characters in front go
        {"a,", {"a", ""}},                                  // a final comma adds an empty item
        {",", {"", ""}},
        {"a,,b", {"a", "", "b"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"open", {"open"}},
        {"Keep Original,1280*720", {"Keep Original", "1280*720"}},
        {"caf\xc3\xa9,\xc3\xa9t\xc3\xa9", {"caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"}},
    };
    for (const auto& [list, want] : cases)
        EXPECT_EQ(SplitList(list), want) << '"' << list << '"';
}

TEST(ProfileText, ParseInt32)
{
    // Only plain decimal text with an optional sign and surrounding blanks parses; anything past
    // 32 bits, hex, fractions and empty text give no value.
    EXPECT_EQ(ParseInt32(" 42 "), 42);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_EQ(ParseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseInt32("2147483647"), INT32_MAX);
    for (const char* bad : {"2147483648", "-2147483649", "4x", "", " ", "1.5", "0x10", "--1"})
        EXPECT_FALSE(ParseInt32(bad)) << bad;
}

TEST(ProfileText, ParseRealTakesPointOrComma)
{
    // A point and a comma both work as the decimal mark; infinity, NaN, two points and trailing
    // units are rejected.
    EXPECT_DOUBLE_EQ(*ParseReal("29.97"), 29.97);
    EXPECT_DOUBLE_EQ(*ParseReal("29,97"), 29.97);
    EXPECT_DOUBLE_EQ(*ParseReal(" -1 "), -1.0);
    for (const char* bad : {"", "abc", "1.2.3", "inf", "nan", "12 kbps"})
        EXPECT_FALSE(ParseReal(bad)) << bad;
}

TEST(ProfileText, RealToTextIsShortest)
{
    // Whole numbers print without a fraction, and 12200 / 1000.0, not exactly 12.2 in binary,
    // still prints as 12.2.
    EXPECT_EQ(RealToText(25), "25");
    EXPECT_EQ(RealToText(29.97), "29.97");
    EXPECT_EQ(RealToText(23.976), "23.976");
    EXPECT_EQ(RealToText(12.2), "12.2");
    EXPECT_EQ(RealToText(12200 / 1000.0), "12.2");
    EXPECT_EQ(RealToText(0.1 + 0.2), "0.3");  // 15 significant digits
    EXPECT_EQ(RealToText(-1), "-1");
}

TEST(ProfileText, FixedTwoDecimalsRoundsHalfAwayFromZero)
{
    // 1.005 is stored slightly below 1.005 yet is expected as 1.01; 99.995 carries to 100.00; and
    // -0.0001 gives "0.00" with no minus sign.
    const std::vector<std::pair<double, std::string>> cases{
        {8.46, "8.46"},   {0.125, "0.13"},  {1.005, "1.01"},   {0.004, "0.00"},
        {0.005, "0.01"},  {0, "0.00"},      {-0.0001, "0.00"}, {-2.5, "-2.50"},
        {1479.6, "1479.60"}, {99.995, "100.00"}, {1e13, "10000000000000.00"}};
    for (const auto& [v, want] : cases)
        EXPECT_EQ(FixedTwoDecimals(v), want) << v;
}

TEST(ProfileText, IndexOfTextIgnoresCase)
{
    const Items items{"Default", "XviD", "x264"};
    // Matching ignores case but not blanks, and an empty list gives -1.
    EXPECT_EQ(IndexOfText(items, "xvid"), 1);
    EXPECT_EQ(IndexOfText(items, "X264"), 2);
    EXPECT_EQ(IndexOfText(items, "xvid "), -1);
    EXPECT_EQ(IndexOfText({}, ""), -1);
}

}  // namespace
