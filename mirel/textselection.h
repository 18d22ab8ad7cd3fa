// The selected stretch of a document's text. Scripts can change the tree and the texts under it at any time.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

#include <QString>

namespace mirel {

struct TextPosition {
    bool operator==(const TextPosition& other) const
    {
        return node.get() == other.node.get() && offset == other.offset;
    }

    Ref<DOM::NodeImpl> node;
    int offset = 0;
};

struct TextSelection {
    bool isSet() const { return start.node && end.node; }
    // The same stretch with its ends in document order and within their texts. Not set if an end has left the document.
    TextSelection normalized() const;
    // With line breaks where blocks begin.
    QString text() const;

    TextPosition start; // Where the selecting began, which may be behind the end.
    TextPosition end;
};

// Whether the characters of a text node are laid out and painted. Inside a frame, a form control or a plug-in's box
// the element shows something else than its content, which is not laid out.
bool isShownText(const DOM::NodeImpl& node);
// Where a position inside such an element stands on the page: at the element's box. Any other position is left as
// it is.
TextPosition outsideOtherContent(const TextPosition& position);

// The characters of a shown text node's data that its renderer shows from `begin` to `end`, in the case that they
// were written in: white space collapsed as it shows, a tab of preformatted text given once as the tab or, without
// `wholeTabs`, as the spaces that take its columns, so that the result's offsets are the renderer's.
QString shownAsWritten(const DOM::NodeImpl& node, int begin, int end, bool wholeTabs);
// Whether the renderer of a shown text node shows it in another case than it was written in.
bool isShownInAnotherCase(const DOM::NodeImpl& node);

} // namespace mirel
