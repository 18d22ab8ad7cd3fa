/*
 * Runs function objects, native ones and those written in script. Calls enter through
 * executeCall(), which checks the limits of the run, pins the function and hands over to the
 * virtual invoke(). For a native function that sets the object it was called on and runs
 * execute(), while a script function gets a Context and storage for its variables. `new` on a
 * script function makes the object first and then takes the same path.
 */
#include "oxa/function.h"

#include "oxa/context.h"
#include "oxa/global.h"
#include "oxa/heldbytes.h"
#include "oxa/runtime.h"
#include "oxa/syntax/functionnodes.h"

#include <QScopedValueRollback>
#include <QVarLengthArray>

namespace Oxa {

const TypeInfo FunctionImp::info = { "Function", FunctionType, &ObjectImp::info };
const TypeInfo InternalFunctionImp::info = { "InternalFunction", InternalFunctionType, &FunctionImp::info };
const TypeInfo ConstructorImp::info = { "Function", ConstructorType, &InternalFunctionImp::info };

// Without a current global object, the function is made with no prototype.
FunctionImp::FunctionImp(const Identifier& name)
    : ObjectImp(FunctionClass, {}, Runtime::global() ? Runtime::global()->functionPrototype() : nullptr, Kind::Function)
    , m_name(name)
{
}

void FunctionImp::setLength(int length)
{
    put(Names::length, Number(length), ReadOnly | DontEnum | DontDelete);
}

OxaO FunctionImp::executeCall(Value thisValue, const List& args)
{
    if (!Runtime::mayContinue() || !Runtime::checkStack())
        return Undefined();
    const OxaO self(this);
    const Value result = invoke(thisValue.isUndefinedOrNull() ? Value(Runtime::global()) : thisValue, args);
    // A function that has been called keeps an ordinary "arguments" property holding null.
    put(Names::arguments, Null());
    return result.isNull() ? Undefined() : result;
}

InternalFunctionImp::InternalFunctionImp(int length)
    : FunctionImp({})
{
    if (length >= 0)
        setLength(length);
}

InternalFunctionImp::InternalFunctionImp(const Identifier& name)
    : FunctionImp(name)
{
}

OxaO InternalFunctionImp::toPrimitive(Type) const
{
    // The hint is ignored, and no toString or valueOf set by script is looked up.
    return String(toString());
}

UString InternalFunctionImp::toString() const
{
    return name().isNull() ? "(Internal function)" : "function " + name() + "()";
}

Completion InternalFunctionImp::execute(const List&)
{
    return Completion(ReturnValue, Undefined());
}

Value InternalFunctionImp::invoke(const OxaO& thisValue, const List& args)
{
    const Object thisObject = thisValue.toObject();
    // A function can be called again while it runs. The rollback then gives the outer call its
    // object back, which that call's own thisObject has kept pinned.
    const QScopedValueRollback<Value> calledOn(m_thisObject, thisObject);
    const Completion completion = execute(args);
    return completion.complType() == ReturnValue ? Value(completion.value()) : Undefined();
}

ConstructorImp::ConstructorImp(int length, const Identifier& name)
    : InternalFunctionImp(name)
{
    setLength(length);
}

Completion ConstructorImp::execute(const List&)
{
    // What calling it without `new` gives unless a subclass overrides this.
    return Completion(ReturnValue, Null());
}

DeclaredFunctionImp::DeclaredFunctionImp(const Identifier& name, const FunctionBodyNode& body, Scope* scopeChain)
    : ConstructorImp(body.parameterCount(), name)
    , m_body(body.share())
    , m_scopeChain(scopeChain)
{
    // Each function gets a prototype object of its own that refers back to it. The collector copes
    // with this cycle because neither side holds a pin.
    const Object prototype = Object::create(ObjectClass);
    prototype->setConstructor(this);
    put(Names::prototype, prototype, DontDelete);
}

OxaO DeclaredFunctionImp::get(const Identifier& propertyName) const
{
    if (propertyName != Names::arguments)
        return Imp::get(propertyName);
    // During a call this is the arguments object of the innermost one. Otherwise a stored property
    // wins, such as the null that executeCall() leaves behind, and without one the result is null.
    // A function without a name skips the search of the running calls.
    const Value arguments = name().isNull() ? Null() : Context::argumentsOf(*this);
    return arguments.isObject() || !Imp::hasProperty(propertyName) ? OxaO(arguments) : Imp::get(propertyName);
}

Value DeclaredFunctionImp::invoke(const OxaO& thisValue, const List& args)
{
    // Must be declared before the context, which points into it: destruction runs backwards, so
    // the context leaves the list that the collector walks before its variables go. A body with an
    // activation needs no room here.
    QVarLengthArray<Value, 8> locals(m_body->needsActivation() ? 0 : m_body->slotCount());
    const HeldBytes held(locals.size() * sizeof(Value));
    // A string, number or boolean is wrapped here. The wrapper needs no pin, as the context marks
    // its `this`.
    Context context(*this, thisValue.isObject() ? Value(thisValue) : Value(thisValue.toObject()), args, locals.data());
    return m_body->execute(context, args);
}

Object DeclaredFunctionImp::construct(const List& args)
{
    // When script has set "prototype" to something other than an object, the new object falls back
    // to Object.prototype.
    Imp* prototype = Imp::get(Names::prototype).imp();
    Object object = new ObjectImp(ObjectClass, {}, prototype ? prototype : Global::current().objectPrototype());
    const OxaO result = executeCall(object, args);
    // An object that the body returns replaces the new one. Any other result is dropped.
    return result.isObject() ? Object(result.imp()) : object;
}

void DeclaredFunctionImp::mark() const
{
    ConstructorImp::mark();
    // Keeps the variables alive that the function can reach as a closure. The body is no cell, and
    // is held by its shared pointer.
    Collector::mark(m_scopeChain);
}

} // namespace Oxa
