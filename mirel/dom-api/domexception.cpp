#include "mirel/dom-api/domexception.h"

namespace DOM {

void throwDOMException(int exceptioncode)
{
    if (exceptioncode)
        throw DOMException(static_cast<uint16_t>(exceptioncode));
}

void throwCSSException(int exceptioncode)
{
    if (exceptioncode >= CSSException::codeOffset)
        throw CSSException(static_cast<uint16_t>(exceptioncode - CSSException::codeOffset));
    throwDOMException(exceptioncode);
}

void throwRangeException(int exceptioncode)
{
    if (exceptioncode >= RangeException::codeOffset && exceptioncode <= RangeException::lastReportedCode)
        throw RangeException(static_cast<uint16_t>(exceptioncode - RangeException::codeOffset));
    throwDOMException(exceptioncode);
}

} // namespace DOM
