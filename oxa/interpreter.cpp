/*
 * Runs code on behalf of the embedder and turns what happens into an Outcome. Evaluations, syntax
 * checks and calls go through run(), which makes an Entry, performs the action and reports a
 * pending exception while the Entry still stands. An Entry switches the shared Runtime state to
 * this interpreter and puts the outer state back at its end, so runs can nest, also across
 * interpreters. A global object can be cleared in the middle of a run, which then aborts and
 * leaves the collection for later.
 */
#include "oxa/interpreter.h"

#include "oxa/builtins/builtins.h"
#include "oxa/function.h"
#include "oxa/syntax/parser.h"

#include <cstdio>
#include <new>

#include <QScopedValueRollback>

namespace Oxa {

namespace {

using Outcome = OxaScriptImp::Outcome;

constexpr int maxNestedEvaluations = 8;
constexpr const char* clearedMessage = "The script's page was closed";

Outcome failure(const UString& message, int line = -1)
{
    return { {}, OxaScript::scriptError, line, message };
}

Outcome reportParseError(int line)
{
    std::fprintf(stderr, "JavaScript parse error at line %d.\n", line);
    return failure("Parse error at line " + UString::from(line), line);
}

Outcome runProgram(std::u16string_view code, Imp* thisObject)
{
    const ParseResult<ProgramNode> program = parseProgram(code);
    // With an exception pending, the empty outcome is only a placeholder, as run() replaces it by
    // the report of that exception.
    if (!program.root)
        return hadException() ? Outcome() : reportParseError(program.errorLine);

    Imp* variableObject = thisObject ? thisObject : Runtime::global();
    Context context(Context::current()->scopeChain(), variableObject, variableObject);
    // Names are then looked up in the given object first and in the global object after it.
    if (variableObject != Runtime::global())
        context.pushScope(variableObject);
    const Compl completion = program.root->execute(context);
    // Plain global code gives a value only through `return`. With an object given, the value of
    // the last statement counts as well.
    Outcome outcome { completion == ReturnValue || thisObject ? context.result() : Value() };
    outcome.returned = completion == ReturnValue;
    return outcome;
}

} // namespace

Entry::Entry(OxaScript& script)
    : Entry(script.m_imp)
{
}

// Saves what the destructor puts back. The outer exception is taken away, so that the new code
// does not start with it pending, and is pinned, because collections may happen meanwhile. The
// shared pointers keep both interpreters alive until then.
Entry::Entry(std::shared_ptr<OxaScriptImp> interpreter)
    : m_interpreter(std::move(interpreter))
    , m_outerInterpreter(OxaScriptImp::current() ? OxaScriptImp::current()->shared_from_this() : nullptr)
    , m_outerGlobal(Runtime::global())
    , m_outerException(std::exchange(Runtime::s_exception, {}))
    , m_outerExceptionPin(m_outerException.value)
    , m_context(new Scope(m_interpreter->ensureGlobal(), nullptr), m_interpreter->ensureGlobal(),
          m_interpreter->ensureGlobal())
    , m_startedClock(Runtime::startClock())
{
    ++s_depth;
    Runtime::findStackLimit();
    OxaScriptImp::makeCurrent(m_interpreter.get());
}

Entry::~Entry()
{
    // Only the entry that started the clock stops it, so a nested one leaves the outer run's time
    // going.
    if (m_startedClock)
        Runtime::stopClock();
    Runtime::requestCheckpoint(); // The outer run may have no time left.
    Runtime::s_exception = m_outerException;
    if (--s_depth == 0) {
        // The outermost entry restores the earlier interpreter only if that still has a global
        // object. Otherwise none is current.
        OxaScriptImp::makeCurrent(
            m_outerInterpreter && m_outerInterpreter->global() ? m_outerInterpreter.get() : nullptr);
        return;
    }

    // The outer run unwinds with the global object that it started with, even if its interpreter has dropped that.
    OxaScriptImp::s_current = m_outerInterpreter.get();
    Runtime::s_global = static_cast<GlobalImp*>(m_outerGlobal.imp());
    // The global object was cleared or replaced during the nested run, so the outer script must
    // not go on.
    if (Runtime::global() != m_outerInterpreter->global())
        Runtime::abort(clearedMessage);
}

void OxaScriptImp::makeCurrent(OxaScriptImp* interpreter)
{
    s_current = interpreter;
    Runtime::s_global = interpreter ? interpreter->global() : nullptr;
}

GlobalImp* OxaScriptImp::ensureGlobal()
{
    if (!global()) {
        m_global = new GlobalImp;
        ++s_globals;
        // Built-in functions take their prototype from the current global object when they are
        // made, so the new one has to be current while it is filled.
        const QScopedValueRollback current(Runtime::s_global, global());
        installBuiltins(*global());
    }
    return global();
}

void OxaScriptImp::init()
{
    ensureGlobal();
    // During a run the current interpreter stays, and an Entry switches to this one when needed.
    if (Entry::s_depth == 0)
        makeCurrent(this);
}

void OxaScriptImp::clear()
{
    if (!global())
        return;
    m_global = {};
    m_outcome = {};
    --s_globals;
    ++s_clearedSinceCollection;
    // If the script of this interpreter is running, it has to unwind first, so it is aborted and
    // its global object stays current until then.
    if (s_current == this && Entry::s_depth > 0)
        Runtime::abort(clearedMessage);
    else if (s_current == this)
        makeCurrent(nullptr);
    if (m_runs == 0)
        collectCleared();
}

// A page that replaces another frees the other's objects at once. When many go together, as the pages of a program
// that is closing do, each collection waits until a quarter as many as are left have gone, so that their end costs
// what their objects do rather than the square of it.
void OxaScriptImp::collectCleared()
{
    // Of 24 global objects cleared in a row, the fifth starts a collection: 19 are left, and 5 * 4
    // = 20 exceeds that. With three or fewer left, a single one is enough.
    if (s_clearedSinceCollection * 4 <= s_globals)
        return;
    s_clearedSinceCollection = 0;
    Collector::collect();
}

// Describing a thrown object can run script, so the exception is taken away first.
Outcome OxaScriptImp::reportException()
{
    // An exception raised while describing this one is dropped when the Entry ends.
    const PendingException exception = std::exchange(Runtime::s_exception, {});
    const OxaO thrown = exception.value;
    Outcome outcome = failure({}, thrown.get(Names::line).toInt32());
    outcome.ranOutOfTime = exception.isTimeOut;
    // An error named "TypeError" with the message "Null value" reads "TypeError. Null value".
    if (thrown.isObject()) {
        outcome.errorMessage = thrown.get(Names::name).toString() + ". ";
        outcome.errorMessage += thrown.get(Names::message).toString();
    } else {
        outcome.errorMessage = thrown.toString();
    }
    if (!exception.isLogged)
        std::fprintf(stderr, "JS: Uncaught exception. %s\n", outcome.errorMessage.ascii().constData());
    return outcome;
}

bool OxaScriptImp::run(const std::function<Outcome()>& action)
{
    // Script may make the embedder drop its last reference to this interpreter, which must outlive
    // the run.
    const auto self = shared_from_this();
    // Pins the global object for the whole run, even past a clear(), and serves to detect one
    // afterwards.
    Object startGlobal = ensureGlobal();
    {
        const Entry entry(self);
        const QScopedValueRollback running(m_runs, m_runs + 1);
        try {
            m_outcome = action();
        } catch (const std::bad_alloc&) {
            // Becomes an ordinary pending exception, so that the check below reports it like any
            // other.
            Runtime::raiseOutOfMemory();
        }
        // Has to happen inside the entry, as reading the properties of a thrown object can run
        // script in this interpreter.
        if (hadException())
            m_outcome = reportException();
    }

    // A clear() during the run has left the collection to its end.
    const bool wasCleared = !startGlobal.isSame(m_global);
    // The pin must go before the collection, or the cleared global object would survive it. Only
    // the outermost run of this interpreter collects.
    startGlobal = {};
    if (wasCleared && m_runs == 0)
        collectCleared();
    return m_outcome.errorType == 0;
}

bool OxaScriptImp::evaluate(std::u16string_view code, const OxaO& thisObject)
{
    return run([&] {
        // Eight evaluations may be nested, and the ninth fails. Function calls are not counted
        // here.
        if (m_evaluations >= maxNestedEvaluations) {
            std::fputs("Oxa: breaking out of recursion\n", stderr);
            return failure("Too many nested evaluations");
        }
        if (m_evaluations > 0)
            std::fprintf(stderr, "Oxa: entering recursion level %d\n", m_evaluations);
        const QScopedValueRollback evaluating(m_evaluations, m_evaluations + 1);
        return runProgram(code, thisObject.imp());
    });
}

bool OxaScriptImp::checkSyntax(std::u16string_view code)
{
    return run([&] {
        const ParseResult<ProgramNode> program = parseProgram(code);
        return program.root ? Outcome() : reportParseError(program.errorLine);
    });
}

bool OxaScriptImp::callByName(const OxaO& scope, const UString& name, const List& args)
{
    return run([&] {
        // Without a scope object the name is looked up in the global object. Whichever is used
        // also becomes `this`.
        const Object object = scope.isObject() ? scope.imp() : global();
        if (!object->hasProperty(name)) {
            std::fprintf(stderr, "couldn't resolve function name %s. call() failed\n", name.ascii().constData());
            return failure("No such function");
        }
        const OxaO function = object->get(name);
        // Stricter than callFunction(), which takes anything that implements calls.
        if (!function.isA(ConstructorType)) {
            std::fprintf(stderr, "%s is not a function. call() failed.\n", name.ascii().constData());
            return failure("Not a function");
        }
        return Outcome { function.executeCall(object, &args) };
    });
}

bool OxaScriptImp::callFunction(const OxaO& function, const OxaO& thisValue, const List& args)
{
    return run([&] {
        return function.implementsCall() ? Outcome { function.executeCall(thisValue, &args) }
                                         : failure("Not a function");
    });
}

} // namespace Oxa
