// What the interpreter asks of the built-in objects.
#pragma once

#include "oxa/global.h"

#include <memory>

namespace Oxa {

class RegExp;

// Gives a new global object, which is current, its constructors, its functions and Math.
void installBuiltins(GlobalImp& global);
void installDebug(GlobalImp& global);

// The steps of installBuiltins(), each in the file of its object.
void installObject(GlobalImp& global);
void installFunction(GlobalImp& global);
void installArray(GlobalImp& global);
void installBoolean(GlobalImp& global);
void installString(GlobalImp& global);
void installNumber(GlobalImp& global);
void installDate(GlobalImp& global);
void installRegExp(GlobalImp& global);
void installError(GlobalImp& global);
void installMath(GlobalImp& global);

// A new RegExp object for a literal; a bad pattern raises a SyntaxError. The literal keeps `compiled`, which is null
// at first, from one evaluation to the next.
Object createRegExp(const UString& pattern, const UString& flags, std::shared_ptr<const RegExp>& compiled);

namespace ErrorObject {
// An Error object with "name", "message" and "line". It is neither logged nor raised.
Object create(ErrorType type, const UString& message, int line);
} // namespace ErrorObject

} // namespace Oxa
