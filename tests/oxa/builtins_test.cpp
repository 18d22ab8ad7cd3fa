/*
 * Runs scripts against the global functions and the Object, Number, Error and Math built-ins, and
 * compares the text of their results. Many cases pin edge values: signed zero, NaN, numbers at the
 * limits of a double, and methods called on the wrong object. The locale tests at the end build
 * their own locales, switch the process to them, and put the outer locale back through a scope
 * guard.
 */
#include "tests/oxa/scripttest.h"
#include "tests/support/environment.h"

#include <clocale>

#include <QProcess>

namespace {

using namespace Test;

TEST(GlobalFunctions, ReadNumbers)
{
    // Reading stops at the first character that does not fit: '0x1A' in radix 10 gives 0 and '1e'
    // gives 1. '010' is decimal, not octal. Radixes outside 2 to 36, and text without a digit
    // valid in the radix, give NaN. isNaN('') is false because empty text converts to 0.
    expectResults({
        { "[parseInt('  -12abc'), parseInt('ff', 16), parseInt('-0Xf', 16), parseInt('0x1A', 10), parseInt('010'), "
          "parseInt('9007199254740991')].join()",
            "-12,255,-15,0,10,9007199254740991" },
        { R"([parseInt('12', 1), parseInt('12', 37), parseInt(''), parseInt('0x'), parseInt('2', 2), )"
          R"(parseInt('\u0131')].join())",
            "NaN,NaN,NaN,NaN,NaN,NaN" },
        { "[parseFloat(' 3.5e2xyz'), parseFloat('1e'), parseFloat('-.5'), parseFloat('abc'), parseFloat('0x10'), "
          "parseFloat('-Infinityx')].join()",
            "350,1,-0.5,NaN,0,-Infinity" },
        { "[isNaN('x'), isNaN(''), isFinite(1 / 0), isFinite('1')].join()", "true,false,false,true" },
    });
}

TEST(GlobalFunctions, EscapeAndEvaluate)
{
    // Malformed sequences such as %zz and %u12 are kept as they stand. A var inside eval() belongs
    // to the calling function, so it is unknown outside. A syntax error is found before anything
    // runs, so y = 1 has no effect.
    expectResults({
        { R"(escape('a b\u00e9\u20ac@*_+-./'))", "a%20b%e9%u20ac@*_+-./" },
        { R"(unescape('%u20AC%41%zz%4%u12%') == '\u20acA%zz%4%u12%')", "true" },
        { "function f() { eval('var v = 2'); return v } [f(), typeof v, eval(7), typeof eval()].join()",
            "2,undefined,7,undefined" },
        { "try { eval('y = 1; #') } catch (e) { e.name + typeof y }", "SyntaxErrorundefined" },
    });
}

TEST(Builtins, MethodsAreOrdinaryProperties)
{
    // The first script keeps its variables in a function, since globals would show up when the
    // global object is enumerated. Changes to the prototypes take effect at once (1 + 2 = 3), but
    // writes to constants such as Math.PI are ignored without an error.
    expectResults({
        { "(function () { var t = '', l = [this, Math, [], new Date, new String('a'), new Error];\nfor (var i = 0; i < "
          "6; i++) for (var k in l[i]) t += k; return t })()",
            "" },
        { "String.prototype.charAt = function () { return 1 }; Date.prototype.x = 2; 'a'.charAt(0) + new Date().x",
            "3" },
        { "with (Math) [floor(PI), 'push' in [], abs === Math.abs, [].constructor === Array].join()",
            "3,true,true,true" },
        { "Math.PI = Number.NaN = 1; [Math.PI, Number.NaN, Number.NEGATIVE_INFINITY].join()",
            "3.141592653589793,NaN,-Infinity" },
    });
}

TEST(Builtins, MethodsRefuseTheWrongThis)
{
    // Seven methods are borrowed by Math and each must throw, which the count in "7TypeError"
    // shows. The refused setHours() must also leave the String untouched. charAt() and join() are
    // generic by contrast: one reads the text of a function, the other finds no length on the
    // global object and gives empty text.
    expectResults({
        { "r = []; m = [''.valueOf, (1).toString, true.toString, /a/.exec, /a/.toString, new Date().getDay, new "
          "Date().setTime];\nfor (i = 0; i < m.length; i++) try { Math.f = m[i]; Math.f() } catch (e) { r.push(e.name) "
          "} r.length + r[0]",
            "7TypeError" },
        { "try { RegExp.prototype.exec('a') } catch (e) { e.name }", "TypeError" },
        { "s = new String('1'); s.f = new Date().setHours; try { s.f(1) } catch (e) { e.name + s }", "TypeError1" },
        { "isNaN.f = ''.charAt; g = [].join; isNaN.f(1) + g()", "I" },
    });
}

TEST(Builtins, ObjectBooleanAndNumber)
{
    // Object() hands an existing object back and makes a new one for null. Boolean('false') is
    // true as the text is not empty, and a Boolean object is true even when it holds false. -5.25
    // is -(4 + 1 + 1/4), hence -101.01. toLocaleString() ignores the radix.
    expectResults({
        { "function tag(o) { o.t = Object.prototype.toString; return o.t() } tag([]) + tag(new Date) + tag(/a/) + "
          "tag(Object(1)) + tag(isNaN)",
            "[object Array][object Date][object RegExp][object Number][object InternalFunction]" },
        { "[Object(isNaN) === isNaN, isNaN.valueOf() === isNaN, new Object('ab').length, Object(null)].join()",
            "true,true,2,[object Object]" },
        { "[Boolean(), Boolean('false'), !!new Boolean(false), Boolean.prototype.toString(), Number(), Number('12'), "
          "new Number(2) + 1].join()",
            "false,true,true,false,0,12,3" },
        { "[(255).toString(16), (-5.25).toString(2), (35).toString(36), (0).toString(2), (1 / 3).toString(3), "
          "NaN.toString(2), (255).toLocaleString(16)].join()",
            "ff,-101.01,z,0,0.1,NaN,255" },
        { "try { (1).toString(1) } catch (e) { e.name }", "RangeError" },
    });
}

// Below a power of two the next smaller number is nearer than the next larger one, so such fractions need a digit
// more in a radix that cannot write them exactly.
TEST(Builtins, RadixTextOfHalvesNamesTheSameNumber)
{
    // After n ones in radix 3 the text falls short of 0.5 by 3^-n / 2. That must be less than
    // 2^-55, half the gap below 0.5, which first holds at n = 35; by the wider gap above, 34 would
    // seem enough.
    expectResults({
        { "[(0.5).toString(3), (0.5).toString(9), (-0.25).toString(5), (0.125).toString(17)].join()",
            "0.11111111111111111111111111111111111,0.444444444444444444,-0.111111111111111111111111,"
            "0.22222222222222" },
        { "[(0.5).toString(2), (0.75).toString(3), (1 / 1024).toString(7), (0.1).toString(3)].join()",
            "0.1,0.202020202020202020202020202020202,0.00022261455101402426502,"
            "0.0022002200220022002200220022002201" },
    });
}

// A whole number from 2^64 up has more bits than a division in floating point keeps, yet its digits are exact.
TEST(Builtins, RadixTextOfLargeWholeNumbersIsExact)
{
    // 2^70 + 2^20 is exact in a double, as its two bits lie only 50 places apart. 2^53 - 1 checks
    // the range below 2^64. The greatest double has 1024 bits, and 1024 / log2(36) is about
    // 198.07, so it takes 199 digits.
    expectResults({
        { "[Math.pow(2, 64).toString(3), (1e21).toString(7), (-1e21).toString(36), (3 * Math.pow(2, 64)).toString(7), "
          "(Math.pow(2, 70) + Math.pow(2, 20)).toString(3), (Math.pow(2, 53) - 1).toString(7)].join()",
            "11112220022122120101211020120210210211221,5135235413265003022550266,-5v1j4f4ds79m9s,"
            "201036065201202435440406,101210022122111122111122201121112200001201102,5350140446150306053" },
        { "var max = (1.7976931348623157e308).toString(36); [Math.pow(2, 64).toString(2).length, "
          "Math.pow(2, 1023).toString(2).length, max.substring(max.length - 12), max.length].join()",
            "65,1024,9lpsvd8xlurk,199" },
    });
}

TEST(Builtins, Errors)
{
    // Error works without new, and a missing message is replaced by a default text. An error
    // raised by the interpreter itself is an object that also carries a line, -1 here.
    expectResults({
        { "[new Error('x'), Error(1).message, new Error().message, Error.name].join('|')",
            "Error: x|1|Error message.|Error" },
        { "try { null.x } catch (e) { [typeof e, e instanceof Error, e.line, ('' + e).substr(0, 11)].join() }",
            "object,true,-1,TypeError: " },
    });
}

TEST(Builtins, Math)
{
    // Dividing 1 by a result reveals the sign of a zero. Rounding by floor(x + 0.5) would fail
    // twice: 0.49999999999999994 + 0.5 becomes 1, and 4503599627370497 + 0.5 becomes
    // 4503599627370498. pow(1, NaN) and pow(-1, Infinity) are NaN, where the C function returns 1.
    expectResults({
        { "with (Math) [round(2.5), round(-2.5), 1 / round(-0.4), round(0.49999999999999994), round(4503599627370497), "
          "1 / abs(-0)].join()",
            "3,-2,-Infinity,0,4503599627370497,Infinity" },
        { "with (Math) [max(), min(), max(NaN, 1), min(1, NaN, 0), min(3, 2, 1), 1 / max(-0, 0), 1 / min(0, "
          "-0)].join()",
            "-Infinity,Infinity,NaN,NaN,1,Infinity,-Infinity" },
        { "with (Math) [pow(1, NaN), pow(-1, 1 / 0), pow(NaN, 0), pow(2, 10), atan2(0, -1) == PI, atan2.length, "
          "random.length].join()",
            "NaN,NaN,1,1024,true,2,0" },
        { "a = Math.random(); a >= 0 && a < 1 && a != Math.random()", "true" },
        { "o = {}; [String(Math), Math.toString == Object.prototype.toString, typeof Math, Math.valueOf() == Math, "
          "(o.f = Object.prototype.toString, o.f())].join()",
            "[object Math],true,object,true,[object Object]" },
    });
}

TEST(GlobalFunctions, DebugWritesToStandardError)
{
    OxaScript script;
    script.enableDebug();
    // Capturing has to start before the script runs, and fetching the text ends it.
    testing::internal::CaptureStderr();
    script.evaluate("debug(); debug([1, 2])");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "---> undefined\n---> 1,2\n");
}

TEST(GlobalFunctions, IgnoreADecimalCommaLocale)
{
    // The locale is built in the test's home directory, so the machine need not have it installed;
    // LOCPATH tells the C library where to look.
    ASSERT_EQ(QProcess::execute("localedef", { "-i", "de_DE", "-f", "UTF-8", homePath("de_DE.UTF-8") }), 0);
    qputenv("LOCPATH", homePath().toLocal8Bit());
    // The name is copied into a string because a later setlocale() may overwrite the buffer it
    // returned.
    const auto restore = qScopeGuard([outer = std::string(std::setlocale(LC_ALL, nullptr))] {
        qunsetenv("LOCPATH");
        std::setlocale(LC_ALL, outer.c_str());
    });
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
    // Without a decimal comma in force the cases below would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // Numbers keep the point, and the plain date text stays English; just the locale methods
    // follow the locale. -8 >>> 1 takes -8 as 4294967288 and halves it to 2147483644.
    expectResults({
        { "[1.5*3, parseInt('abc'), parseInt('0x1A'), NaN<=1, 'abc'|0, 1/0, -0, Math.round(-2.5), Math.round(1e10), "
          "Math.max(1,2,3), -8>>>1].join(' ')",
            "4.5 NaN 26 false 0 Infinity 0 -2 10000000000 3 2147483644" },
        { "[parseFloat('2.5'), +'0.25'].join(' ')", "2.5 0.25" },
        { "d = new Date(2001, 2, 1); [d, d.toLocaleDateString(), d.toLocaleString().indexOf(' Mär ') > 0].join('|')",
            "Thu Mar  1 00:00:00 2001|01.03.2001|true" },
    });
}

TEST(DatePrototype, LocaleTextsInAnEightBitLocale)
{
    struct Case {
        const char* locale;
        const char* charmap;
        const char* month;
    };
    // Neither charmap is UTF-8, so the bytes of a month name must be decoded by the locale's own
    // charmap. The expected months are script escapes, which keeps the script text plain ASCII.
    for (const Case& c :
        { Case { "de_DE", "ISO-8859-1", "M\\u00e4r" }, Case { "ru_RU", "KOI8-R", "\\u043c\\u0430\\u0440" } }) {
        SCOPED_TRACE(c.locale);
        const QString name = QString::fromLatin1(c.locale) + u'.' + QString::fromLatin1(c.charmap);
        ASSERT_EQ(QProcess::execute("localedef", { "-i", c.locale, "-f", c.charmap, homePath(name) }), 0);
        qputenv("LOCPATH", homePath().toLocal8Bit());
        // This guard belongs to one round of the loop, so the outer locale is back before the next
        // one is built.
        const auto restore = qScopeGuard([outer = std::string(std::setlocale(LC_ALL, nullptr))] {
            qunsetenv("LOCPATH");
            std::setlocale(LC_ALL, outer.c_str());
        });
        // The names come from the time locale alone, whatever the character locale is.
        for (const int category : { LC_ALL, LC_TIME }) {
            SCOPED_TRACE(category);
            ASSERT_TRUE(std::setlocale(category, name.toLatin1().constData()));
            expectResults({
                { "d = new Date(2001, 2, 1); [d, d.toDateString(), d.toLocaleString().indexOf(' " + std::string(c.month)
                        + " ') > 0].join('|')",
                    "Thu Mar  1 00:00:00 2001|03/01/01|true" },
            });
            // Without this reset the LC_TIME round would still have the character locale of the
            // LC_ALL round, and decoding by the wrong category would go unnoticed.
            std::setlocale(LC_ALL, "C");
        }
    }
}

} // namespace
