#include "tests/oxa/scripttest.h"

namespace {

using namespace Test;

TEST(RegExp, KeepsItsPlaceWhenGlobal)
{
    expectResults({
        { R"(r = /\d/g; t = ''; while ((m = r.exec('a1b2')) != null) t += m + r.lastIndex; t + r.lastIndex)", "12240" },
        { "r = /a/g; r.lastIndex = 10; [r.test('aaa'), r.lastIndex, /x*/.test(''), new RegExp('a').ignoreCase, typeof "
          "RegExp('a')].join()",
            "false,0,true,false,undefined" },
        { "r = /a/; r.lastIndex = 1; r.test('a') + '' + new RegExp('a+', 'mxig')", "true/a+/gim" },
    });
}

TEST(RegExp, FollowsTheScriptSyntax)
{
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

TEST(RegExp, RefusesBadPatterns)
{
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
    expectResults({
        { "t = ''; for (n = 255; n < 259; n++) t += (Array(n).join('-') + 'ab').search(/ab/) + ' '; t + "
          "Array(513).join('-').search(/$/)",
            "254 255 256 257 512" },
        { R"(/^(.|\n)*$/.test(Array(50000).join('a\n')))", "true" },
        { "try { /(a+)+b/.test(Array(50).join('a') + '-b') } catch (e) { e.name }", "RangeError" },
    });
}

} // namespace
