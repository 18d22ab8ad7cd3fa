#include "mirel/css/cssimportruleimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/loader/docloader.h"
#include "vylcore/vurl.h"

#include <algorithm>

namespace DOM {

namespace {

constexpr int maxImportDepth = 16;

} // namespace

CSSImportRuleImpl::CSSImportRuleImpl(StyleBaseImpl* parent, const DOMString& href)
    : CSSRuleImpl(parent)
    , m_href(href)
{
}

CSSImportRuleImpl::~CSSImportRuleImpl()
{
    if (m_cachedSheet)
        m_cachedSheet->deref(this);
}

void CSSImportRuleImpl::requestSheet()
{
    const DOMString base = baseUrl();
    const DOMString url = mirel::Cache::completeURL(m_href, base).url();
    if (mirel::DocLoader* loader = docLoader(); loader && mayImport(url))
        m_cachedSheet = loader->requestStyleSheet(m_href, base, parentStyleSheet()->encoding());
    if (m_cachedSheet)
        m_cachedSheet->ref(this);
    else
        setStyleSheet(url, {});
}

bool CSSImportRuleImpl::mayImport(const DOMString& url) const
{
    CSSStyleSheetImpl* top = nullptr;
    int depth = 0;
    for (const CSSRuleImpl* rule = this; rule && rule->parentStyleSheet(); rule = top->ownerRule()) {
        top = rule->parentStyleSheet();
        if (top->href() == url || ++depth > maxImportDepth)
            return false;
    }
    return top && top->admitImport();
}

void CSSImportRuleImpl::setStyleSheet(const DOMString& url, const DOMString& text)
{
    // The rule counts as loading until the sheet is in place, so the sheet's own imports cannot report too early.
    const auto sheet = makeRef<CSSStyleSheetImpl>(this, url);
    sheet->setEncoding(m_cachedSheet ? m_cachedSheet->encoding() : QString());
    sheet->parseString(text, true);
    m_styleSheet = sheet;
    // The sheet of a page's link or style element is in the cascade already, and only its imports were loading: while
    // they have all brought no rules (as the reply to a missing file does), every element's style stays as it is.
    const CSSStyleSheetImpl* parentSheet = parentStyleSheet();
    const auto bringsNoRules = [](const Ref<StyleBaseImpl>& rule) {
        if (!rule->isImportRule())
            return true;
        const CSSStyleSheetImpl* imported = static_cast<const CSSImportRuleImpl*>(rule.get())->styleSheet();
        return !imported || imported->length() == 0;
    };
    if (parentSheet && parentSheet->ownerNode() && std::ranges::all_of(parentSheet->children(), bringsNoRules))
        return;
    checkLoaded();
}

} // namespace DOM
