// The base of CSS rules, and the kinds that exist only for the DOM's sake. The two kinds that the parser makes are in
// cssstyleruleimpl.h and cssimportruleimpl.h.
#pragma once

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/medialistimpl.h"
#include "mirel/css/stylebaseimpl.h"

#include <cstdint>

namespace DOM {

class CSSStyleSheetImpl;

// DOM Level 2 Style, CSSRule.
enum CSSRuleType : uint16_t {
    UNKNOWN_RULE,
    STYLE_RULE,
    CHARSET_RULE,
    IMPORT_RULE,
    MEDIA_RULE,
    FONT_FACE_RULE,
    PAGE_RULE,
};

class CSSRuleImpl : public StyleListImpl {
public:
    using StyleListImpl::StyleListImpl;

    virtual CSSRuleType type() const = 0;
    CSSStyleSheetImpl* parentStyleSheet() const;
    CSSRuleImpl* parentRule() const;

    DOMString cssText() const { return {}; }
    void setCssText(const DOMString&) {}

    // What a script that inserted this rule was counted for, given back as it deletes the rule.
    qsizetype scriptWeight() const { return m_scriptWeight; }
    void setScriptWeight(qsizetype weight) { m_scriptWeight = weight; }

    bool isRule() const final { return true; }
    bool isUnknownRule() const final { return type() == UNKNOWN_RULE; }
    bool isStyleRule() const final { return type() == STYLE_RULE; }
    bool isCharsetRule() const final { return type() == CHARSET_RULE; }
    bool isImportRule() const final { return type() == IMPORT_RULE; }
    bool isMediaRule() const final { return type() == MEDIA_RULE; }
    bool isFontFaceRule() const final { return type() == FONT_FACE_RULE; }
    bool isPageRule() const final { return type() == PAGE_RULE; }

private:
    qsizetype m_scriptWeight = 0;
};

// The rules of a sheet are not exposed: this list is always empty.
class CSSRuleListImpl final : public DomShared {
public:
    uint32_t length() const { return 0; }
    CSSRuleImpl* item(uint32_t) const { return nullptr; }
};

class CSSUnknownRuleImpl final : public CSSRuleImpl {
public:
    using CSSRuleImpl::CSSRuleImpl;

    CSSRuleType type() const override { return UNKNOWN_RULE; }
};

class CSSCharsetRuleImpl final : public CSSRuleImpl {
public:
    using CSSRuleImpl::CSSRuleImpl;

    CSSRuleType type() const override { return CHARSET_RULE; }
    DOMString encoding() const { return m_encoding; }
    void setEncoding(const DOMString& encoding) { m_encoding = encoding; }

private:
    DOMString m_encoding;
};

class CSSMediaRuleImpl final : public CSSRuleImpl {
public:
    using CSSRuleImpl::CSSRuleImpl;

    CSSRuleType type() const override { return MEDIA_RULE; }
    MediaListImpl* media() const { return nullptr; }
    CSSRuleListImpl* cssRules() const { return nullptr; }
    uint32_t insertRule(const DOMString&, uint32_t) { return 0; }
    void deleteRule(uint32_t) {}
};

class CSSFontFaceRuleImpl final : public CSSRuleImpl {
public:
    using CSSRuleImpl::CSSRuleImpl;

    CSSRuleType type() const override { return FONT_FACE_RULE; }
    CSSStyleDeclarationImpl* style() const { return nullptr; }
};

class CSSPageRuleImpl final : public CSSRuleImpl {
public:
    using CSSRuleImpl::CSSRuleImpl;

    CSSRuleType type() const override { return PAGE_RULE; }
    CSSStyleDeclarationImpl* style() const { return nullptr; }
    DOMString selectorText() const { return {}; }
    void setSelectorText(const DOMString&) {}
};

} // namespace DOM
