// The LINK element, which loads an external style sheet.
#pragma once

#include "mirel/html/htmlelementimpl.h"
#include "mirel/loader/cachedobjectclient.h"

namespace mirel {
class CachedCSSStyleSheet;
}

namespace DOM {

class CSSStyleSheetImpl;

class HTMLLinkElementImpl final : public HTMLElementImpl, private mirel::CachedObjectClient {
public:
    // The REL of a link to the page's own icon, in any case.
    static constexpr QLatin1StringView shortcutIcon { "shortcut icon" };

    explicit HTMLLinkElementImpl(DocumentPtr* document);
    ~HTMLLinkElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void detach() override;

    // Null until the sheet has arrived, and while MEDIA excludes the current medium.
    StyleSheetImpl* sheet() const override;
    CSSStyleSheetImpl* ownSheet() const { return m_sheet.get(); } // Whatever MEDIA says.
    void sheetLoaded() override;
    // Whether the sheet or one of its imports is outstanding.
    bool isLoading() const;

    // The first delivery wins.
    void setStyleSheet(const DOMString& url, const DOMString& text) override;

private:
    bool wantsStyleSheet() const;
    void requestStyleSheet();
    void cancelRequest();

    mirel::CachedCSSStyleSheet* m_cachedSheet = nullptr;
    Ref<CSSStyleSheetImpl> m_sheet;
};

} // namespace DOM
