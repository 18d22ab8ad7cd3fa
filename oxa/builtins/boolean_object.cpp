// Boolean and Boolean.prototype.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/builtins/thisvalue.h"

namespace Oxa {

namespace {

OxaO valueOf(const OxaO& self, const List&)
{
    // Takes both an unwrapped boolean and a Boolean object; a receiver that yields no boolean ends
    // in a TypeError on the next line.
    const Value value = unwrapped(self, BooleanClass);
    return value.isBoolean() ? OxaO(value) : Error::create(TypeError);
}

OxaO toString(const OxaO& self, const List& args)
{
    // Goes through valueOf() first, so a receiver without a boolean raises the same TypeError
    // here.
    return String(valueOf(self, args).toString());
}

OxaO call(const OxaO&, const List& args)
{
    return Boolean(args[0].toBoolean());
}

Object construct(const List& args)
{
    // The new object wraps the result of a plain call, so Boolean(x) and new Boolean(x) convert
    // alike.
    return Object::create(BooleanClass, call({}, args));
}

constexpr NativeMethod booleanMethods[] = {
    { "toString", toString },
    { "valueOf", valueOf },
};

} // namespace

void installBoolean(GlobalImp& global)
{
    global.prototypeFor(BooleanClass)->setInternalValue(Boolean(false));
    defineClass(global, { "Boolean", BooleanClass, 1, call, construct, booleanMethods });
}

} // namespace Oxa
