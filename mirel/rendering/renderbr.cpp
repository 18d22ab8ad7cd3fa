/*
 * A break holds one line feed and borrows its caret from a suitable previous sibling.
 */
#include "mirel/rendering/renderbr.h"

#include "mirel/dom-core/domstring.h"

namespace mirel {

RenderBR::RenderBR()
    : RenderText(new DOM::DOMStringImpl("\n"))
{
}

void RenderBR::cursorPos(int offset, int& x, int& y, int& height) const
{
    const RenderObject* previous = previousSibling();
    if (!previous || previous->isBR() || previous->isFloating())
        return RenderObject::cursorPos(offset, x, y, height);
    // The caller's offset is dropped: a text of 5 characters is asked at 5, past its last, others
    // at 0.
    previous->cursorPos(previous->isText() ? previous->length() : 0, x, y, height);
}

} // namespace mirel
