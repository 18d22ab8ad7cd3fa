/*
 * Runs short scripts through the interpreter and compares the text each one yields with the text
 * expected. A test is mostly a table of script and result pairs handed to expectResults. Scripts
 * often join several values with commas, where undefined and null leave an empty item, so a
 * trailing comma in a result is itself a check. An uncaught error appears as "error: " followed by
 * the error's name and message.
 */
#include "tests/oxa/scripttest.h"

using Test::expectResults;

TEST(Evaluation, AppliesOperators)
{
    // Shift counts wrap at 32, so 1 << 32 is 1, and >>> reads -8 as 4294967288, which halves to
    // 2147483644. The remainder takes the sign of its left operand: -4 % 2 is -0, which only the
    // division 1 / -0 = -Infinity reveals. 5++ yields 5 instead of an error, and of two equal keys
    // in an object literal the later wins.
    expectResults({
        { "[-8 >>> 1, -1 >>> 0, 1 << 32, -8 >> 1, 1 << 31, ~5, 6 & '3', 6 ^ 3, 4 | true].join()",
            "2147483644,4294967295,1,-4,-2147483648,-6,2,5,5" },
        { "[7 % -2, -7 % 2, 5.5 % 2, 5 % 0, 1 / (-4 % 2), '6' / '3', '3' - 1, 1 + '2'].join()",
            "1,-1,1.5,NaN,-Infinity,2,2,12" },
        { "[NaN <= 1, 'x' >= 1, '10' < '9', 10 < '9', 'b' > 'a', null == undefined, 1 !== '1'].join()",
            "false,false,true,false,true,true,true" },
        { "[typeof nothing, typeof null, typeof {}, typeof Date, typeof '', typeof 1, typeof !1, void 0].join()",
            "undefined,object,object,function,string,number,boolean," },
        { "var x = 7, o = { p: '1' }; x %= 4; x <<= 2; x -= 1; o.p++; o['p'] *= 3; [x++, --x, o.p, 5++].join()",
            "11,11,6,5" },
        { "[0 || 'a', '' && bad(), 0 ? bad() : 2, (1, 3)].join()", "a,,2,3" },
        { "function F() {} var f = new F; [f instanceof F, f instanceof Object, 1 instanceof F, 'toString' in "
          "f].join()",
            "true,true,false,true" },
        { "var v = 1; g = 2; [delete v, delete g, typeof g, delete nothing, delete 5].join()",
            "false,true,undefined,true,true" },
        { "var o = { 1: 'a', '': 'b', k: 1, k: 2 }; o['1'] + o[''] + o.k", "ab2" },
    });
}

TEST(Evaluation, GoesFromLeftToRight)
{
    // Each operand logs its letter when it is converted to a number, not when it is created, so
    // the log records the order of conversions.
    const std::string noisy = "var log = ''; function n(s) { return { valueOf: function () { log += s; return 1 } } }";
    // The left value is read before the right side runs: x == (x = 2) compares 1 with 2, and x +=
    // (x = 5) adds 5 to the old 1, giving 6.
    expectResults({
        { "var x = 1; x == (x = 2)", "false" },
        { "function f(x) { x += (x = 5); return [x, x++, x].join() } f(1)", "6,6,7" },
        { noisy + "n('a') << n('b'); n('c') * n('d'); n('e') + n('f'); log", "abcdef" },
        // Each left operand is held by nothing else while the right one runs statements.
        { "function s(t) { var u = t + '!'; return u } [s('a') + s('b'), [s('c')][s('').length - 1]].join()",
            "a!b!,c!" },
    });
}

TEST(Evaluation, ReportsMisuse)
{
    // Non-objects and objects of the wrong kind get different messages: (1)() is no object, while
    // ({})() is an object that does not allow calls. Calling an unknown name fails at the lookup,
    // hence a ReferenceError and not a TypeError.
    expectResults({
        { "nothing", "error: ReferenceError. Can't find variable: nothing" },
        { "nothing()", "error: ReferenceError. Can't find variable: nothing" },
        { "null.p", "error: TypeError. Null value" },
        { "var u; u[0] = 1", "error: TypeError. Undefined value" },
        { "new 5", "error: TypeError. Expression is no object. Cannot be new'ed" },
        { "new Math", "error: TypeError. Expression is no constructor." },
        { "(1)()", "error: TypeError. Expression is no object. Cannot be called." },
        { "({})()", "error: TypeError. Expression does not allow calls." },
        { "'x' in 5", "error: TypeError. Shift expression not an object into IN expression." },
        { "1 instanceof 2", "error: TypeError. Called instanceof operator on non-function object." },
        { "function F() {} F.prototype = 1; ({}) instanceof F",
            "error: TypeError. Invalid prototype encountered in instanceof operation." },
        { "function f() {} f() = 1", "error: ReferenceError. Invalid reference." },
        { "+{ valueOf: 1, toString: 2 }", "error: TypeError. No default value" },
        { "for (;;) continue nowhere", "error: SyntaxError. Label not found in containing block" },
        { "a: a: ;", "error: SyntaxError. Duplicated label found" },
    });
}

TEST(Evaluation, HasNoEffectAfterAnError)
{
    // No function bad exists, so calling it raises a ReferenceError inside each snippet. What
    // follows in the snippet would call f, change x or delete o.p if evaluation went on. In the
    // isNaN case the conversion by valueOf must wait until the whole argument list has been
    // evaluated.
    for (const std::string code : { "x = bad()", "x += bad()", "var x = bad()", "o.p = bad()", "o[bad()] = 2",
             "[bad(), x++]", "bad() + delete o.p", "f(bad())", "new f(bad())", "-bad() + f()",
             "if (bad()) f(); else f()", "while (!bad()) f()", "for (bad();;) f()", "switch (bad()) { default: f() }",
             "with (bad()) f()", "for (x in bad()) f()", "!bad() ? f() : f()", "isNaN({ valueOf: f }, bad())" }) {
        // An x of 'ran' betrays a call to f. Reading o.undefined shows whether o[bad()] = 2 stored
        // under the name of a failed key.
        const std::string script = "var x = 1, o = { p: 1 }; function f() { x = 'ran' }"
                                   "try { "
            + code + " } catch (e) { r = e.name } r = [r, x, o.p, o.undefined].join();";
        // The second run wraps the script in a function, making x, o and f locals. The undeclared
        // r stays global and can be read after the call.
        expectResults(
            { { script, "ReferenceError,1,1," }, { "(function () { " + script + " })(); r", "ReferenceError,1,1," } });
    }
}

TEST(Statements, DirectControl)
{
    // The default clause stands in the middle on purpose: c(4) matches no case, enters at default
    // and falls through into case 3, giving d3. Matching is strict, so the string '1' takes the
    // same path.
    const std::string choose = "function c(v) { var s = ''; switch (v) { case 1: s += 1; case 2: s += 2;"
                               "default: s += 'd'; case 3: s += 3; break; case 5: s += 5 } return s }";
    // In the first script, continue a leaves the switch and resumes the loop although a is the
    // outer of two labels: rounds 0, 1 and 2 add xd, d and z. The eval row fixes which statement
    // gives a program its value: var and the do loop leave the earlier one in place, and finally
    // does not override the 5 from its try block.
    expectResults({
        { "var t=''; a: b: for(var i=0;i<3;i++){ switch(i){case 0: t+='x'; default: t+='d'; continue a; case 2: "
          "t+='z'} }"
          "function h(p){var p; q=1; var q; return p} t+h(5)+typeof q",
            "xddz5undefined" },
        { choose + "[c(2), c(3), c(4), c(5), c('1')].join()", "2d3,3,d3,5,d3" },
        { "var s = ''; o: while (1) { do { s += 'a'; if (s.length > 2) break o; continue } while (0); s += 'b' } s",
            "aba" },
        { "var s = 'a'; l: { s += 'b'; break l; s += 'c' } s", "ab" },
        { "1; break; 2", "1" },
        { "return 3; 4", "3" },
        { "[eval('1; var x'), eval('2; do 3; while (0)'), eval('4; try { 5 } finally { 6 }'), eval('')].join()",
            "1,2,5," },
    });
}

TEST(Statements, HandleExceptions)
{
    // A finally block that ends normally keeps the pending throw, return or break, while one that
    // throws or returns replaces it. In the last script the finally block has a loop and break of
    // its own, which must not use up the pending break a; otherwise 'lost' would be thrown.
    expectResults({
        { "var x=1,r=[]; try{x=null.y}catch(e){r.push(e.name)} function f(){f()} try{f()}catch(e){r.push(e.name)}"
          "try{throw new Error('m')}catch(e){r.push(e.message)} finally{r.push(x)} r.join()",
            "TypeError,RangeError,m,1" },
        { "var s = ''; try { try { throw ['t'] } finally { s += 'a'; s += 'b' } } catch (e) { s += e } s", "abt" },
        { "1; try { 2; throw 0 } catch (e) {}", "1" },
        { "try { throw 1 } finally { throw 2 }", "error: 2" },
        { "function f() { try { return ['r'] } finally { 1; 2 } } f()", "r" },
        { "function f() { try { throw 1 } finally { return 2 } } f()", "2" },
        { "a: for (;;) { for (;;) { try { break a } finally { for (;;) break } } throw 'lost' } 'out'", "out" },
    });
}

TEST(Variables, ResolveToTheNearestDeclaration)
{
    // An initialiser in a var statement writes to the nearest holder of the name, even a with
    // object or a catch variable: with o = { v: 1 }, var v = 2 sets o.v and leaves the outer v
    // undefined. The with scope keeps the object itself, so reassigning o in the initialiser still
    // stores 3 in the old object, seen through p.
    expectResults({
        { "function a(x) { return function (unused) { return function (z) { return function () { return x++ + z } } } }"
          "var f = a(1)()(10); f(); f()",
            "12" },
        { "function f() { return g() + typeof v; function g() { return 1 } function g() { return 2 } var v = 1, g } "
          "f()",
            "2undefined" },
        { "function f(x, y) { var o = { x: 1 }; with (o) { x = 2; y = 3; var z = x } return [x, y, z, o.x].join() } "
          "f(0)",
            "0,3,2,2" },
        { "function f(x) { with ({ y: 2 }) return function () { return x + y } } f(1)()", "3" },
        { "function f(e, x) { try { throw 2 } catch (e) { var g = function () { return [e, x] } } return g() + ',' + e "
          "}"
          "f(1, 3)",
            "2,3,1" },
        { "function f(x) { return function () { try { throw 1 } catch (e) { return x + e } } } f(2)()", "3" },
        { "function f(v) { return function () { eval('var v = v0'); return function () { return v } } }"
          "var v0 = 5; f(1)()()",
            "5" },
        { "function f(x) { return function () { return eval('x += 1') } } f(1)()", "2" },
        { "function f(x) { eval('var x; var y = x; function g() { return y }'); return g() } f(4) + typeof y",
            "4undefined" },
        { "var run = eval; function f(x) { run('x += 1'); return x } f(1)", "2" },
        { "var o = { v: 1 }; with (o) { var v = 2 } [o.v, v].join()", "2," },
        { "function f() { var o = { v: 1 }; with (o) { var v = 2, w = v } return [o.v, v, w, o.w].join() } f()",
            "2,,2," },
        { "var o = { v: 1 }, p = o; with (o) { var v = (o = {}, 3) } [p.v, o.v, v].join()", "3,," },
        { "try { throw 1 } catch (e) { var e = 2, f = e } [typeof e, f].join()", "undefined,2" },
        { "var x = 1; eval('var x'); NaN = undefined = 2; var Infinity = 3; [x, NaN, undefined, Infinity].join()",
            "1,NaN,,Infinity" },
    });
}

TEST(Functions, ReceiveArgumentsAndThis)
{
    // The arguments object is separate from the parameters: writing arguments[0] leaves a alone,
    // and the reverse. For duplicate parameters the last value counts, so f(1, 2, 3) sees a as 2.
    // The function's own arguments property follows the running call: after the inner f(0) returns
    // it shows 1 again, and null once no call is left.
    expectResults({
        { "function f(a, a) { arguments[0] = 9; return [a, arguments.length, arguments[2], arguments.callee == f] }"
          "f(1, 2, 3).join()",
            "2,3,3,true" },
        { "function f(a) { a = 5; return eval('arguments[0]') } f(1)", "1" },
        { "function f() { return [arguments instanceof Object, arguments.constructor == Object, arguments + ''] }"
          "f().join()",
            "true,true,[object Object]" },
        { "function f(n) { if (n) f(0); return f.arguments[0] } var s = f(1) + ' ' + f.arguments;"
          "for (var k in f) s += ' ' + k; s",
            "1 null arguments prototype" },
        { "var s = [typeof Math.max.arguments]; Math.max(1); var g = function () {}; g();"
          "for (var k in Math.max) s.push(k); for (k in g) s.push(k); s.push(g.arguments); s.join()",
            "undefined,arguments,arguments,prototype," },
        { "var g = this, o = { f: function () { return this == g } }; function l(f) { return f() }"
          "with (o) var w = f(); [(o.f)(), (0, o.f)(), l(o.f), w].join()",
            "false,true,true,false" },
        { "String.prototype.kind = function () { return typeof this }; 'a'.kind()", "object" },
        { "function named(a) {} [named, function () {}, named.length].join()",
            "function named(),(Internal function),1" },
    });
}

TEST(Functions, Construct)
{
    // A constructor's returned object replaces the new one, but a returned 1 is ignored. Functions
    // built from text see the global scope, so x is 'global' despite the parameter x of f. With
    // both parts malformed, the body's error is the one reported.
    expectResults({
        { "function F(a, b) { this.a = a } var o = new F(3); [o.a, o.constructor == F, F.length].join()", "3,true,2" },
        { "function F() {} F.prototype = {}; F.prototype.constructor = F; new F().constructor == F", "true" },
        { "function F() { return F } function G() { return 1 } [new F == F, typeof new G].join()", "true,object" },
        { "var x = 'global'; function f(x) { return Function('a,\\tb', 'c, ', 'return a + b + c + x') } f(0)(1, 2, 3)",
            "6global" },
        { "var F = new Function; [F(), F.length, new F().constructor == F].join()", ",0,true" },
        { "Function('1a', '')", "error: SyntaxError. Syntax error in parameter list" },
        { "Function('1a', '}')", "error: SyntaxError. Syntax error in function body" },
        { "RegExp = 1; /a/.test('a')", "true" },
    });
}
