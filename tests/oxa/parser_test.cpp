/*
 * Checks how script text is split into tokens and grouped into statements, judging accepted text
 * by its result. Malformed text goes to checkSyntax, which only has to refuse it. The last tests
 * cover line counting and very deep nesting.
 */
#include "tests/oxa/scripttest.h"

namespace {

using namespace Test;

TEST(Lexer, ReadsLiterals)
{
    // An octal escape takes at most three digits and stays below 256: \1010 is A followed by 0,
    // and \400 is a space followed by 0. In the last script the outer string turns \0 into a real
    // null character, which the inner text must carry without ending there.
    expectResults({
        { "[0x1F, 0X1ffffffff, 017, 040000000000, 0, .5, 5., 1.e2, 2E-2, 0e1, 1e999].join(' ')",
            "31 8589934591 15 4294967296 0 0.5 5 100 0.02 0 Infinity" },
        { R"('\x41\101\u0042\q\'' + "\"")", R"(AABq'")" },
        { R"(escape('\b\t\n\v\f\r\0\1010\400\8'))", "%08%09%0a%0b%0c%0d%00A0%2008" },
        { R"('\xZ' + '\x' + '\u')", "xZxu" },
        { R"([/a\/b/gi, /=/, /\\/, 8 /2/ 2].join(' '))", R"(/a\/b/gi /=/ /\\/ 2)" },
        { R"(eval('"a\0b".length'))", "3" },
    });
}

TEST(Lexer, SkipsComments)
{
    // After an operand, <!-- is not a comment: a <!--b means a < !(--b), so b drops to 2 and 1 <
    // false is false. A block comment containing a line break counts as one, which permits the
    // semicolon before a++.
    expectResults({
        { " <!-- it's hidden\n1\n  --> so is this", "1" },
        { "var a = 1, b = 3; (a <!--b) + ',' + b", "false,2" },
        { "var a = 1 /*\n*/ a++ // ' \na", "2" },
        { R"(eval('// nothing') + ',' + eval('\n') + ',' + new Function('/**/')())", "undefined,undefined,undefined" },
    });
}

TEST(Parser, InsertsSemicolons)
{
    // No semicolon goes where the next line can continue the expression, so the last script
    // divides: 8 / 2 / 2 is 2. A break followed by a line break ignores the label below it, so
    // only the inner loop ends and i reaches 2.
    expectResults({
        { "a = 1\nb = 2\na + b", "3" },
        { "function f() { return\n1 } f()", "undefined" },
        { "x = y = 1\nx\n++y\nx + ',' + y", "1,2" },
        { "a: for (i = 0; i < 2; i++) for (;;) { break\na } i", "2" },
        { "try { throw 5 } catch (e) { e }", "5" },
        { "if (0) 1\nelse 2", "2" },
        { "if (0) do ; while (0); else 2", "2" },
        { "a = 8; b = g = 2; a\n/b/g", "2" },
    });
}

TEST(Parser, GroupsOperators)
{
    // Comparison binds tighter than &, so 2 & 2 == 2 is 2 & true, which is 0. One trailing comma
    // adds no array element, but each further one does.
    expectResults({
        { "[1 + 2 * 3, 7 - 2 - 1, 1 << 1 + 1, 6 ^ 3 & 1, 1 | 3 ^ 1, 2 & 2 == 2, 1 < 2 == true, 1 || 0 && 0].join()",
            "7,4,4,7,3,0,true,1" },
        { "a = b = 2; a += b *= 3; [a, 0 ? 1 : 0 ? 2 : 3, 1 ? b = 4 : b = 5, - -a++, typeof a + 1, (1, 2)].join()",
            "8,3,4,8,number1,2" },
        { "function F() { this.G = F; this.v = 1 } [new F().v, new new F().G().v, (new F).v, typeof new F].join()",
            "1,1,1,object" },
        { "[[].length, [,].length, [1,].length, [1,,].length, [,,1].length].join()", "0,1,1,2,3" },
        { "o = {'': 1, 1.50: 2, a: 3}; [o[''], o['1.5'], o.a].join()", "1,2,3" },
    });
}

TEST(Parser, ResolvesAmbiguities)
{
    // A leading brace is read as a block or an object depending on what follows: {a: 1} is a
    // labelled statement, while a string key or an operator after the braces makes it an object.
    expectResults({
        { "if (1) if (0) 1; else 2", "2" },
        { "{a: 1}", "1" },
        { R"(eval('{"a": 1, b: 2}').b)", "2" },
        { "[typeof eval('{};'), typeof eval('{}'), eval('{} + 1')].join()", "object,undefined,[object Object]1" },
        { "for (var a = 'x' in {x: 1}; false;); a", "true" },
        { "o = {}; for (o.k in {p: 1}); for (i = 0, j = 1; i < 1; i++); o.k + i + j", "p11" },
        { "function () { return 3 }()", "3" },
    });
}

TEST(Parser, RefusesMalformedText)
{
    OxaScript script;
    for (const char* text : { "x = 1; #", "a = 08", "0x1G", "1e", "1e+-5", "3in[]", "'a", "'a\nb'", "'\\u004'", "'\\",
             "1 /* a", "/a", "/a\n/", "\xe9 = 1", "var char", "a.class", "a = 1 b = 2", "throw\n1", "while (a)",
             "if (a)\n", "a:", "{", "}", "for (var a = 1 in b);", "for (a in b;;);", "for (-a in b);", "for (a\nb\nc);",
             "x = function f() {}", "{ function f() {} }", "x = {a: 1,}", "f(1,)", "[1 2]", "a + b = 1", "a++ ++",
             "{}.x", "try {}", "case 1:", "switch (1) { default: default: }", "a, b + \n}" })
        EXPECT_FALSE(script.checkSyntax(text)) << text;
    // The length is given explicitly because the text contains a null character, which must be
    // refused and not taken for the end.
    EXPECT_FALSE(script.checkSyntax(Oxa::UString(u"1;\0 2", 5)));
}

TEST(Parser, ReportsTheLineOfAnError)
{
    OxaScript script;
    EXPECT_FALSE(script.evaluate("a\r\nb\r/*\n*/ return\n\n)"));
    EXPECT_EQ(script.errorLine(), 6);
}

TEST(Parser, RefusesDeepNestingWithoutOverflowingTheStack)
{
    OxaScript script;
    // A parser that recursed without a bound would exhaust the native stack on 100000 levels, so
    // this test would crash and not merely fail.
    for (const char* opener : { "(", "[", "{", "!", "new ", "a=", "a?b:", "if(a)", "function f(){" })
        EXPECT_FALSE(script.checkSyntax(QString::fromLatin1(opener).repeated(100'000))) << opener;
}

} // namespace
