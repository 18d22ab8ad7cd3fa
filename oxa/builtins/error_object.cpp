// Error and Error.prototype, and the error objects that the engine throws.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"

namespace Oxa {

namespace {

// By ErrorType.
constexpr const char* errName[] = {
    "No Error",
    "Error",
    "EvalError",
    "RangeError",
    "ReferenceError",
    "SyntaxError",
    "TypeError",
    "URIError",
};

OxaO toString(const OxaO& self, const List&)
{
    // Both parts are ordinary property reads, so values that a script has assigned, or that come
    // from the prototype, show up in the text.
    const Object error = self.toObject();
    const UString name = error.get(Names::name).toString();
    return String(name + ": " + error.get(Names::message).toString());
}

Object construct(const List& args)
{
    Object error = Object::create(ErrorClass);
    // Without a message the object gets no property of its own, and the prototype's "Error
    // message." shows through.
    if (args[0].isDefined())
        error.put(Names::message, String(args[0].toString()));
    return error;
}

OxaO call(const OxaO&, const List& args)
{
    return construct(args);
}

constexpr NativeMethod errorMethods[] = { { "toString", toString } };

} // namespace

Object ErrorObject::create(ErrorType type, const UString& message, int line)
{
    // Stored directly: an ordinary write checks the stack, whose exhaustion may be the error at hand.
    Object error = Object::create(ErrorClass);
    // All kinds of error share one prototype, whose name is the general one, so the specific name
    // must sit on the object itself. NoAttributes makes these properties enumerable, unlike those
    // of the prototype.
    error->properties().add(Names::name, String(errName[type]), NoAttributes);
    error->properties().add(Names::message, String(message), NoAttributes);
    error->properties().add(Names::line, Number(line), NoAttributes);
    return error;
}

void installError(GlobalImp& global)
{
    const String name(errName[GeneralError]);
    ObjectImp* prototype = global.prototypeFor(ErrorClass);
    prototype->put(Names::name, name, DontEnum);
    prototype->put(Names::message, String("Error message."), DontEnum);
    // The constructor gets the same name as the prototype, but through a put() without DontEnum.
    defineClass(global, { "Error", ErrorClass, 1, call, construct, errorMethods }).put(Names::name, name);
}

} // namespace Oxa
