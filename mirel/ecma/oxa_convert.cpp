/*
 * Passes text between script strings and DOM strings, and gives scripts null for a null text.
 */
#include "mirel/ecma/oxa_convert.h"

namespace Oxa {

UString toUString(const DOM::DOMString& text)
{
    // Empty and null stay apart here, because getString() turns only null into script null.
    if (text.isEmpty())
        return text.isNull() ? UString() : UString("");
    return { text.view().utf16(), text.view().size() };
}

DOM::DOMString toDOMString(const UString& text)
{
    return DOM::DOMString(text.qconststring());
}

OxaO getString(const DOM::DOMString& text)
{
    return text.isNull() ? OxaO(Null()) : String(toUString(text));
}

} // namespace Oxa
