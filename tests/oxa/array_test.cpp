/*
 * Runs short scripts against the Array built-in and compares the text of their results, covering
 * construction, copying, changes in place and sorting. The later tests bound cost as well:
 * comparisons in a sort, running time over huge lengths, and memory kept for deleted elements.
 * They set the run or memory limits before running the script.
 */
#include "oxa/collector.h"
#include "tests/oxa/scripttest.h"

#include <QScopeGuard>

#include <chrono>

namespace {

using namespace Test;

TEST(Array, ConstructsAndJoins)
{
    // A lone number sets the length without making elements, while the string '3' becomes an
    // element. A null separator is the text "null", and toString(';') applies its separator to the
    // outer array alone. An array that contains itself ends in a RangeError instead of endless
    // recursion.
    expectResults({
        { "[new Array(3).length, 0 in Array(3), new Array('3').length, Array(1, 2)].join(' ')", "3 false 1 1,2" },
        { "r = ''; try { new Array(-1) } catch (e) { r += e.name } try { Array(1.5) } catch (e) { r += e.name } r",
            "RangeErrorRangeError" },
        { "[null, undefined, 1].join('-') + [1, 2].join(null) + [1, [2, 3]].toString(';')", "--11null21;2,3" },
        { "a = []; a[0] = a; try { a.join() } catch (e) { e.name }", "RangeError" },
    });
}

TEST(Array, CopiesRanges)
{
    // The lengths add up as 3 + 2 + 1 + 1 = 7: arrays are spread one level deep, so [5] stays an
    // element, and holes stay holes. Slice bounds far outside the array are clamped to it.
    expectResults({
        { "a = [1,, 3].concat([4, [5]], 6, [,]); [a.length, 1 in a, a[4].length, a[5]].join()", "7,false,1,6" },
        { "a = [1, 2, 3]; [a.slice(-1), a.slice(0, -1), a.slice(1, 9).length, a.slice(2, 1), a.slice(-1e20, "
          "1e20)].join('|')",
            "3|1,2|2||1,2,3" },
    });
}

TEST(Array, ChangesInPlace)
{
    // The outer join runs after all the calls, so a plain a shows the final state, and a + ''
    // records the state in between. Reversing moves the hole from index 1 to 2, and unshift()
    // moves it on to 3. At 4294967295, the greatest length, push() fails and leaves the length
    // alone.
    expectResults({
        { "a = [1]; [a.push(2, 3), a.pop(), a.unshift(8, 9), a.shift(), a, typeof [].pop(), typeof "
          "[].shift()].join('|')",
            "3|3|4|8|9,1,2|undefined|undefined" },
        { "a = [1, 2, 3, 4]; [a.splice(1, 2, 'x'), a + '', a.splice(-1, 0, 5, 6), a + '', a.splice(2), a].join('|')",
            "2,3|1,x,4||1,x,5,6,4|5,6,4|1,x" },
        { "a = [1,, 3, 4]; a.reverse(); a.unshift(0); [a, 3 in a].join('|')", "0,4,3,,1|false" },
        { "o = {0: 'a', 1: 'b', length: 2, s: [].shift, p: [].push, j: [].join}; o.s() + (1 in o) + o.p('c') + o.j()",
            "afalse2b,c" },
        { "a = new Array(4294967295); try { a.push(1) } catch (e) { e.name + a.length }", "RangeError4294967295" },
    });
}

TEST(Array, Sorts)
{
    // Index -1 is a named property and takes no part in the sort. Undefined values go behind the
    // rest and holes behind those, so index 4 exists and 5 does not. A comparator that throws
    // leaves the array as it was, and one that empties it does not lose the result. With
    // inconsistent answers the sum 0 + ... + 39 = 780 checks that the elements survive.
    expectResults({
        { "var a=[0.3,0.1,0.2]; a[-1]=9; a.sort(function(p,q){return p-q}); a.length+':'+a.slice(-2)", "3:0.2,0.3" },
        { "a = ['z',, undefined, 10, 9, 1].sort(); [a, 4 in a, 5 in a, [].sort().length].join('|')",
            "1,10,9,z,,|true|false|0" },
        { "a = [2, 1, 3]; try { a.sort(function () { throw 1 }) } catch (e) {} a.join()", "2,1,3" },
        { "a = []; a[0] = a; b = [{ toString: function () { throw 1 } }, undefined,,]; [a.sort().length, "
          "b.sort().length].join()",
            "1,3" },
        { "a = [[3], [1], [2]]; a.sort(function (p, q) { a.length = 0; return p[0] - q[0] }).join()", "1,2,3" },
        { "a = []; for (i = 0; i < 40; i++) a[i] = i; a.sort(function () { return i++ % 3 - 1 }); eval(a.join('+'))",
            "780" },
    });
}

TEST(Array, SortsManyNumbersWithFewComparisons)
{
    const auto limit = limitRunsTo(std::chrono::seconds(100)); // For sanitized builds on a busy machine.
    // As 7919 shares no factor with 50000, the values are 0 to 49999 once each, so a sorted a[i]
    // equals i. The bound lies just above 50000 * log2(50000), about 780,000; a quadratic sort
    // would need over a billion comparisons.
    EXPECT_EQ(resultOf("var a = [], n = 0, ok = true; for (var i = 0; i < 50000; i++) a[i] = i * 7919 % 50000;"
                       "a.sort(function (p, q) { n++; return p - q }); for (i = 0; i < 50000; i++) ok = ok && a[i] == "
                       "i; ok && n < 800000"),
        "true");
}

TEST(Array, LoopsOverAHugeLengthEndAtTheRunLimit)
{
    const auto limit = limitRunsTo(std::chrono::milliseconds(50));
    // 4e9 is still a valid length, so the constructor succeeds and it is the method that must be
    // stopped.
    for (const std::string call :
        { "join('')", "concat()", "reverse()", "shift()", "slice(0)", "sort()", "splice(0, 4e9)", "unshift(1)" })
        EXPECT_TRUE(resultOf("new Array(4e9)." + call).starts_with("error: ")) << call;
}

// A table of callbacks by serial number, each deleted when it has been called, holds a few elements at any time.
TEST(Array, DeletedElementsGiveBackTheirRoom)
{
    using Oxa::Collector;
    const auto limit = limitRunsTo(std::chrono::seconds(100)); // For sanitized builds on a busy machine.
    // The limits are shared by the whole process, so they are put back however the test ends.
    const auto restore = qScopeGuard([] { Collector::setLimits(Collector::maxObjects, Collector::maxBytes); });
    // That is 4,194,304 bytes: a million elements kept at even 8 bytes each would not fit.
    Collector::setLimits(Collector::maxObjects, 4 << 20);
    // In the second script deletion trails by three, so the last three elements remain, listed
    // from newest to oldest. In the third the last index is 199999 * 9 = 1799991, which makes the
    // length 1799992 although the element is gone.
    const ::Test::ScriptCase cases[] = {
        { "var a = []; for (var i = 0; i < 1e6; i++) { a[i] = i; delete a[i] } a.length", "1000000" },
        { "var a = []; for (var i = 0; i < 1e6; i++) { a[i] = {}; if (i >= 3) delete a[i - 3] } a.length + ' ' + "
          "(function () { var s = ''; for (var k in a) s += k + ','; return s })()",
            "1000000 999999,999998,999997," },
        { "var a = []; for (var i = 0; i < 2e5; i++) { a[i * 9] = i; delete a[i * 9] } a.length", "1799992" },
    };
    for (const ::Test::ScriptCase& testCase : cases) // Once each: a collection at every statement takes too long.
        EXPECT_EQ(resultOf(testCase.code), testCase.expected) << testCase.code;
    // Elements that stay keep their values and their order among the named properties.
    EXPECT_EQ(resultOf("var a = []; for (var i = 0; i < 5000; i++) a.push(i); a.x = 1; a[5000] = 1;"
                       "for (i = 10; i < 5000; i++) delete a[i]; a[3] = 9; a[6000] = 5; var s = '';"
                       "for (var k in a) s += k + ','; s + ' ' + a.length + ' ' + a.slice(0, 11)"),
        "6000,5000,x,9,8,7,6,5,4,3,2,1,0, 6001 0,1,2,9,4,5,6,7,8,9,");
    // An element put back after the move, with nothing else ever made, is still the newest.
    EXPECT_EQ(resultOf("var a = []; for (var i = 0; i < 2000; i++) a.push(i); for (i = 0; i < 1995; i++) delete a[i];"
                       "a[5] = 1; a[1200] = 2; a[1996] = 3; var s = ''; for (var k in a) s += k + ','; s"),
        "1200,5,1999,1998,1997,1996,1995,");
}

} // namespace
