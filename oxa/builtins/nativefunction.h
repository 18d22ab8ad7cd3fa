// Built-in functions and constructors, each made from a row of a table.
#pragma once

#include "oxa/function.h"
#include "oxa/global.h"

#include <span>

namespace Oxa {

// `self` is an object, or the string, number or boolean that the method was called on, which is not wrapped. To fail,
// return Error::create(...). No exception is pending at the start.
using NativeCall = OxaO (*)(const OxaO& self, const List& args);
using NativeConstruct = Object (*)(const List& args);

struct NativeMethod {
    const char* name;
    NativeCall call;
    int length = -1; // A negative length gives no "length" property.
};

struct NativeConstant {
    const char* name;
    double value;
};

struct NativeClass {
    const char* name;
    Class objectClass;
    int length;
    NativeCall call; // Without `new`.
    NativeConstruct construct;
    std::span<const NativeMethod> methods; // Of the prototype.
};

// Stores each method on the object, as DontEnum.
void defineMethods(Imp& object, std::span<const NativeMethod> methods);
void defineConstants(Imp& object, std::span<const NativeConstant> constants);

// Stores the constructor on the global object, ties it to the class's prototype and gives that its methods.
ConstructorImp& defineClass(GlobalImp& global, const NativeClass& definition);

} // namespace Oxa
