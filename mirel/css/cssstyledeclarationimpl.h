// A block of property settings: that of a style rule, or an element's STYLE attribute and presentational hints.
#pragma once

#include "mirel/css/csskeyword.h"
#include "mirel/css/cssproperty.h"
#include "mirel/css/cssvalueimpl.h"

#include <cstdint>
#include <vector>

namespace DOM {

class CSSRuleImpl;
class NodeImpl;

struct CSSPropertyEntry {
    CSSProperty id = CSSProperty::Invalid;
    bool important = false;
    bool nonCSSHint = false; // Made by a presentational attribute, not by CSS text.
    Ref<CSSValueImpl> value;
};

using CSSPropertyList = std::vector<CSSPropertyEntry>;

// Hints and ordinary entries are kept apart: a property has at most one of each, and setting or removing one kind
// leaves the other alone. The getters prefer the ordinary entry. Every change marks the owner node as changed.
class CSSStyleDeclarationImpl final : public StyleBaseImpl {
public:
    explicit CSSStyleDeclarationImpl(CSSRuleImpl* parentRule = nullptr, CSSPropertyList entries = {});

    // The element whose inline declaration this is. It must unhook itself with null before it dies.
    void setNode(NodeImpl* node) { m_node = node; }
    NodeImpl* node() const { return m_node; }
    CSSRuleImpl* parentRule() const;

    const CSSPropertyList& values() const { return m_entries; }
    uint32_t length() const { return uint32_t(m_entries.size()); }
    DOMString item(uint32_t) const { return {}; }
    DOMString cssText() const { return {}; }
    void setCssText(const DOMString&) {}

    // The getters take the name as it stands; the setters and removeProperty() lower-case it.
    DOMString getPropertyValue(const DOMString& name) const;
    DOMString getPropertyValue(CSSProperty id) const;
    CSSValueImpl* getPropertyCSSValue(const DOMString& name) const;
    CSSValueImpl* getPropertyCSSValue(CSSProperty id) const;
    DOMString getPropertyPriority(const DOMString& name) const;
    bool getPropertyPriority(CSSProperty id) const;

    // These replace the earlier entry; text that does not parse leaves the property unset.
    void setProperty(const DOMString& name, const DOMString& value, const DOMString& priority);
    void setProperty(const DOMString& name, const DOMString& value, bool important, bool nonCSSHint);
    void setProperty(CSSProperty id, const DOMString& value, bool important = false, bool nonCSSHint = false);
    // For `color`, CSSKeyword::Text means the colour that BODY has when the style is computed.
    void setProperty(CSSProperty id, CSSKeyword value, bool important = false, bool nonCSSHint = false);
    // A value made without parsing: `id` must be a long-hand, and the value one that parsing could give it.
    void setProperty(CSSProperty id, Ref<CSSValueImpl> value, bool important = false, bool nonCSSHint = false);
    // Parses leniently whatever the document's mode, so that a bare number counts as pixels.
    void setLengthProperty(CSSProperty id, const DOMString& value, bool important = false, bool nonCSSHint = false);
    // Merges a whole declaration block, the text of a STYLE attribute.
    void setProperty(const DOMString& declarations);

    // These give the text of the removed value. A shorthand takes its long-hands with it.
    DOMString removeProperty(const DOMString& name, bool nonCSSHint = false);
    DOMString removeProperty(CSSProperty id, bool nonCSSHint = false);
    // Leaves only the hints: the STYLE attribute has been replaced or removed.
    void removeStyleEntries();

    bool isStyleDeclaration() const override { return true; }

private:
    const CSSPropertyEntry* find(CSSProperty id) const;
    // The entry of the property, or of all its long-hands where the shorthand's inherit is held as those.
    const CSSPropertyEntry* findWhole(CSSProperty id) const;
    void parseProperty(CSSProperty id, const DOMString& text, bool important, bool nonCSSHint, bool strict);
    void replace(CSSPropertyEntry entry);
    Ref<CSSValueImpl> take(CSSProperty id, bool nonCSSHint);
    void markNodeChanged();

    CSSPropertyList m_entries;
    NodeImpl* m_node = nullptr;
};

} // namespace DOM
