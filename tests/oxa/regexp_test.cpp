/*
 * Checks regular expressions from script: their state, copying, syntax, matching order and
 * failures. Patterns are compiled and run by script code, and the results are compared as text.
 * The closing tests use long subjects and patterns that backtrack heavily, which must end with an
 * ordinary error once the time is up.
 */
#include "tests/oxa/scripttest.h"

#include <chrono>

namespace {

using namespace Test;

TEST(RegExp, KeepsItsPlaceWhenGlobal)
{
    // A global expression resumes at lastIndex: on 'a1b2' it finds 1 and moves to 2, finds 2 and
    // moves to 4, then fails and returns to 0, hence 12240. Without the g flag, lastIndex is
    // ignored.
    expectResults({
        { R"(r = /\d/g; t = ''; while ((m = r.exec('a1b2')) != null) t += m + r.lastIndex; t + r.lastIndex)", "12240" },
        { "r = /a/g; r.lastIndex = 10; [r.test('aaa'), r.lastIndex, /x*/.test(''), new RegExp('a').ignoreCase, typeof "
          "RegExp('a')].join()",
            "false,0,true,false,undefined" },
        { "r = /a/; r.lastIndex = 1; r.test('a') + '' + new RegExp('a+', 'mxig')", "true/a+/gim" },
    });
}

TEST(RegExp, IsCopiedFromAnother)
{
    // The copy takes over pattern and flags and is independent of later changes to the original.
    // Any flags argument is refused, even an empty string, but undefined counts as absent.
    expectResults({
        { "r = new RegExp(/ab/g); [r.source, r.global, r.ignoreCase, r.test('xab'), r.lastIndex].join()",
            "ab,true,false,true,3" },
        { "r = new RegExp(new RegExp('^a', 'im')); [r.source, r.global, r.ignoreCase, r.multiline, "
          "r.test('b\\nA')].join()",
            "^a,false,true,true,true" },
        { "o = /a/; r = new RegExp(o); o.source = 'b'; [r != o, r.source].join()", "true,a" },
        { "try { new RegExp(/a/, 'g') } catch (e) { e.name }", "TypeError" },
        { "try { new RegExp(/a/, '') } catch (e) { e.name }", "TypeError" },
        { "new RegExp(/a/, undefined).source", "a" },
    });
}

TEST(RegExp, FollowsTheScriptSyntax)
{
    // A reference to a group that has not matched succeeds with nothing, so /(a)?b\1c/ accepts bc.
    // Matching works on 16 bit units, so a surrogate pair fills two dots.
    expectResults({
        { R"([/a$/.test('a\n'), /a$/m.test('a\r'), /^b/.test('a\nb'), /^b/m.test('a\nb'), )"
          R"(/./.test('\r\n\u2028'), /[]/.test('a'), /[^]/.test('\n')].join())",
            "false,true,false,true,false,false,true" },
        { R"([/[\w.-]+/.exec(' a.b-c '), /a|ab/.exec('ab'), /(?:a(?!c)){2}/.exec('acaa'), )"
          R"(/a{,2}{/.exec('a{,2}{'), /\<\A\Q/.exec('<AQ'), /[[:a]+]/.exec('[:a]')].join())",
            "a.b-c,a,aa,a{,2}{,<AQ,[:a]" },
        { R"([/\s/.test('\u00a0'), /[\S]/.test('\u00a0'), /\w/.test('é'), /\v/.test('\n'), )"
          R"(/[\b]\cJ\0\101\x42/.test('\b\n\0AB'), /\bb/.test('ab'), /é/i.test('É')].join())",
            "true,false,false,false,true,false,true" },
        { R"([/(a)\1/.exec('aa'), /(a)?b\1c/.exec('bc'), /\1(a)/.exec('a'), /[\d-x]+/.exec('1-x'), )"
          R"(/(|)(\1\1)*/.test('a')].join())",
            "aa,bc,a,1-x,true" },
        { R"([/b/.test('\ud800b'), /^..$/.test('\ud83d\ude00'), /[\ud800-\udbff]/.test('\ud83d\ude00'), )"
          R"('\ud83d\ude00'.split(/(?:)/).length].join())",
            "true,true,true,2" },
    });
}

TEST(RegExp, Backtracks)
{
    // Alternatives are tried in order, not by length: on aabaac the loop takes aa, then ba, and
    // stops at aaba. Captures inside a repeated group are cleared on each round, so \1 is empty
    // when /(?:(a)|b)*\1c/ reaches the c.
    expectResults({
        { "[/a[a-z]{2,4}?/.exec('abcdefg'), /(aa|aabaac|ba|b|c)*/.exec('aabaac'), /(ab){1,2}?c/.exec('abababc'), "
          "/(a*)*b/.exec('aab'), /(?:a?){3}b/.exec('ab'), /.*?b/.exec('abab')].join()",
            "abc,aaba,ababc,aab,ab,ab" },
        { R"([/(?=(a+))a*b\1/.exec('baaabac'), /(?!(a)b)\1a./.exec('abac'), /(?:(a)|b)*\1c/.exec('abc'), )"
          R"(/^(a+)\1*,\1+$/.test('aaaa,aaaaaa'), /(é)\1/i.exec('éÉ')].join())",
            "aba,ac,abc,true,éÉ" },
        { R"([/[^a-c]/i.test('B'), /[а-я]/i.test('Ж'), /σ/i.test('ς'), /s/i.test('\u017f'), )"
          R"(/\ud800/.test('\ue000')].join())",
            "false,true,true,false,false" },
    });
}

TEST(RegExp, RefusesBadPatterns)
{
    // Only a pattern that is wrongly accepted, or fails with another error, adds to t, so an empty
    // result means each was refused. The last script nests 19999 balanced groups, too deep though
    // well formed.
    expectResults({
        { "p = ['(', 'a)(b', '[a', '*', 'a++', '(?i)a', '(*ANY)', '[b-a]', 'a{2,1}', '\\\\']; t = '';\nfor (i = 0; i < "
          "p.length; i++) try { new RegExp(p[i]); t += p[i] } catch (e) { if (e.name != 'SyntaxError') t += e } t",
            "" },
        { "try { /(/ } catch (e) { e.name }", "SyntaxError" },
        { "try { new RegExp(Array(20000).join('(') + Array(20000).join(')')) } catch (e) { e.name }", "SyntaxError" },
    });
}

TEST(RegExp, SearchesLongSubjects)
{
    // Array(n).join('-') gives n - 1 characters, so the matches fall on either side of position
    // 256. In the last script the 49999 spaces before x each start a match of \s+ that fails, and
    // the single space after x is found at 50000.
    expectResults({
        { "t = ''; for (n = 255; n < 259; n++) t += (Array(n).join('-') + 'ab').search(/ab/) + ' '; t + "
          "Array(513).join('-').search(/$/)",
            "254 255 256 257 512" },
        { R"(/^(.|\n)*$/.test(Array(50000).join('a\n')))", "true" },
        { R"(s = Array(50000).join(' ') + 'x '; [s.search(/\s+$/), s.search(/.*y/)].join())", "50000,-1" },
    });
}

TEST(RegExp, EndsAtTheRunLimit)
{
    OxaScript script;
    script.globalObject()->put("s", Oxa::String(QString(1'000'000, 'a')));
    const auto limit = limitRunsTo(std::chrono::milliseconds(50));
    // The subject is a million letters a, and each pattern needs a b that is not there. Matching
    // takes place within one statement, so the time has to be checked inside the matcher.
    for (const std::string pattern : { "/(?:(?=a*$)a)*b/", "/(a+)+b/", R"(/(a*)\1b/i)", "/a{500000}b/" })
        EXPECT_EQ(resultOf(script, pattern + ".test(s)"), "error: Error. Script ran too long") << pattern;
}

} // namespace
