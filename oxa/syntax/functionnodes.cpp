/*
 * Runs programs and function bodies, and makes function objects from their declarations. A
 * function keeps its locals in numbered slots of its context, whereas a program puts them into the
 * variable object by name. In both, declared functions are created before the first statement, so
 * code can call one that stands further down.
 */
#include "oxa/syntax/functionnodes.h"

#include "oxa/function.h"

namespace Oxa {

namespace {

// Only stored properties count: a variable hides what a host object computes under the same name.
bool holdsVariable(const Imp& object, const Identifier& name)
{
    if (object.kind() == Imp::Kind::Activation)
        return object.hasProperty(name);
    const Imp* window = object.kind() == Imp::Kind::Global ? object.prototype() : nullptr;
    return object.properties().find(name) || (window && window->properties().find(name));
}

} // namespace

int FunctionBodyNode::slotOf(const Identifier& name) const
{
    const auto found = m_slots.find(name);
    return found == m_slots.end() ? -1 : found->second;
}

int FunctionBodyNode::addSlot(const Identifier& name)
{
    // A known name keeps its slot; a new one gets the next number, so after two names the third
    // gets 2.
    return m_slots.try_emplace(name, slotCount()).first->second;
}

Value FunctionBodyNode::execute(Context& context, const List& args) const
{
    // The order decides who wins a shared slot: a parameter named "arguments" replaces the object,
    // and an inner function replaces a parameter of its name.
    if (m_argumentsSlot >= 0)
        context.local(m_argumentsSlot) = context.argumentsObject();
    for (int index = 0; index < parameterCount(); ++index)
        context.local(m_parameterSlots[index]) = args[index];
    for (const FuncDeclNode& function : m_functions)
        context.local(function.slot) = new DeclaredFunctionImp(function.name, *function.body, context.scopeChain());
    return executeAll(m_statements, context) == ReturnValue ? context.result() : Undefined();
}

Compl ProgramNode::execute(Context& context) const
{
    Imp& variableObject = *context.variableObject();
    for (const FuncDeclNode& function : m_functions) {
        if (!hadException())
            variableObject.put(
                function.name, new DeclaredFunctionImp(function.name, *function.body, context.scopeChain()));
    }
    if (hadException())
        return Throw;
    for (const Identifier& name : m_variables) {
        // An existing variable or function keeps its value, so `var f` does not undo `function f()
        // {}`.
        if (!holdsVariable(variableObject, name))
            variableObject.put(name, Undefined(), DontDelete);
    }
    return executeAll(m_statements, context);
}

Value FuncExprNode::compute(Context& context) const
{
    // The current scope chain goes with the function, which is how its body reaches the variables
    // around it.
    return new DeclaredFunctionImp({}, *m_body, context.scopeChain());
}

} // namespace Oxa
