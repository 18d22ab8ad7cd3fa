// The test of `this` that the methods of Boolean, Number and String share.
#pragma once

#include "oxa/object.h"

namespace Oxa {

// The primitive that a wrapper of the class holds; any other value is given back.
inline Value unwrapped(Value value, Class wrapperClass)
{
    const Imp* object = value.imp();
    return object && object->getClass() == wrapperClass ? static_cast<const ObjectImp*>(object)->internalValue()
                                                        : value;
}

} // namespace Oxa
