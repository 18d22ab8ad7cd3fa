// An @import rule, which loads the sheet that it names.
#pragma once

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/loader/cachedobjectclient.h"

namespace mirel {
class CachedCSSStyleSheet;
}

namespace DOM {

class CSSImportRuleImpl final : public CSSRuleImpl, private mirel::CachedObjectClient {
public:
    CSSImportRuleImpl(StyleBaseImpl* parent, const DOMString& href);
    ~CSSImportRuleImpl() override;

    CSSRuleType type() const override { return IMPORT_RULE; }
    DOMString href() const { return m_href; }
    MediaListImpl* media() const { return nullptr; }
    // Null until the sheet has arrived.
    CSSStyleSheetImpl* styleSheet() const { return m_styleSheet.get(); }

    // Called once the rule is in its sheet. An import that cannot or must not be loaded gets an empty sheet at once.
    void requestSheet();
    bool isLoading() const { return !m_styleSheet || m_styleSheet->isLoading(); }

private:
    bool mayImport(const DOMString& url) const;
    void setStyleSheet(const DOMString& url, const DOMString& text) override;

    DOMString m_href;
    Ref<CSSStyleSheetImpl> m_styleSheet;
    mirel::CachedCSSStyleSheet* m_cachedSheet = nullptr; // Lives while this rule is its client.
};

} // namespace DOM
