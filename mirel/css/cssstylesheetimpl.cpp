/*
 * Turns the text of a style sheet into its list of child rules and lets scripts insert and delete
 * rules afterwards. Parsing and insertion both go through addRule(), which starts the loading of
 * an import. Whether imports are outstanding is not stored but asked of the rules each time, and
 * checkLoaded() reports the end of loading to the owner node or, without one, to the base class.
 */
#include "mirel/css/cssstylesheetimpl.h"

#include "mirel/css/cssimportruleimpl.h"
#include "mirel/css/cssparser.h"
#include "mirel/css/cssstyleruleimpl.h"
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"

#include <algorithm>

namespace DOM {

namespace {

constexpr int maxImports = 256;

} // namespace

CSSStyleSheetImpl::CSSStyleSheetImpl(NodeImpl* ownerNode, const DOMString& href, bool implicit)
    : StyleSheetImpl(ownerNode, href)
    , m_implicit(implicit)
{
}

CSSStyleSheetImpl::CSSStyleSheetImpl(CSSRuleImpl* ownerRule, const DOMString& href)
    : StyleSheetImpl(ownerRule, href)
{
}

DOMString CSSStyleSheetImpl::type() const
{
    return "text/css";
}

CSSRuleImpl* CSSStyleSheetImpl::ownerRule() const
{
    return parent() && parent()->isRule() ? static_cast<CSSRuleImpl*>(parent()) : nullptr;
}

DocumentImpl* CSSStyleSheetImpl::doc() const
{
    return ownerNode() ? ownerNode()->document() : nullptr;
}

bool CSSStyleSheetImpl::parseString(const DOMString& text, bool strict)
{
    setStrictParsing(strict);
    // Keeps isLoading() true, so that an import answered at once cannot report the sheet as loaded
    // while later rules are unread.
    m_parsing = true;
    bool hasImports = false;
    for (mirel::CSSParser parser(*this, text.view()); !parser.atEnd();) {
        if (const Ref<CSSRuleImpl> rule = parser.parseRule()) {
            hasImports = hasImports || rule->isImportRule();
            addRule(rule, length());
        }
    }
    m_parsing = false;
    if (hasImports)
        checkLoaded(); // They may all have been in the cache.
    return true;
}

// Takes only the first rule of the text. An index equal to length() appends; a larger one, or text
// that yields no rule, leaves the sheet as it was.
uint32_t CSSStyleSheetImpl::insertRule(const DOMString& text, uint32_t index, int& exceptioncode)
{
    exceptioncode = 0;
    if (index > length()) {
        exceptioncode = DOMException::INDEX_SIZE_ERR;
        return 0;
    }
    const Ref<CSSRuleImpl> rule = mirel::CSSParser(*this, text.view()).parseRule();
    if (!rule) {
        exceptioncode = cssSyntaxError;
        return 0;
    }
    rulesChanged();
    addRule(rule, index);
    return index;
}

void CSSStyleSheetImpl::deleteRule(uint32_t index, int& exceptioncode)
{
    exceptioncode = 0;
    if (index >= length()) {
        exceptioncode = DOMException::INDEX_SIZE_ERR;
        return;
    }
    // Must be read before the rule goes: removing the last outstanding import ends the loading,
    // and no arrival would report it.
    const bool wasLoading = isLoading();
    m_children[index]->setParent(nullptr);
    m_children.erase(m_children.begin() + index);
    rulesChanged();
    if (wasLoading)
        checkLoaded();
}

void CSSStyleSheetImpl::setNonCSSHints()
{
    for (StyleBaseImpl* rule : m_children) {
        if (rule->isStyleRule())
            static_cast<CSSStyleRuleImpl*>(rule)->setNonCSSHints();
    }
}

bool CSSStyleSheetImpl::isLoading() const
{
    return m_parsing || std::ranges::any_of(m_children, [](const StyleBaseImpl* rule) {
        return rule->isImportRule() && static_cast<const CSSImportRuleImpl*>(rule)->isLoading();
    });
}

void CSSStyleSheetImpl::checkLoaded()
{
    if (isLoading())
        return;
    if (NodeImpl* owner = ownerNode())
        owner->sheetLoaded();
    else
        StyleSheetImpl::checkLoaded();
}

bool CSSStyleSheetImpl::admitImport()
{
    // The count never goes down, so deleting an import makes no room for another.
    if (m_importCount == maxImports)
        return false;
    ++m_importCount;
    return true;
}

void CSSStyleSheetImpl::addRule(CSSRuleImpl* rule, uint32_t index)
{
    m_children.insert(m_children.begin() + index, rule);
    // The rule is already in m_children here, so isLoading() sees it even if its sheet arrives
    // during the request.
    if (rule->isImportRule())
        static_cast<CSSImportRuleImpl*>(rule)->requestSheet();
    else
        m_hasStyleRule = true;
}

void CSSStyleSheetImpl::rulesChanged()
{
    if (DocumentImpl* owner = document())
        owner->createSelector();
}

} // namespace DOM
