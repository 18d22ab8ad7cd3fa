/*
 * Evaluates literals, variables, property access and calls. compute() gives a node's value, while
 * evaluateReference() gives the place it denotes, for callers that write to it or need its base.
 * Operands run from left to right, and one that must survive the evaluation of the next is held in
 * an OxaO or a Reference. A failure is left pending in Runtime, so nodes check for it before they
 * act on their operands.
 */
#include "oxa/syntax/expressionnodes.h"

#include "oxa/arrayimp.h"
#include "oxa/builtins/builtins.h"
#include "oxa/function.h"
#include "oxa/heldbytes.h"

#include <cstdio>

namespace Oxa {

namespace {

// The evaluated arguments of one call.
class Arguments final : public List {
public:
    // Stops at the first exception, so the list may be shorter than the nodes. Callers must look
    // for a pending exception before they use it.
    Arguments(const NodeList& nodes, Context& context)
        : m_bytes(nodes.size() * sizeof(OxaO))
    {
        for (const Node* node : nodes) {
            if (hadException())
                break;
            append(node->evaluate(context));
        }
    }

private:
    HeldBytes m_bytes;
};

} // namespace

Value RegExpNode::compute(Context&) const
{
    return hadException() ? Value(Undefined()) : createRegExp(m_pattern, m_flags, m_compiled);
}

Value ThisNode::compute(Context& context) const
{
    return context.thisValue();
}

// With two skipped scopes this gives the third of the chain. The count must stay below the chain's
// length, as the loop does not test for its end.
Scope* ResolveNode::firstScope(const Context& context) const
{
    Scope* scope = context.scopeChain();
    for (int skipped = 0; skipped < m_skippedScopes; ++skipped)
        scope = scope->next();
    return scope;
}

// The cast is unchecked: it relies on the binding, by which the first scope not skipped is an
// activation that has this slot.
Value& ResolveNode::outerVariable(const Context& context) const
{
    return static_cast<ActivationImp*>(firstScope(context)->object())->locals()[m_outerSlot];
}

// A script's own global object needs neither the access test nor, as a rule, a search.
Property* ResolveNode::findOwnGlobal(const Scope& scope) const
{
    // m_globalPosition is only a hint. find() compares the name stored there and searches when it
    // differs, so a position gone stale costs time but gives no wrong property.
    return scope.object() == Runtime::global() ? scope.object()->properties().find(m_name, m_globalPosition) : nullptr;
}

Value ResolveNode::compute(Context& context) const
{
    if (m_outerSlot >= 0)
        return outerVariable(context);
    if (const Property* global = findOwnGlobal(*firstScope(context)))
        return global->value;
    return evaluateReference(context).getValue();
}

Reference ResolveNode::evaluateReference(Context& context) const
{
    if (isLocal())
        return Reference::toSlot(context.local(m_localSlot));
    if (m_outerSlot >= 0)
        return Reference::toSlot(outerVariable(context));
    for (const Scope* scope = firstScope(context); scope; scope = scope->next()) {
        // Once an exception is pending or the time is up, hasProperty() is no longer asked. The
        // result may then be Unresolved, but getValue() raises no second error while one is
        // pending.
        if (findOwnGlobal(*scope) || (Runtime::mayContinue() && scope->object()->hasProperty(m_name)))
            return Reference::toProperty(scope->object(), m_name);
    }
    return Reference::toUnresolved(m_name);
}

Value ArrayNode::compute(Context& context) const
{
    auto* array = new ArrayImp;
    // The elements may run script, and with it the collector, before anything else refers to the
    // array.
    const OxaO pin(array);
    for (uint32_t index = 0; index < m_elements.size() && !hadException(); ++index) {
        if (m_elements[index])
            array->setElement(index, m_elements[index]->evaluate(context));
    }
    // Holes set no element, so the length must be given: [1,,] stores only index 0 but has length
    // 2.
    array->setLength(uint32_t(m_elements.size()));
    return array;
}

Value ObjectLiteralNode::compute(Context& context) const
{
    const Object object = Object::create(ObjectClass);
    for (const PropertyValueNode& property : m_properties) {
        if (hadException())
            break;
        // Values are computed and stored in the order of the text, so in {a: 1, a: 2} the second
        // is put last.
        object->put(property.name, property.value->evaluate(context));
    }
    return object;
}

Value AccessorNode1::compute(Context& context) const
{
    const OxaO base = m_base->evaluate(context);
    const Value key = m_index->evaluate(context);
    // The short way for an element that the array holds directly. An empty one, such as a hole,
    // goes through toKey(), as do all other bases and keys.
    if (const ArrayImp* array = ArrayImp::cast(base)) {
        if (const auto index = toArrayIndex(key); index && !array->denseElement(*index).isNull())
            return array->denseElement(*index);
    }
    return Reference::toKey(base, key).getValue();
}

// Base and index are evaluated once here; the reference can then be both read and written without
// running them again.
Reference AccessorNode1::evaluateReference(Context& context) const
{
    const OxaO base = m_base->evaluate(context);
    return Reference::toKey(base, m_index->evaluate(context));
}

Value AccessorNode2::compute(Context& context) const
{
    return getProperty(m_base->evaluate(context), m_name);
}

Reference AccessorNode2::evaluateReference(Context& context) const
{
    return Reference::toProperty(m_base->evaluate(context), m_name);
}

Value NewExprNode::compute(Context& context) const
{
    const OxaO callee = m_callee->evaluate(context);
    const Arguments args(m_arguments, context);
    // Catches an exception from the callee or an argument, and counts the construction as a step.
    // The callee's type is tested only afterwards, so the arguments run even if it is no
    // constructor.
    if (!Runtime::mayContinue())
        return Undefined();
    if (!callee.isObject())
        return throwError(TypeError, "Expression is no object. Cannot be new'ed");
    ConstructorImp* constructor = ConstructorImp::dynamicCast(callee);
    if (!constructor)
        return throwError(TypeError, "Expression is no constructor.");
    const Value object = constructor->construct(args);
    return object.isNull() ? Undefined() : object;
}

Value FunctionCallNode::compute(Context& context) const
{
    const Reference reference = m_callee->evaluateReference(context);
    const Arguments args(m_arguments, context);
    // Read after the arguments have run, so an argument that assigns to the callee's variable
    // changes which function is called. After an exception this is undefined, and no call is made.
    const Value callee = reference.getValue();
    if (FunctionImp* function = FunctionImp::cast(callee))
        return function->executeCall(reference.thisForCall(), args);
    return hadException() ? Undefined() : refuseCall(reference, callee);
}

// An object is described by its class alone, as converting it would run script.
Value FunctionCallNode::refuseCall(const Reference& reference, Value callee) const
{
    const UString text = callee.isObject() ? callee.imp()->typeInfo()->name : callee.toString();
    std::fprintf(stderr, "JS: Failed function call attempt on: %s\n", text.ascii().constData());
    // A Plain or Slot reference holds no name, so the second line is left out for them.
    if (const UString name = reference.description(); !name.isNull())
        std::fprintf(stderr, "JS: Was property '%s'\n", name.ascii().constData());
    return throwError(TypeError,
        callee.isObject() ? "Expression does not allow calls." : "Expression is no object. Cannot be called.");
}

} // namespace Oxa
