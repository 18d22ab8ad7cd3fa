#include "tests/oxa/scripttest.h"

namespace {

using namespace Test;

TEST(String, ClampsPositions)
{
    expectResults({
        { "s = 'abc'; [s.charAt(), s.charAt(3), s.charAt(-1), s.charAt(4294967296), s.charCodeAt(1.9), "
          "s.charCodeAt(3)].join()",
            "a,,,,98,NaN" },
        { "s = 'abab'; [s.indexOf('b', 2), s.indexOf('a', -5), s.indexOf('a', 1e10), s.indexOf('', 9), "
          "s.indexOf('x')].join()",
            "3,0,-1,4,-1" },
        { "s = 'abab'; [s.lastIndexOf('a'), s.lastIndexOf('a', -1), s.lastIndexOf('a', NaN), s.lastIndexOf(''), "
          "s.lastIndexOf('b', 2)].join()",
            "2,0,2,4,1" },
        { "s = 'abc'; [s.substring(2, 0), s.substring(1, 1e10), s.substring(-1), s.substr(-2), s.substr(1, -1), "
          "s.substr(1, 1e10), s.substr(9)].join()",
            "ab,bc,abc,bc,,bc," },
    });
}

TEST(String, Splits)
{
    expectResults({
        { R"(['a,b,'.split(',').length, 'A1b22'.replace(/\d+/g,'#'), /^ab$/i.test('AB'), 'k=v'.split(/=/)[1], )"
          R"(/z/.exec('a')===null, /\u20ac/.test('\u00ac'), 'abc'.substring(2,0)].join(' '))",
            "3 A#b# true v true false ab" },
        { "[''.split('').length, ''.split(',').length, ''.split(/x*/).length, 'a,b'.split().length, 'a'.split(',', "
          "0).length].join()",
            "0,1,0,1,0" },
        { "['abc'.split(''), 'abc'.split('', 2), 'a,b,c'.split(/,/, 1), 'ab'.split(/a*?/), 'ab'.split(/a*/), "
          "'a-b'.split(/(-)/), 'a--b'.split('-', -1)].join('|')",
            "a,b,c|a,b|a|a,b|,b|a,b|a,,b" },
    });
}

TEST(String, SearchesAndReplaces)
{
    expectResults({
        { "['a,b,c'.replace(',', '$&'), 'abc'.replace('x', 1), 'aaa'.replace(/^a/g, '-'), 'abc'.replace(/b*/g, '-'), "
          "'aA'.replace(/a/gi, '')].join('|')",
            "a$&b,c|abc|-aa|-a--c-|" },
        { R"(['a1b2'.match(/\d/g), 'a'.match(/b/) === null, 'ab'.search(/b/), 'a'.search(/b/), )"
          R"(typeof 'a'.match('a'), typeof 'a'.search('a')].join())",
            "1,true,1,-1,undefined,undefined" },
        { "r = /a/; r.source = 'b'; 'ab'.search(r) + r.exec('ab')", "1a" },
    });
}

TEST(String, BuildsText)
{
    expectResults({
        { "String() + String(null) + String.fromCharCode(65, 65602) + 'aÉя'.toUpperCase() + 'AÉЯ'.toLowerCase()",
            "nullABAÉЯaéя" },
        { R"('x'.bold() + 'x'.fontsize(2) + 'x'.link('a "b">'))",
            R"(<B>x</B><FONT SIZE="2">x</FONT><a href="a &quot;b&quot;>">x</a>)" },
        { "o = {toString: function () { return 'ab' + 1 }, f: ''.indexOf}; o.f({toString: function () { return 'b' + 1 "
          "}})",
            "1" },
    });
}

} // namespace
