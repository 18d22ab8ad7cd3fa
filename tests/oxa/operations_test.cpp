/*
 * Checks comparison and conversion between types through scripts, then the special equality of
 * host objects. The last test places two host objects in one interpreter and changes their
 * properties between runs.
 */
#include "tests/oxa/scripttest.h"

namespace {

using namespace Test;

TEST(Operations, Compare)
{
    // null equals only undefined, so null == 0 is false, yet null >= 0 converts it to 0 and is
    // true.
    expectResults({
        { "[null == undefined, '1' == 1, true == 1, '0' == false, [1] == true, new String('a') == 'a', 0 === "
          "-0].join()",
            "true,true,true,true,true,true,true" },
        { "[null == 0, NaN == NaN, [] == [], 1 === '1', null === undefined, '1' == '1.0', [] == null].join()",
            "false,false,false,false,false,false,false" },
        { "['10' < '9', 10 < '9', NaN <= 1, NaN >= 1, 'a' > 1, null >= 0].join()",
            "true,false,false,false,false,true" },
    });
}

TEST(Operations, Convert)
{
    // Integers wrap modulo 2^32: -3e9 | 0 becomes -3000000000 + 4294967296 = 1294967296. In the
    // last script the left conversion throws, so the right one never counts up n.
    expectResults({
        { "[1 + '2', true + 1, null + 1, undefined + 1, {valueOf: function () { return 5 }} + 1, '3' - 1].join()",
            "12,2,1,NaN,6,2" },
        { "['7' % -2, '-7' % 2, '5' % 0, '1' / 0, [3] * '2'].join()", "1,-1,NaN,Infinity,6" },
        { "[4294967297 | 0, 2147483648 | 0, -3e9 | 0, '-3.9' | 0, NaN | 0, 1 / 0 | 0, 1e19 | 0, '-1' >>> 0].join()",
            "1,-2147483648,1294967296,-3,0,0,-1981284352,4294967295" },
        { "n = 0; a = {valueOf: function () { throw 1 }}; b = {valueOf: function () { n++ }}; try { a < b } catch (e) "
          "{} n",
            "0" },
    });
}

TEST(Operations, HostObjectsAreEqualByAPrimitiveKey)
{
    OxaScript script;
    {
        const Oxa::Entry entry(script);
        script.globalObject()->put("g", new Oxa::HostImp);
        script.globalObject()->put("h", new Oxa::HostImp);
    }
    EXPECT_EQ(resultOf(script, "g == h"), "false");
    // Equal primitive keys satisfy == but not ===; an object as key, tried next, has no effect.
    EXPECT_EQ(resultOf(script, "g['[[==]]'] = h['[[==]]'] = 'k'; [g == h, g === h].join()"), "true,false");
    EXPECT_EQ(resultOf(script, "g['[[==]]'] = h['[[==]]'] = h; [h == h, g == h].join()"), "true,false");
}

} // namespace
