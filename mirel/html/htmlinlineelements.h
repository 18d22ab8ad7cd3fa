// The inline elements that do no more than turn attributes into hints: BR, FONT, INS and DEL, and Q.
#pragma once

#include "mirel/html/htmlelementimpl.h"

namespace DOM {

class HTMLBRElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLBRElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Br)
    {
    }

    void parseAttribute(AttrImpl* attr) override;

private:
    mirel::RenderObject* createRenderer() override;
};

class HTMLFontElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLFontElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Font)
    {
    }

    void parseAttribute(AttrImpl* attr) override;
};

// INS and DEL.
class HTMLModElementImpl final : public HTMLElementImpl {
public:
    HTMLModElementImpl(DocumentPtr* document, TagId id)
        : HTMLElementImpl(document, id)
    {
    }
};

class HTMLQuoteElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLQuoteElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Q)
    {
    }
};

} // namespace DOM
