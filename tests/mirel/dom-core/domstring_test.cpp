/*
 * Checks the string class and its shared implementation: null against empty, which edits other
 * holders see, comparisons, case mapping, and the reading of numbers and lengths.
 */
#include "mirel/dom-core/domstring.h"
#include "mirel/rendering/length.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DOM;
using mirel::Length;
using mirel::LengthType;

TEST(DomString, NullAndEmptyAreEqualButSurviveConversion)
{
    const DOMString null;
    const DOMString empties[] = { "", DOMString(nullptr, 0), DOMString("abc").split(3), DOMString("").string() };
    for (const DOMString& empty : empties) {
        EXPECT_TRUE(empty == null);
        EXPECT_FALSE(empty.isNull());
        EXPECT_FALSE(empty.string().isNull());
    }
    EXPECT_TRUE(DOMString(null.string()).isNull());
    EXPECT_TRUE((null + null).isNull());
    EXPECT_FALSE((null + "").isNull());
}

TEST(DomString, AppendingCopiesWhileEditsAreShared)
{
    const DOMString first = "abcdef";
    DOMString second = first;
    // The edits show in both strings: "abcdef" loses all from 4 on, as the count is cut to what is
    // there, becomes "a-bcd", and split(3) returns "cd" and leaves "a-b".
    second.remove(4, 100);
    second.insert("-", 1);
    EXPECT_TRUE(second.split(3) == "cd");
    EXPECT_TRUE(first == "a-b");

    // Source and target are the same string, which doubles each time, from 3 characters to 6 to
    // 12.
    second += second;
    second += second;
    EXPECT_TRUE(second == "a-ba-ba-ba-b");
    EXPECT_TRUE(first == "a-b");
    EXPECT_TRUE(first[3].isNull());
    EXPECT_EQ(first.find(u'b', -1), -1);
}

TEST(DomString, ComparisonsReportEveryDifference)
{
    EXPECT_EQ(DOM::strcasecmp("Div", "DIV"), 0);
    EXPECT_EQ(DOM::strcasecmp("b", "a"), 1);
    // The two characters differ only in their high byte, so a comparison of low bytes would call
    // them equal.
    EXPECT_NE(DOM::strcasecmp(QString(u'\u4e00'), QString(u'\u4f00')), 0);
    EXPECT_NE(DOM::strncasecmp("ab", "ABC", 50), 0);
    EXPECT_TRUE(DOM::qstrncmp("ab", "abc", 3));
    EXPECT_FALSE(DOM::qstrncmp("ab", "abc", 2));
    EXPECT_EQ(DOM::qstrcmp("ab", "abc"), -1);
    EXPECT_TRUE(DOMString("\xe9") == QString(u'\u00e9'));
}

TEST(DomString, CaseMappingsKeepTheLength)
{
    EXPECT_TRUE(DOMString(DOMStringImpl("hello wORLD x-ray").capitalize()) == "Hello World X-Ray");
    // The full upper case of \xdf is "SS", which would lengthen the string, so it stays. The
    // literal is split because "\xdfe" would take the e as a hex digit.
    EXPECT_TRUE(DOMString(DOMStringImpl("stra\xdf"
                                        "e")
                              .upper())
        == "STRA\xdf"
           "E");
}

TEST(DomString, ReadsNumbers)
{
    EXPECT_EQ(DOMStringImpl("42px").toInt(), 42);
    // Letters after the number are passed over, as in "42px", but one between digits makes the
    // result 0.
    EXPECT_EQ(DOMStringImpl("4a2").toInt(), 0);
    EXPECT_EQ(DOMString("42px").toInt(), 0);
    int percent = 0;
    EXPECT_TRUE(DOMString("25%").percentage(percent));
    EXPECT_EQ(percent, 25);
    EXPECT_FALSE(DOMString("25").percentage(percent));
}

TEST(DomString, ReadsLengths)
{
    const struct {
        const char* text;
        Length expected;
    } cases[] = {
        { "", { 0, LengthType::Undefined } },
        { "12.5%", { 12, LengthType::Percent } },
        { "1.2.3%", { 0, LengthType::Percent } },
        { "*", { 1, LengthType::Relative } },
        { "2.5*", { 0, LengthType::Relative } },
        { "-3.9", { -3, LengthType::Fixed } },
        { "Auto", { 0, LengthType::Variable } },
        { "12px", { 0, LengthType::Undefined } },
        { "99999999999", { mirel::maxCoordinate, LengthType::Fixed } },
        { "300000000%", { mirel::maxCoordinate, LengthType::Percent } },
        { "inf", { 0, LengthType::Undefined } },
        { "nan", { 0, LengthType::Undefined } },
    };
    // Fractions are cut towards zero, too large values stop at maxCoordinate, and a number that
    // can't be read keeps its percent type with the value 0.
    for (const auto& [text, expected] : cases)
        EXPECT_TRUE(DOMStringImpl(text).toLength() == expected) << text;

    const std::vector<Length> list
        = { { 20, LengthType::Percent }, { 100, LengthType::Fixed }, { 2, LengthType::Relative } };
    // Unlike toLength(), the list drops the sign and unit of "-100px"; "auto" and the last comma
    // add no entry.
    EXPECT_TRUE(DOMStringImpl(" 20%,-100px, auto 2*,").toLengthList() == list);
    EXPECT_TRUE(DOMStringImpl("auto").toLengthList() == std::vector(1, Length(0, LengthType::Undefined)));
}
