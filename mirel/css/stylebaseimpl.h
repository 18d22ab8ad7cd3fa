// The base of every CSS object that the DOM can reach: sheets, media lists, rules, declarations and values.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/domstring.h"
#include "mirel/dom-core/weakptr.h"

#include <cstdint>
#include <vector>

namespace mirel {
class DocLoader;
}

namespace DOM {

class DocumentImpl;

// An exception code of this offset or more stands for the CSS exception with the remainder as its code.
inline constexpr int cssExceptionOffset = 1000;
inline constexpr int cssSyntaxError = cssExceptionOffset;

// Containers hold references on what they contain; the link back is weak, so either side may outlive the other.
class StyleBaseImpl : public DomShared, public Trackable {
public:
    explicit StyleBaseImpl(StyleBaseImpl* parent = nullptr);

    StyleBaseImpl* parent() const { return m_parent.get(); }
    void setParent(StyleBaseImpl* parent) { m_parent = parent; }

    bool strictParsing() const { return m_strictParsing; }
    void setStrictParsing(bool strict) { m_strictParsing = strict; }

    // What relative URLs in this object's text resolve against.
    DOMString baseUrl() const;
    // The document of the top sheet above this object, and its loader. Either may be null.
    DocumentImpl* document() const;
    mirel::DocLoader* docLoader() const;

    // False for everything but a sheet: no other object takes CSS text this way.
    virtual bool parseString(const DOMString& /*text*/, bool /*strict*/ = true) { return false; }
    // An import below this object has arrived.
    virtual void checkLoaded();

    virtual bool isStyleSheet() const { return false; }
    virtual bool isCSSStyleSheet() const { return false; }
    virtual bool isStyleSheetList() const { return false; }
    virtual bool isMediaList() const { return false; }
    virtual bool isRuleList() const { return false; }
    virtual bool isRule() const { return false; }
    virtual bool isStyleRule() const { return false; }
    virtual bool isCharsetRule() const { return false; }
    virtual bool isImportRule() const { return false; }
    virtual bool isMediaRule() const { return false; }
    virtual bool isFontFaceRule() const { return false; }
    virtual bool isPageRule() const { return false; }
    virtual bool isUnknownRule() const { return false; }
    virtual bool isStyleDeclaration() const { return false; }
    virtual bool isValue() const { return false; }
    virtual bool isPrimitiveValue() const { return false; }
    virtual bool isValueList() const { return false; }
    virtual bool isValueCustom() const { return false; }

private:
    WeakPtr<StyleBaseImpl> m_parent;
    bool m_strictParsing = true;
};

// A style object with ordered children: the rules of a sheet.
class StyleListImpl : public StyleBaseImpl {
public:
    using StyleBaseImpl::StyleBaseImpl;

    uint32_t length() const { return uint32_t(m_children.size()); }
    StyleBaseImpl* item(uint32_t index) const { return index < length() ? m_children[index].get() : nullptr; }
    const std::vector<Ref<StyleBaseImpl>>& children() const { return m_children; }

protected:
    std::vector<Ref<StyleBaseImpl>> m_children;
};

} // namespace DOM
