#include "mirel/html/htmlstyleelementimpl.h"

#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/mediaattribute.h"

namespace DOM {

HTMLStyleElementImpl::HTMLStyleElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Style)
{
}

HTMLStyleElementImpl::~HTMLStyleElementImpl() = default;

void HTMLStyleElementImpl::parseAttribute(AttrImpl* attr)
{
    HTMLElementImpl::parseAttribute(attr);
    // The medium decides whether the sheet applies, now and not at the next change of some other sheet.
    if (attr->attrId() == AttrId::Media && m_sheet && inDocument())
        document()->sheetChanged(this);
}

void HTMLStyleElementImpl::attach()
{
    sheetLoaded();
    HTMLElementImpl::attach();
}

void HTMLStyleElementImpl::detach()
{
    sheetLoaded();
    HTMLElementImpl::detach();
}

void HTMLStyleElementImpl::reparseSheet()
{
    QString text;
    for (const NodeImpl* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isTextNode() || child->nodeType() == NodeType::Comment)
            text += child->nodeValue().view();
    }

    if (m_sheet) {
        // The rules that scripts inserted go with the old sheet, and with them what they took of the page's allowance
        // while the element was in its count.
        if (m_sheet->scriptWeight() && document() && (scriptCounted() || inDocument()))
            document()->admitScriptText(0, m_sheet->scriptWeight());
        m_sheet->clearOwnerNode();
    }
    m_sheet = makeRef<CSSStyleSheetImpl>(this);
    m_sheet->parseString(text, document() && document()->inStrictMode());
    sheetLoaded();
}

StyleSheetImpl* HTMLStyleElementImpl::sheet() const
{
    return namesCurrentMedium(getAttribute(AttrId::Media)) ? m_sheet.get() : nullptr;
}

void HTMLStyleElementImpl::sheetLoaded()
{
    if (sheet() && document())
        document()->sheetChanged(this);
}

bool HTMLStyleElementImpl::isLoading() const
{
    return m_sheet && m_sheet->isLoading();
}

} // namespace DOM
