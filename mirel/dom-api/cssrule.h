// The handles of CSS rules (DOM Level 2 Style). Rules are not serialised or parsed again: their texts read null, and
// setting them does nothing.
#pragma once

#include "mirel/dom-api/cssstyledeclaration.h"
#include "mirel/dom-api/stylesheet.h"

#include <cstdint>

namespace DOM {

// The names are enough here: only the source file, which calls the implementations, needs their
// full classes.
class CSSCharsetRuleImpl;
class CSSFontFaceRuleImpl;
class CSSImportRuleImpl;
class CSSMediaRuleImpl;
class CSSPageRuleImpl;
class CSSRuleImpl;
class CSSRuleListImpl;
class CSSStyleRuleImpl;
class CSSUnknownRuleImpl;
class StyleListImpl;

// Base of the rule handles below. The setters are const because they act on the rule behind the
// handle and leave the handle itself as it is, so a const CSSRule does not protect its rule from
// change.
class CSSRule : public Handle<CSSRuleImpl> {
public:
    using Handle::Handle;

    // UNKNOWN_RULE if the handle is null.
    uint16_t type() const; // A CSSRuleType.
    DOMString cssText() const;
    void setCssText(const DOMString& text) const;
    CSSStyleSheet parentStyleSheet() const;
    CSSRule parentRule() const;
};

// A list made from a StyleListImpl ignores its argument and stays null, so its length() is 0 and
// its item() gives a null rule for any index.
class CSSRuleList : public Handle<CSSRuleListImpl> {
public:
    using Handle::Handle;
    // Has to be spelled out: the constructor below suppresses the implicit default one, and
    // inheriting the constructors of Handle does not bring it back.
    CSSRuleList() = default;
    // Null: the rules of a sheet or of a media rule are not shown.
    explicit CSSRuleList(StyleListImpl*) {}

    uint32_t length() const;
    CSSRule item(uint32_t index) const;
};

class CSSUnknownRule : public TypedHandle<CSSUnknownRule, CSSRule, CSSUnknownRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);
};

// The template is given the class itself, its base handle and its implementation. accepts() goes
// by type(), so it refuses a null rule.
class CSSStyleRule : public TypedHandle<CSSStyleRule, CSSRule, CSSStyleRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);

    DOMString selectorText() const;
    void setSelectorText(const DOMString& text) const;
    CSSStyleDeclaration style() const;
};

class CSSCharsetRule : public TypedHandle<CSSCharsetRule, CSSRule, CSSCharsetRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);

    DOMString encoding() const;
    void setEncoding(const DOMString& encoding) const;
};

class CSSImportRule : public TypedHandle<CSSImportRule, CSSRule, CSSImportRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);

    DOMString href() const;
    MediaList media() const;
    CSSStyleSheet styleSheet() const; // Null until it has arrived.
};

class CSSMediaRule : public TypedHandle<CSSMediaRule, CSSRule, CSSMediaRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);

    MediaList media() const;
    CSSRuleList cssRules() const; // Always null.
    uint32_t insertRule(const DOMString& rule, uint32_t index) const;
    void deleteRule(uint32_t index) const;
};

class CSSFontFaceRule : public TypedHandle<CSSFontFaceRule, CSSRule, CSSFontFaceRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);

    // Null if the rule is null; the declaration handle then reads null strings in turn, so no test
    // is needed in between.
    CSSStyleDeclaration style() const;
};

// Has the same operations as CSSStyleRule but is not related to it: CSSStyleRule::accepts()
// refuses a page rule.
class CSSPageRule : public TypedHandle<CSSPageRule, CSSRule, CSSPageRuleImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSRule& rule);

    DOMString selectorText() const;
    void setSelectorText(const DOMString& text) const;
    CSSStyleDeclaration style() const;
};

} // namespace DOM
