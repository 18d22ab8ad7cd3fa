/*
 * Turns table rows into functions and constructors that scripts can call. defineMethods() wraps
 * each row in a NativeFunction, which passes the receiver and the arguments on to the row's
 * function pointer. defineClass() makes a NativeConstructor, with one pointer for a plain call and
 * one for `new`, and ties it to its prototype and the global object. Both objects copy the
 * pointers, so a definition may be a temporary.
 */
#include "oxa/builtins/nativefunction.h"

namespace Oxa {

namespace {

class NativeFunction final : public InternalFunctionImp {
public:
    explicit NativeFunction(const NativeMethod& method)
        : InternalFunctionImp(method.length)
        , m_call(method.call)
    {
    }

private:
    Value invoke(const OxaO& thisValue, const List& args) override { return m_call(thisValue, args); }

    NativeCall m_call;
};

class NativeConstructor final : public ConstructorImp {
public:
    explicit NativeConstructor(const NativeClass& definition)
        : ConstructorImp(definition.length)
        , m_call(definition.call)
        , m_construct(definition.construct)
    {
    }

    Object construct(const List& args) override { return m_construct(args); }

private:
    Value invoke(const OxaO& thisValue, const List& args) override { return m_call(thisValue, args); }

    NativeCall m_call;
    NativeConstruct m_construct;
};

} // namespace

void defineMethods(Imp& object, std::span<const NativeMethod> methods)
{
    for (const NativeMethod& method : methods)
        object.put(method.name, new NativeFunction(method), DontEnum);
}

void defineConstants(Imp& object, std::span<const NativeConstant> constants)
{
    // Scripts can neither overwrite nor delete these, unlike the methods above.
    for (const NativeConstant& constant : constants)
        object.put(constant.name, Number(constant.value), ReadOnly | DontEnum | DontDelete);
}

ConstructorImp& defineClass(GlobalImp& global, const NativeClass& definition)
{
    auto* constructor = new NativeConstructor(definition);
    // Installers fetch this prototype themselves to give it an internal value, so it must be used
    // here rather than replaced by a new one.
    ObjectImp* prototype = global.prototypeFor(definition.objectClass);
    constructor->setPrototypeProperty(prototype);
    prototype->setConstructor(constructor);
    defineMethods(*prototype, definition.methods);
    global.put(definition.name, constructor, DontEnum);
    // Returned so that the caller can add what belongs to the constructor itself, such as
    // Date.parse or Number.NaN.
    return *constructor;
}

} // namespace Oxa
