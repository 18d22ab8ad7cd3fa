// The handles of blocks, lists and the elements within a line of text.
#pragma once

#include "mirel/dom-api/htmlelement.h"

namespace DOM {

class HTMLBlockquoteElementImpl;
class HTMLDivElementImpl;
class HTMLHRElementImpl;
class HTMLHeadingElementImpl;
class HTMLParagraphElementImpl;
class HTMLPreElementImpl;
class HTMLDListElementImpl;
class HTMLDirectoryElementImpl;
class HTMLLIElementImpl;
class HTMLMenuElementImpl;
class HTMLOListElementImpl;
class HTMLUListElementImpl;
class HTMLAnchorElementImpl;
class HTMLBaseFontElementImpl;
class HTMLBRElementImpl;
class HTMLFontElementImpl;
class HTMLModElementImpl;
class HTMLQuoteElementImpl;

class HTMLBlockquoteElement
    : public HTMLElementHandle<HTMLBlockquoteElement, HTMLBlockquoteElementImpl, TagId::Blockquote> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_BLOCKQUOTE_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLDivElement : public HTMLElementHandle<HTMLDivElement, HTMLDivElementImpl, TagId::Div> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_DIV_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLHRElement : public HTMLElementHandle<HTMLHRElement, HTMLHRElementImpl, TagId::Hr> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_HR_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLHeadingElement : public HTMLElementHandle<HTMLHeadingElement, HTMLHeadingElementImpl, TagId::H1, TagId::H2,
                               TagId::H3, TagId::H4, TagId::H5, TagId::H6> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_HEADING_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLParagraphElement : public HTMLElementHandle<HTMLParagraphElement, HTMLParagraphElementImpl, TagId::P> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_PARAGRAPH_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLPreElement : public HTMLElementHandle<HTMLPreElement, HTMLPreElementImpl, TagId::Pre> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_PRE_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLDListElement : public HTMLElementHandle<HTMLDListElement, HTMLDListElementImpl, TagId::Dl> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_DLIST_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLDirectoryElement : public HTMLElementHandle<HTMLDirectoryElement, HTMLDirectoryElementImpl, TagId::Dir> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_DIRECTORY_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLLIElement : public HTMLElementHandle<HTMLLIElement, HTMLLIElementImpl, TagId::Li> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_LI_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLMenuElement : public HTMLElementHandle<HTMLMenuElement, HTMLMenuElementImpl, TagId::Menu> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_MENU_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLOListElement : public HTMLElementHandle<HTMLOListElement, HTMLOListElementImpl, TagId::Ol> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_OLIST_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLUListElement : public HTMLElementHandle<HTMLUListElement, HTMLUListElementImpl, TagId::Ul> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_ULIST_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLAnchorElement : public HTMLElementHandle<HTMLAnchorElement, HTMLAnchorElementImpl, TagId::A> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_ANCHOR_PROPERTIES(MIREL_ACCESSORS)

    void blur() const { dropFocus(); }
    void focus() const { takeFocus(); }
};

class HTMLBaseFontElement : public HTMLElementHandle<HTMLBaseFontElement, HTMLBaseFontElementImpl, TagId::BaseFont> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_BASEFONT_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLBRElement : public HTMLElementHandle<HTMLBRElement, HTMLBRElementImpl, TagId::Br> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_BR_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLFontElement : public HTMLElementHandle<HTMLFontElement, HTMLFontElementImpl, TagId::Font> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_FONT_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLModElement : public HTMLElementHandle<HTMLModElement, HTMLModElementImpl, TagId::Ins, TagId::Del> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_MOD_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLQuoteElement : public HTMLElementHandle<HTMLQuoteElement, HTMLQuoteElementImpl, TagId::Q> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_QUOTE_PROPERTIES(MIREL_ACCESSORS)
};

} // namespace DOM
