// The elements that frame every page: HTML, HEAD, and BODY with the page-wide presentational attributes.
#pragma once

#include "mirel/html/htmlelementimpl.h"

namespace DOM {

class CSSStyleSheetImpl;

class HTMLHtmlElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLHtmlElementImpl(DocumentPtr* document);

private:
    mirel::RenderObject* createRenderer() override;
};

class HTMLHeadElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLHeadElementImpl(DocumentPtr* document);
};

class HTMLBodyElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLBodyElementImpl(DocumentPtr* document);
    ~HTMLBodyElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    // Takes the margins that the frame showing the document asks for.
    void applyViewMargins();
    // Claims the points that nothing else is under, and returns true only for those.
    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;
    QRect measureHitBounds(int tx, int ty, uint32_t generation) override;
    // The rules for LINK, VLINK and ALINK.
    StyleSheetImpl* sheet() const override;

private:
    mirel::RenderObject* createRenderer() override;

    void setHorizontalMargins(const DOMString& width);
    void setVerticalMargins(const DOMString& height);
    void rebuildLinkColorSheet();

    Ref<CSSStyleSheetImpl> m_linkColorSheet;
};

} // namespace DOM
