/*
 * Reads and replaces the text held directly by an element; text in deeper descendants is neither
 * read nor touched.
 */
#include "mirel/html/childtext.h"

#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/textimpl.h"

#include <QString>

#include <vector>

namespace DOM {

DOMString childText(const ElementImpl& element)
{
    QString text;
    for (const NodeImpl* child = element.firstChild(); child; child = child->nextSibling()) {
        if (child->isTextNode())
            text += child->nodeValue().view();
    }
    return DOMString(QStringView(text));
}

void setChildText(ElementImpl& element, const DOMString& text)
{
    // Keeps the element alive while listeners run during the changes below.
    const Ref protect(&element);
    const Ref replacement = makeRef<TextImpl>(element.docPtr(), DOMString(text.view()));
    // Gathered first, since removing a child cuts the sibling chain that the walk follows.
    std::vector<Ref<NodeImpl>> oldTexts;
    for (NodeImpl* child = element.firstChild(); child; child = child->nextSibling()) {
        if (child->isTextNode())
            oldTexts.emplace_back(child);
    }
    int ignored = 0;
    for (const Ref<NodeImpl>& oldText : oldTexts)
        element.removeChild(oldText, ignored);
    element.insertBefore(replacement, element.firstChild(), ignored);
}

} // namespace DOM
