// A CSS style sheet: the rules read from one text.
#pragma once

#include "mirel/css/stylesheetimpl.h"

#include <QString>

#include <cstdint>

namespace DOM {

class CSSRuleImpl;
class CSSRuleListImpl;

class CSSStyleSheetImpl final : public StyleSheetImpl {
public:
    // An implicit sheet applies, but scripts do not see it in the document's sheet list.
    explicit CSSStyleSheetImpl(NodeImpl* ownerNode = nullptr, const DOMString& href = {}, bool implicit = false);
    CSSStyleSheetImpl(CSSRuleImpl* ownerRule, const DOMString& href);

    DOMString type() const override;
    CSSRuleImpl* ownerRule() const;
    // The document of the owner node; null for an imported sheet, whose document() is that of its top sheet.
    DocumentImpl* doc() const;
    bool implicit() const { return m_implicit; }
    // Scripts are not shown the rules.
    CSSRuleListImpl* cssRules() const { return nullptr; }

    // Appends the rules of the text and requests its imports. Never fails: bad CSS is dropped.
    bool parseString(const DOMString& text, bool strict = true) override;
    uint32_t insertRule(const DOMString& text, uint32_t index, int& exceptioncode);
    void deleteRule(uint32_t index, int& exceptioncode);
    void setNonCSSHints();

    // Whether an import is outstanding. When the last one has arrived the owner node hears sheetLoaded(), which
    // can be at the end of parseString().
    bool isLoading() const;
    void checkLoaded() override;
    // Imports must come before all style rules.
    bool acceptsImports() const { return !m_hasStyleRule; }
    // Counts an import anywhere below this top sheet; false once there have been too many.
    bool admitImport();

    // The encoding that the text was read with, for its imports; empty when it is that of the document.
    const QString& encoding() const { return m_encoding; }
    void setEncoding(const QString& encoding) { m_encoding = encoding; }

    bool isCSSStyleSheet() const override { return true; }

    // What scripts have inserted into this top sheet and the sheets that it imports, which weighs on its owner node.
    qsizetype scriptWeight() const { return m_scriptWeight; }
    void setScriptWeight(qsizetype weight) { m_scriptWeight = weight; }

private:
    void addRule(CSSRuleImpl* rule, uint32_t index);
    void rulesChanged();

    QString m_encoding;
    qsizetype m_scriptWeight = 0;
    int m_importCount = 0;
    bool m_implicit = false;
    bool m_hasStyleRule = false;
    bool m_parsing = false;
};

} // namespace DOM
