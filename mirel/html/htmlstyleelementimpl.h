// The STYLE element, whose text is a style sheet whatever its TYPE says.
#pragma once

#include "mirel/html/htmlelementimpl.h"

namespace DOM {

class CSSStyleSheetImpl;

class HTMLStyleElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLStyleElementImpl(DocumentPtr* document);
    ~HTMLStyleElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void detach() override;
    void childrenChanged() override { reparseSheet(); }

    // Null before the first child, and while MEDIA excludes the current medium.
    StyleSheetImpl* sheet() const override;
    CSSStyleSheetImpl* ownSheet() const { return m_sheet.get(); } // Whatever MEDIA says.
    void sheetLoaded() override;
    // Whether one of the sheet's imports is outstanding.
    bool isLoading() const;

private:
    void reparseSheet();

    Ref<CSSStyleSheetImpl> m_sheet;
};

} // namespace DOM
