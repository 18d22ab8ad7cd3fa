/*
 * Holds the variables, scope chain and `this` of running code, and reports them to the collector.
 * Contexts live on the native stack and are linked through m_caller, from s_current outwards,
 * which is the path that markAll() and argumentsOf() walk. The variables of a function sit in
 * numbered slots, either in storage lent by its caller or in an ActivationImp that scopes can
 * refer to. Eval code works on the variables of the context that runs it.
 */
#include "oxa/context.h"

#include "oxa/function.h"
#include "oxa/global.h"
#include "oxa/syntax/functionnodes.h"

#include <algorithm>

namespace Oxa {

void Scope::mark() const
{
    Collector::mark(m_object);
    Collector::mark(m_next);
}

const TypeInfo ActivationImp::info = { "Activation", ActivationType, nullptr };

ActivationImp::ActivationImp(const DeclaredFunctionImp& function)
    : Imp(nullptr, Kind::Activation)
    , m_function(function)
    , m_locals(function.body().slotCount(), Undefined())
{
    // The slots already exist here, so a refusal only leaves "Out of memory" pending, and the
    // object is complete either way.
    Collector::admit(m_locals.size() * sizeof(Value));
}

// A name without a slot is a variable that eval has declared, and is an ordinary property.
OxaO ActivationImp::get(const Identifier& name) const
{
    const int slot = m_function.body().slotOf(name);
    return slot >= 0 ? OxaO(m_locals[slot]) : Imp::get(name);
}

bool ActivationImp::hasProperty(const Identifier& name, bool recursive) const
{
    return m_function.body().slotOf(name) >= 0 || Imp::hasProperty(name, recursive);
}

void ActivationImp::put(const Identifier& name, const OxaO& value)
{
    if (const int slot = m_function.body().slotOf(name); slot >= 0)
        m_locals[slot] = value;
    else
        Imp::put(name, value);
}

bool ActivationImp::deleteProperty(const Identifier& name)
{
    // A variable with a slot cannot be deleted, so `delete x` gives false for it. One that eval
    // has declared can go.
    return m_function.body().slotOf(name) < 0 && Imp::deleteProperty(name);
}

void ActivationImp::mark() const
{
    Imp::mark();
    // The slots mean nothing without the function's body, which maps names to them, so an
    // activation keeps its function alive.
    Collector::mark(&m_function);
    for (const Value local : m_locals)
        Collector::mark(local);
    Collector::countLiveBytes(m_locals.size() * sizeof(Value));
}

Context::Context(Scope* scopeChain, Imp* variableObject, Value thisValue)
    : m_scopeChain(scopeChain)
    , m_variableObject(variableObject)
    , m_thisValue(thisValue)
{
    s_current = this;
}

Context::Context(const DeclaredFunctionImp& function, Value thisValue, const List& args, Value* localStorage)
    : m_scopeChain(function.scopeChain())
    , m_thisValue(thisValue)
    , m_locals(localStorage)
    , m_function(&function)
    , m_args(&args)
{
    // With an activation, m_locals points into it, so local() works the same in both cases, and it
    // becomes the innermost scope.
    if (function.body().needsActivation()) {
        auto* activation = new ActivationImp(function);
        m_variableObject = activation;
        m_locals = activation->locals();
        pushScope(activation);
    } else {
        std::fill_n(m_locals, function.body().slotCount(), Undefined());
    }
    // Comes last, so that markAll() never meets a context whose variables are not set up. m_caller
    // has taken the old value by then.
    s_current = this;
}

Value Context::argumentsObject()
{
    // Made on first use and then kept, so that one call gives the same object each time. It is a
    // copy: f(7, 8) gets 0 = 7, 1 = 8 and length = 2, and a later assignment to a parameter does
    // not change it.
    if (m_argumentsObject.isNull()) {
        const Object arguments = new ObjectImp(UndefClass, {}, Global::current().objectPrototype());
        arguments->put(Names::callee, m_function, DontEnum);
        arguments->put(Names::length, Number(m_args->size()), DontEnum);
        for (int index = 0; index < m_args->size(); ++index)
            arguments->put(Identifier::from(index), m_args->at(index), DontEnum);
        m_argumentsObject = arguments;
    }
    return m_argumentsObject;
}

Value Context::argumentsOf(const DeclaredFunctionImp& function)
{
    // Starts at the innermost context, so a recursive function gets the arguments of its newest
    // call. Global and eval contexts have no m_function and are passed over.
    for (Context* context = s_current; context; context = context->m_caller) {
        if (context->m_function == &function)
            return context->argumentsObject();
    }
    return Null();
}

OxaO Context::runEval(const ProgramNode& program)
{
    if (m_variableObject)
        return runEval(program, m_scopeChain, m_variableObject);

    // Eval was called under another name, so the variables are on the stack. It gets them on loan.
    const int count = m_function->body().slotCount();
    auto* activation = new ActivationImp(*m_function);
    // The activation has the same slots in the same order, so plain copies carry the values in
    // and, after the run, back out. A variable that the eval code newly declares stays on the
    // activation and does not reach the function's own scope chain.
    std::copy_n(m_locals, count, activation->locals());
    OxaO result = runEval(program, new Scope(activation, m_scopeChain), activation);
    std::copy_n(activation->locals(), count, m_locals);
    return result;
}

OxaO Context::runEval(const ProgramNode& program, Scope* scopeChain, Imp* variableObject) const
{
    Context context(scopeChain, variableObject, m_thisValue);
    const Compl completion = program.execute(context);
    const bool hasValue = (completion == Normal || completion == ReturnValue) && !context.result().isNull();
    return hasValue ? context.result() : Undefined();
}

void Context::markAll()
{
    for (const Context* context = s_current; context; context = context->m_caller)
        context->mark();
}

void Context::mark() const
{
    Collector::mark(m_scopeChain);
    Collector::mark(m_variableObject);
    Collector::mark(m_thisValue);
    Collector::mark(m_argumentsObject);
    Collector::mark(m_result);
    // m_args needs no marking, as a List pins what it holds, and executeCall() pins the function.
    if (m_function) {
        for (const Value local : std::span(m_locals, m_function->body().slotCount()))
            Collector::mark(local);
    }
}

} // namespace Oxa
