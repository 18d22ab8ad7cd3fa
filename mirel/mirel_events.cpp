/*
 * Carries the data of a mouse event and works out the text position on demand: each call to
 * textPosition() or offset() updates the layout and searches again.
 */
#include "mirel/mirel_events.h"

#include "mirel/dom-core/documentimpl.h"

namespace mirel {

MouseEvent::MouseEvent(
    const char* name, QMouseEvent* qmouseEvent, int x, int y, const DOM::DOMString& url, const DOM::Node& innerNode)
    : Event(name)
    , m_qmouseEvent(qmouseEvent)
    , m_position(x, y)
    , m_url(url)
    , m_innerNode(innerNode)
{
}

TextPosition MouseEvent::textPosition() const
{
    DOM::NodeImpl* inner = m_innerNode.handle();
    if (!inner || !inner->document())
        return {};
    inner->document()->updateLayout(); // A listener may have changed the text since the hit test.

    DOM::Ref<DOM::NodeImpl> node;
    int offset = 0;
    // Without a renderer the search is skipped, so node stays null and the result is offset 0 of
    // the inner node.
    if (inner->renderer())
        inner->findSelectionNode(x(), y(), nodeAbsX(), nodeAbsY(), node, offset);
    return node ? TextPosition { node, offset } : TextPosition { inner, 0 };
}

} // namespace mirel
