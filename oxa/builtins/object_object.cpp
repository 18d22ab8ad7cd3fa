// Object and Object.prototype.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"

namespace Oxa {

namespace {

// By Class.
constexpr const char* classNames[]
    = { "Object", "Array", "String", "Boolean", "Number", "Object", "Date", "RegExp", "Error", "Function", "Math" };

OxaO toString(const OxaO& self, const List&)
{
    const Object object = self.toObject();
    // The array is indexed by the class, so its order must follow that of the classes. An object
    // of another type goes by the name in its type info.
    const char* name = object.isA(ObjectType) ? classNames[object.getClass()] : object->typeInfo()->name;
    return String(UString("[object ") + name + "]");
}

OxaO valueOf(const OxaO& self, const List&)
{
    return self.toObject();
}

Object construct(const List& args)
{
    // Null and undefined give a new object; other values are converted. call() comes here too, so
    // Object(x) does the same with or without new.
    return args[0].isUndefinedOrNull() ? Object::create(ObjectClass) : args[0].toObject();
}

OxaO call(const OxaO&, const List& args)
{
    return construct(args);
}

constexpr NativeMethod objectMethods[] = {
    { "toString", toString },
    { "valueOf", valueOf },
};

} // namespace

void installObject(GlobalImp& global)
{
    defineClass(global, { "Object", ObjectClass, 1, call, construct, objectMethods });
}

} // namespace Oxa
