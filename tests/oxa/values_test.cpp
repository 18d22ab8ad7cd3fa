#include "oxa/arrayimp.h"
#include "tests/oxa/scripttest.h"

#include <cmath>

using namespace Oxa;

TEST(UString, TellsNullFromEmpty)
{
    EXPECT_TRUE(UString().isNull());
    EXPECT_TRUE(UString().substr(0, 1).isNull());
    EXPECT_FALSE(UString("").isNull());
    EXPECT_FALSE(UString(QString()).isNull());
    EXPECT_FALSE(UString("hello").substr(10, 2).isNull());
    EXPECT_TRUE(UString() == UString(""));
    EXPECT_EQ(UString().find(""), -1);
    EXPECT_EQ(UString("").find(""), 0);
    EXPECT_FALSE(Identifier("").isNull());
}

TEST(UString, AppendingLeavesSharedCopiesAlone)
{
    UString base = "a";
    base += "b"; // Now there is room behind the text, which only one of the copies can use.
    UString first = base;
    UString second = base;
    first += "c";
    second += "d";
    second += second;
    EXPECT_EQ((base + " " + first + " " + second).qstring(), "ab abc abdabd");
}

TEST(UString, SearchesAndMapsWholeUnits)
{
    const UString longPart = QString(40, 'a') + 'b';
    const UString text = QString(50, 'a') + "bab";
    EXPECT_EQ(text.find(longPart), 10);
    EXPECT_EQ(text.find(longPart, 11), -1);
    EXPECT_EQ(text.rfind("ab", 100), 51);
    EXPECT_EQ(text.rfind("ab", 50), 49);
    EXPECT_EQ(longPart.rfind(text, 0), -1);
    EXPECT_EQ(UString(u"\u0141\u00e9\u00dfa").toUpper().view(), u"\u0141\u00c9\u00dfA");
    EXPECT_EQ(UString(u"\u0130I\u1f88").toLower().view(), u"ii\u1f80");
    EXPECT_EQ(
        UString(u"\u1f80\u1fa7\u1fb3\u1fc3\u1ff3\u1fb6").toUpper().view(), u"\u1f88\u1faf\u1fbc\u1fcc\u1ffc\u1fb6");
    EXPECT_TRUE(UString(UChar(0xff)) < UString(UChar(0x100)));
}

TEST(UString, WritesNumbersWithSixteenDigits)
{
    const struct {
        double number;
        const char* text;
    } cases[]
        = { { -100, "-100" }, { 0.1 + 0.2, "0.3" }, { 1.0 / 3, "0.3333333333333333" }, { 1e15, "1000000000000000" },
              { 1e16, "1e+16" }, { 1e-7, "1e-07" }, { -0.0, "0" }, { -NaN, "NaN" }, { -Inf, "-Infinity" } };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(UString::from(number).qstring().toStdString(), text);
}

TEST(UString, ReadsOnlyTheNumbersOfTheLanguage)
{
    const struct {
        const char* text;
        double number;
    } cases[] = { { "  ", 0 }, { " 12\n", 12 }, { "0X1f", 31 }, { "+.5e1", 5 }, { "5.", 5 }, { "-Infinity", -Inf },
        { "1e999", Inf }, { "1e-999", 0 }, { "-0.001e400", -Inf } };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(UString(text).toDouble(), number) << text;
    for (const char* text : { "0x", "0x1G", "-0x1", "inf", "nan", "Infinityx", "12abc", ".", "1e", "+-1" })
        EXPECT_TRUE(std::isnan(UString(text).toDouble())) << text;

    bool ok = false;
    EXPECT_EQ(UString("4294967295").toULong(&ok), 4294967295u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(UString("4294967296").toULong(&ok), 0u);
    EXPECT_FALSE(ok);
}

TEST(Properties, FollowTheirAttributes)
{
    const OxaScript script;
    const Object parent = Object::create(ObjectClass);
    const Object child = Object::create(ObjectClass);
    child.setPrototype(parent);
    parent.put("fixed", Number(1), ReadOnly);
    child.put("quiet", Number(1), DontEnum | DontDelete);

    for (const char* name : { "fixed", "quiet" })
        child.put(name, Number(2));
    EXPECT_EQ(child.get("fixed").toNumber(), 1);
    EXPECT_EQ(child.get("quiet").toNumber(), 2);
    EXPECT_FALSE(child.deleteProperty("quiet"));
    EXPECT_EQ(child->propList(), PropList { "fixed" });
}

TEST(Properties, AreListedNewestFirst)
{
    const std::string names = "function names(o) { var s = ''; for (var k in o) s += k + ' '; return s }";
    ::Test::expectResults({
        { names + "function F() { this.a = this.c = 1 } F.prototype.p = F.prototype.a = 2; names(new F)", "a c p " },
        { names + "var o = { a: 1, b: 2, c: 3 }; delete o.a; o.a = 4; o.b = 5; names(o)", "a c b " },
        { names + "names([1, , 3])", "2 0 " },
        { names + "var a = [1]; a.x = 1; a[3] = 1; a[90000] = 1; a[1] = 1; a[0] = 2; names(a)", "1 90000 3 x 0 " },
        { names + "var o = {}; for (var i = 0; i < 99; i++) { o['k' + i] = i; if (i % 40) delete o['k' + i] } names(o)",
            "k80 k40 k0 " },
        { "var o = { a: 1, b: 2 }, s = ''; for (var k in o) { s += k; delete o.a; o.c = 1 } s", "b" },
    });
}

TEST(Arrays, KeepTheirLengthInStep)
{
    ::Test::expectResults({
        { "[[].length, [,].length, [1,,2].length, [1,2,].length, 1 in [1,,2]].join()", "0,1,3,2,false" },
        { "var a = [1]; a[-1] = a['2abc'] = a[1.5] = a['01'] = a[4294967295] = 0; a.length", "1" },
        { "var a = []; a['7'] = 'x'; a.length + a[7]", "8x" },
        { "var a = [1, 2]; a[4294967294] = 3; var n = a.length; a.length = 1; [n, a[1], a[4294967294]].join()",
            "4294967295,," },
        { "var a = []; for (var i = 2000; i--;) a[i] = i; a[1999] += a[5]; a.length + ' ' + a[1999]", "2000 2004" },
        { "var a = [1]; [delete a.length, delete a[0], 0 in a, a.length].join()", "false,true,false,1" },
        { "[].length = -1", "error: RangeError. Invalid array length" },
    });
}
