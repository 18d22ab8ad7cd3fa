/*
 * Drives the interpreter from the host's side: outcome reporting, nested and ended runs, access
 * checks, garbage collection and resource limits. Many tests install a C++ callback as the script
 * function host, which lets them act or measure in the middle of a run. The limit tests bring
 * time, heap, string length or stack to its bound and expect an ordinary script error or a failed
 * evaluation. Several of them continue with the same interpreter afterwards, to show that it still
 * works.
 */
#include "oxa/function.h"
#include "oxa/heldbytes.h"
#include "tests/oxa/scripttest.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using namespace Oxa;
using namespace std::chrono_literals;
using Test::limitRunsTo;
using Test::resultOf;

namespace {

// Bridges a script call to a C++ closure. The arguments are ignored, but they are still evaluated
// and passed, which some tests use to create objects and hand them over.
class HostFunction final : public InternalFunctionImp {
public:
    explicit HostFunction(std::function<void()> action)
        : m_action(std::move(action))
    {
    }

    Completion execute(const List&) override
    {
        m_action();
        return Completion();
    }

private:
    std::function<void()> m_action;
};

// The closures used here mostly capture the caller's locals by reference, so those locals must
// exist for as long as a script can call host.
void defineHost(OxaScript& script, std::function<void()> action)
{
    const Entry entry(script);
    script.globalObject()->put("host", new HostFunction(std::move(action)));
}

// Shows from outside whether the collector has destroyed the object. The flag is held by
// reference, so it must outlive the object, whose destructor writes to it.
class Watched final : public HostImp {
public:
    explicit Watched(bool& isAlive)
        : m_isAlive(isAlive)
    {
        m_isAlive = true;
    }
    ~Watched() override { m_isAlive = false; }

private:
    bool& m_isAlive;
};

std::string repeated(const std::string& text, int count)
{
    return QByteArray::fromStdString(text).repeated(count).toStdString();
}

} // namespace

TEST(Interpreter, ReportsTheOutcome)
{
    OxaScript script;
    EXPECT_FALSE(script.evaluate("\ny=1; #"));
    EXPECT_EQ(script.errorType(), 99);
    EXPECT_EQ(script.errorMsg().qstring(), "Parse error at line 2");
    EXPECT_TRUE(script.checkSyntax("y = 2"));
    EXPECT_EQ(resultOf(script, "typeof y"), "undefined");

    testing::internal::CaptureStderr();
    // The error's line is taken from the thrown object's own line property, here 7, and not from
    // the place of the throw.
    EXPECT_FALSE(script.evaluate("throw { name: 'N', message: 'M', line: 7 }"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "JS: Uncaught exception. N. M\n");
    EXPECT_EQ(script.errorLine(), 7);

    EXPECT_TRUE(script.evaluate("1"));
    // Only a return statement sets the return value; the value of a plain expression does not
    // count. The line number of the earlier error is cleared too.
    EXPECT_TRUE(script.returnValue().isNull());
    EXPECT_EQ(script.errorLine(), -1);
    EXPECT_FALSE(script.returned());
    EXPECT_TRUE(script.evaluate("function twice(n) { return n.p * 2 } return 5"));
    EXPECT_EQ(script.returnValue().toNumber(), 5);
    EXPECT_TRUE(script.returned());
    EXPECT_TRUE(script.evaluate("twice({ p: 1 })"));
    EXPECT_FALSE(script.returned()); // The function's return is not the program's.

    // An unknown function and one that throws both make call fail. With a null argument, n.p
    // inside twice raises the error.
    EXPECT_FALSE(script.call("missing", {}));
    EXPECT_FALSE(script.call("twice", { Null() }));
    EXPECT_TRUE(script.call("twice", { Number(1) })); // The exception has not stayed behind.
}

TEST(Interpreter, DeclaresVariablesInTheThisObject)
{
    OxaScript script;
    const Object element = Object::create(ObjectClass);
    element.put("id", Number(4));
    const QString code = u"var x = id + this.id; '\u20ac' + x"_qs;
    // The element is both this and a scope of the run: id and this.id each give 4, so x is 8, and
    // var creates x on the element. The next run has neither, hence "undefinedundefined" below.
    ASSERT_TRUE(script.evaluate(element, code.constData(), code.size()));
    EXPECT_EQ(script.returnValue().toString().view(), u"\u20ac8");
    EXPECT_TRUE(element.hasProperty("x"));
    EXPECT_EQ(resultOf(script, "typeof x + typeof this.id"), "undefinedundefined");
}

TEST(Interpreter, KeepsNestedRunsApart)
{
    // Collecting at each statement exposes a value that a suspended run needs but that nothing
    // keeps alive.
    const auto collecting = ::Test::collectAtEveryStatement();
    OxaScript script;
    defineHost(script, [&] {
        // A nested run in the same interpreter starts from the global scope, so the parameter of
        // the suspended function o.f must be out of its sight.
        EXPECT_EQ(resultOf(script, "typeof local"), "undefined");
        // The error is raised before the other interpreter runs. That run must neither see nor
        // clear it, since it is due to reach the catch block around host() in the outer script.
        Error::create(TypeError, "pending");
        EXPECT_EQ(resultOf("var where = 'other'; where"), "other");
        EXPECT_EQ(OxaScript::current(), &script);
    });
    EXPECT_EQ(resultOf(script,
                  "var where = 'here', o = { p: 1, f: function (local) {"
                  "try { host() } catch (e) { return [e.message, where, this.p].join() } } }; o.f(1)"),
        "pending,here,1");
}

TEST(Interpreter, RefusesANinthNestedEvaluation)
{
    OxaScript script;
    int refusals = 0;
    // The outer run is the first level and sets depth to 1. Each nested evaluation adds one before
    // calling host again, so the eighth leaves 8 and the ninth is refused before its increment.
    // The refusal stays inside the callback, so the other levels finish normally.
    defineHost(script, [&] { refusals += !script.evaluate("depth++; host()"); });
    EXPECT_EQ(resultOf(script, "var depth = 1; host(); depth"), "8");
    EXPECT_EQ(refusals, 1);
}

TEST(Interpreter, FunctionsOutliveTheirInterpreter)
{
    const auto collecting = ::Test::collectAtEveryStatement();
    OxaScript a;
    ASSERT_TRUE(a.evaluate("function mk(){var n=41; return function(){return ++n}} var c=mk();"));
    {
        OxaScript b;
        ASSERT_TRUE(b.evaluate("return function(){return 7}"));
        // The function is now held by the global object of a and has to keep working after b is
        // destroyed at the end of this block.
        a.globalObject()->put("g", b.returnValue());
    }
    EXPECT_EQ(resultOf(a, "c()+','+g()"), "42,7");
}

TEST(Interpreter, AbortsAScriptWhoseInterpreterEnds)
{
    // The interpreter is destroyed during its own run, once directly by its callback and once from
    // within a run of a second interpreter, which must itself go on.
    for (const bool fromAnotherPage : { false, true }) {
        auto script = std::make_unique<OxaScript>();
        bool isAlive = false;
        int calls = 0;
        script->globalObject()->put("watched", new Watched(isAlive));
        OxaScript other;
        defineHost(other, [&] { script.reset(); });
        defineHost(*script, [&] {
            ++calls;
            if (fromAnotherPage)
                EXPECT_EQ(resultOf(other, "host(); 'goes on'"), "goes on");
            else
                script.reset();
        });
        // The second call, the catch block and the finally block would each raise the count above
        // 1 if any script code ran after the interpreter ended.
        EXPECT_FALSE(script->evaluate("try { host(); host() } catch (e) { host() } finally { host() }"));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(isAlive);
    }
}

TEST(Interpreter, StartsAfreshAfterClear)
{
    OxaScript script;
    bool isAlive = false;
    // As the prototype of the global object, the watched object is freed only if clear lets go of
    // the old global object, which the function cycle refers back to through its scope.
    script.globalObject()->setPrototype(new Watched(isAlive));
    ASSERT_TRUE(script.evaluate("var old = 1; function cycle() { return cycle }"));
    script.clear();
    EXPECT_FALSE(isAlive);
    EXPECT_EQ(resultOf(script, "typeof old"), "undefined");
}

TEST(GlobalObject, SharesNamesWithTheWindowAndAsksBeforeForeignAccess)
{
    OxaScript page;
    const Object window = new HostImp;
    bool isAllowed = false;
    page.globalObject()->setPrototype(window);
    // The test is consulted on access and not just once here: flipping the flag later opens the
    // page without installing anything anew.
    page.globalObject()->setAccessTest([&] { return isAllowed; });
    ASSERT_TRUE(page.evaluate("var secret = 1; assigned = 2"));
    EXPECT_EQ(resultOf(page, "var assigned; assigned"), "2");
    EXPECT_TRUE(window.hasProperty("assigned"));

    OxaScript visitor;
    visitor.globalObject()->put("w", page.globalObject());
    const std::string probe = "var s = ''; for (var k in w) s += k; [w.secret, 'eval' in w, s].join()";
    // Refusal is silent: the read gives undefined, the in operator false and the enumeration no
    // names. The assignment below is dropped as well, since secret is still 1 once access is
    // allowed.
    EXPECT_EQ(resultOf(visitor, probe), ",false,");
    EXPECT_EQ(resultOf(visitor, "w.secret = 9; delete w.eval"), "false");
    isAllowed = true;
    EXPECT_EQ(resultOf(visitor, probe), "1,true,secretassigned");
}

TEST(Collector, KeepsWhatHandlesAndRootMarkersHold)
{
    const OxaScript script;
    // Static, because the root marker stays registered beyond this test and may still read the
    // pointer; it also lets the lambda do without a capture.
    static const Imp* marked = nullptr;
    Collector::addRootMarker([] { Collector::mark(marked); });
    bool pinnedIsAlive = false;
    bool markedIsAlive = false;
    List list { new Watched(pinnedIsAlive) };
    marked = new Watched(markedIsAlive);

    Collector::collect();
    EXPECT_TRUE(pinnedIsAlive && markedIsAlive);
    list.clear();
    marked = nullptr;
    Collector::collect();
    EXPECT_FALSE(pinnedIsAlive || markedIsAlive);
}

TEST(Collector, RunsWhileAScriptDoes)
{
    const auto limit = limitRunsTo(100s);
    OxaScript script;
    size_t mostObjects = 0;
    defineHost(script, [&] { mostObjects = std::max(mostObjects, Collector::objectCount()); });
    // The sum of 0 to 1999999 is 1999999 * 2000000 / 2 = 1999999000000. A value lost to a
    // collection during the loop would change it.
    EXPECT_EQ(resultOf(script, "var s=0; for (var i=0;i<2000000;i++) s+=i; host(); s"), "1999999000000");
    EXPECT_EQ(resultOf(script, "for (i = 0; i < 520000; i++) host({}); i"), "520000");
    // The second loop alone creates 520000 objects, so a low peak shows that garbage is collected
    // while the script still runs.
    EXPECT_LT(mostObjects, Collector::maxObjects / 10);
}

TEST(Collector, WalksLongChainsWithoutRecursing)
{
    const auto limit = limitRunsTo(100s);
    OxaScript script;
    defineHost(script, [] { Collector::collect(); });
    std::string names;
    // Builds v0,v1,...,v99999 as one text, used both as a parameter list and as a var list.
    for (int index = 0; index < 100'000; ++index)
        names += (index ? ",v" : "v") + std::to_string(index);
    script.globalObject()->put("names", String(QString::fromStdString(names)));
    // Each script builds one very long chain, through properties, array items, closures or name
    // lists, and collects in the middle. Marking with one native call per link would exhaust the
    // stack. Counting the links afterwards shows that none was freed too early.
    for (const auto& [code, expected] : std::initializer_list<::Test::ScriptCase> {
             { "var p = null; for (var i = 0; i < 400000; i++) p = { next: p };"
               "host(); for (var n = 0; p; p = p.next) n++; n",
                 "400000" },
             { "var p = []; for (var i = 0; i < 400000; i++) p = [p]; host(); for (var n = 0; p.length; p = p[0]) n++; "
               "n",
                 "400000" },
             { "var f = function () { return 0 };"
               "for (var i = 0; i < 80000; i++) f = (function (g) { return function () { return g } })(f);"
               "host(); for (var n = 0; f(); f = f()) n++; n",
                 "80000" },
             { "var f = Function(names, 'return v99999'); eval('var ' + names); host(); f.length + typeof v99999",
                 "100000undefined" },
         })
        EXPECT_EQ(resultOf(script, code), expected) << code;
    script.clear(); // Frees the chains, and the parameter and variable lists with their trees.
    EXPECT_LT(Collector::objectCount(), 1000u);
}

TEST(Collector, CountsSyntaxTreesArgumentsAndVariables)
{
    const auto limit = limitRunsTo(100s);
    OxaScript script;
    size_t mostBytes = 0;
    defineHost(script, [&] { mostBytes = std::max(mostBytes, HeldBytes::total()); });
    // The peak is sampled only when the script calls host, so each snippet has to call it at the
    // moment its memory is in use.
    const auto peakOf = [&](const std::string& code) {
        mostBytes = 0;
        EXPECT_TRUE(script.evaluate(QString::fromStdString(code)));
        return mostBytes;
    };
    const size_t oneTree = peakOf("var text = '" + repeated("a;", 2000) + "'; host(Function(text))");
    EXPECT_GT(oneTree, 200'000u);
    // Twenty trees stay below the size of ten, which requires that dropped trees are counted and
    // collected along the way.
    EXPECT_LT(peakOf("for (var i = 0; i < 20; i++) host(Function(text))"), 10 * oneTree);

    Collector::collect();
    // A lower bound for 500 calls in progress at once with 1000 values each. With 8 byte values
    // that is 4000000 bytes.
    const size_t stackBytes = 500 * 1000 * sizeof(Value);
    EXPECT_GT(peakOf("function f(n) { n ? f(n - 1" + repeated(", 0", 1000) + ") : host() } f(500)"), stackBytes);
    std::string variables;
    for (int index = 0; index < 1000; ++index)
        variables += "var v" + std::to_string(index) + ";";
    // The declarations stand after the return and are never reached, yet their variables take up
    // room from the start of each call.
    EXPECT_GT(peakOf("function f(n) { n ? f(n - 1) : host(); return;" + variables + "} f(500)"), stackBytes);
}

TEST(Limits, EndARunThatTakesTooLong)
{
    const auto limit = limitRunsTo(100ms);
    OxaScript script;
    defineHost(script, [&] { script.evaluate("for (;;);"); });
    // The second script tries to swallow the end of the run with catch and finally, and the third
    // has the limit strike in a nested run. A fresh run afterwards has its full time again.
    for (const char* code :
        { "while(1);", "for (;;) try { for (;;); } catch (e) {} finally { continue }", "host(); 1" }) {
        EXPECT_FALSE(script.evaluate(code)) << code;
        EXPECT_EQ(script.errorType(), 99);
        EXPECT_EQ(resultOf(script, "1+1"), "2");
    }
}

TEST(Limits, EndASingleLongStatement)
{
    OxaScript script;
    const UString zeros = QString(1 << 20, '0');
    script.globalObject()->put("s", String(zeros));
    // As long as the zeros and different only in the last character, so each comparison has to
    // read the strings to their end.
    script.globalObject()->put("t", String(QString((1 << 20) - 1, '0') + '1'));
    script.globalObject()->put("text", String(QString("a;").repeated(5'000'000)));
    // The long functions are defined before the limit is set, because parsing them could itself
    // exceed 50 ms. One call of convert then reads 20000 strings of 1048576 digits in a single
    // statement, so the time has to be checked inside a statement too.
    ASSERT_TRUE(script.evaluate(QString::fromStdString("function convert(s) { return [" + repeated("+s,", 20'000)
        + "] } function choose(s, t) { switch (s) {" + repeated("case t:", 20'000) + "} }")));

    const auto limit = limitRunsTo(50ms);
    for (const char* code : { "convert(s)", "choose(s, t)", "Function(text)" })
        EXPECT_EQ(resultOf(script, code), "error: Error. Script ran too long") << code;
}

TEST(Limits, DoNotCountDialogs)
{
    const auto limit = limitRunsTo(500ms);
    OxaScript script;
    defineHost(script, [&] {
        // The endless inner script uses up a whole 500 ms by itself. Without the pause, that time
        // would count against the outer run and its loop would not finish.
        const RunLimitPause pause;
        EXPECT_FALSE(script.evaluate("for (;;);")); // A timer's script, which has a limit of its own.
    });
    EXPECT_EQ(resultOf(script, "host(); for (var i = 0; i < 200; i++); i"), "200");
}

TEST(Limits, TurnAFullHeapIntoAnError)
{
    // The limits are shared by all interpreters, so they are restored however the test ends.
    const auto restore = qScopeGuard([] { Collector::setLimits(Collector::maxObjects, Collector::maxBytes); });
    const std::string outOfMemory = "error: Error. Out of memory";
    Collector::setLimits(5000, Collector::maxBytes);
    EXPECT_EQ(resultOf("for (var list, i = 0; i < 50000; i++) list = { next: list }"), outOfMemory);
    // Objects counted, not bytes: these are too few to be due a collection by their size.
    EXPECT_EQ(resultOf("for (var list, i = 0; i < 6000; i++) list = { next: list }"), outOfMemory);
    EXPECT_EQ(resultOf("for (var list, i = 0; i < 3000; i++) list = { next: list }; i"), "3000");
    // The script that hears of it may go on, and so may the next ones, to let go of what they hold.
    OxaScript script;
    EXPECT_EQ(resultOf(script,
                  "var list, caught; try { for (var i = 0; i < 6000; i++) list = { next: list } }"
                  " catch (e) { caught = [e.message, typeof list] } caught"),
        "Out of memory,object");
    // Up to 5000 objects may exist, so another 3000 fit only because the old list was released and
    // collected.
    EXPECT_EQ(resultOf(script, "list = null; for (var i = 0; i < 3000; i++) list = { next: list }; i"), "3000");
    Collector::setLimits(Collector::maxObjects, 8 << 20);
    // The byte limit is 8388608, while 24 doublings would give a string of 16777216 characters.
    EXPECT_EQ(resultOf("for (var s = 'x', i = 0; i < 24; i++) s += s"), outOfMemory);
}

TEST(Limits, RefuseAStringThatIsTooLong)
{
    OxaScript script;
    const auto units = std::make_unique_for_overwrite<UChar[]>(UString::maxSize); // Never touched.
    // One character plus maxSize exceeds the maximum by one. The length must be refused before any
    // copying, as the array is uninitialised.
    defineHost(script, [&] { UString("x").append(std::u16string_view(units.get(), UString::maxSize)); });
    EXPECT_EQ(resultOf(script, "host()"), "error: Error. Out of memory");
}

TEST(Limits, TurnAFullStackIntoAnError)
{
    // Generous, so that the stack gives out first and not the time.
    const auto limit = limitRunsTo(100s);
    const std::string overflow = "error: RangeError. Maximum call stack size exceeded";
    // The stack can fill through recursive script calls, long prototype chains or deeply nested
    // expressions. The last case is its counterpart: 200000 array items are long but not deep, and
    // must work.
    const ::Test::ScriptCase cases[] = {
        { "var o = { toString: function () { return o } }; String(o)", overflow },
        { "function F() {} for (var i = 0; i < 99000; i++) F.prototype = new F; new F().missing", overflow },
        { "1" + repeated("+1", 200'000), overflow },
        { "this" + repeated("()", 200'000), overflow },
        { "function f() { return eval('f()') } f()", overflow },
        { "function f() { return new Function('return f()')() } f()", overflow },
        { "[" + repeated("0,", 200'000) + "].length", "200000" },
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(resultOf(code), expected) << code.substr(0, 80);
}
