// A: a link or a link target. It reports its link to hit tests, and asks the part to open it when it is clicked.
#pragma once

#include "mirel/html/htmlelementimpl.h"

namespace DOM {

class MouseEventImpl;

class HTMLAnchorElementImpl : public HTMLElementImpl {
public:
    explicit HTMLAnchorElementImpl(DocumentPtr* document);

    // Null without the attribute. The link is left relative: the part resolves it.
    const DOMString& href() const { return m_href; }
    const DOMString& target() const { return m_target; }

    void parseAttribute(AttrImpl* attr) override;
    // Only a link that shows can take the focus.
    bool isSelectable() const override { return !m_href.isNull() && showsBox(); }
    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;
    void defaultEventHandler(EventImpl* event) override;

protected:
    HTMLAnchorElementImpl(DocumentPtr* document, TagId id);

    // The link as a hit test records it: "target://name/#href" when there is a target, with "%" and "#" escaped in the
    // name.
    DOMString recordedLink() const;

private:
    DOMString composeRecordedLink() const;
    void followLink(const MouseEventImpl& click);

    DOMString m_href;
    DOMString m_target;
    // Made once for the hit tests of every move of the pointer, as the address may be megabytes long; null when the
    // link or its target has changed since.
    mutable DOMString m_recordedLink;
};

} // namespace DOM
