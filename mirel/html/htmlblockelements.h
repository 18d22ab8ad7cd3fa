// The block-level text containers. Most only carry their tag, and get their look from the default style sheet.
#pragma once

#include "mirel/html/htmlelementimpl.h"

namespace DOM {

class HTMLDivElementImpl : public HTMLElementImpl {
public:
    explicit HTMLDivElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Div)
    {
    }

    void parseAttribute(AttrImpl* attr) override;

protected:
    using HTMLElementImpl::HTMLElementImpl;
};

// A DIV whose ALIGN centres only text, not blocks.
class HTMLLayerElementImpl final : public HTMLDivElementImpl {
public:
    explicit HTMLLayerElementImpl(DocumentPtr* document)
        : HTMLDivElementImpl(document, TagId::Layer)
    {
    }

    void parseAttribute(AttrImpl* attr) override { HTMLElementImpl::parseAttribute(attr); }
};

class HTMLHRElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLHRElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Hr)
    {
    }

    void parseAttribute(AttrImpl* attr) override;

private:
    void setAlignment(const DOMString& side);
    void setThickness(const DOMString& size);
};

// H1 to H6.
class HTMLHeadingElementImpl final : public HTMLElementImpl {
public:
    HTMLHeadingElementImpl(DocumentPtr* document, TagId id)
        : HTMLElementImpl(document, id)
    {
    }
};

class HTMLPreElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLPreElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Pre)
    {
    }

    // Kept for scripts. It has no effect, and is not the WIDTH attribute.
    int32_t width() const { return m_width; }
    void setWidth(int32_t width) { m_width = width; }

private:
    int32_t m_width = 0;
};

class HTMLBlockquoteElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLBlockquoteElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Blockquote)
    {
    }
};

class HTMLParagraphElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLParagraphElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::P)
    {
    }
};

} // namespace DOM
