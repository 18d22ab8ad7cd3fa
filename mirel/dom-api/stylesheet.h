// The handles of style sheets, of their media, and of the nodes that have sheets (DOM Level 2 Style).
#pragma once

#include "mirel/dom-api/handle.h"

#include <cstdint>

namespace DOM {

class CSSRule;
class CSSRuleList;
class CSSStyleSheetImpl;
class Document;
class DocumentImpl;
class DOMString;
class MediaListImpl;
class Node;
class NodeImpl;
class StyleSheetImpl;
class StyleSheetListImpl;

class MediaList : public Handle<MediaListImpl> {
public:
    using Handle::Handle;

    DOMString mediaText() const;
    void setMediaText(const DOMString& text) const;
    uint32_t length() const;
    DOMString item(uint32_t index) const; // Null past the end.
    void deleteMedium(const DOMString& medium) const;
    void appendMedium(const DOMString& medium) const;
};

class StyleSheet : public Handle<StyleSheetImpl> {
public:
    using Handle::Handle;

    DOMString type() const;
    bool disabled() const;
    void setDisabled(bool disabled) const; // Only stores the flag.
    Node ownerNode() const;
    StyleSheet parentStyleSheet() const;
    DOMString href() const;
    DOMString title() const;
    MediaList media() const;
    bool isCSSStyleSheet() const;
};

class CSSStyleSheet : public TypedHandle<CSSStyleSheet, StyleSheet, CSSStyleSheetImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const StyleSheet& sheet) { return sheet.isCSSStyleSheet(); }

    CSSRule ownerRule() const;
    CSSRuleList cssRules() const; // Always null.

    // A bad index throws INDEX_SIZE_ERR, and text that is no rule a CSSException.
    uint32_t insertRule(const DOMString& rule, uint32_t index) const;
    void deleteRule(uint32_t index) const;
};

class StyleSheetList : public Handle<StyleSheetListImpl> {
public:
    using Handle::Handle;

    uint32_t length() const;
    StyleSheet item(uint32_t index) const;
};

// Holds an HTML STYLE or LINK element; any other node makes it null.
class LinkStyle : public Handle<NodeImpl> {
public:
    LinkStyle() = default;
    LinkStyle(const Node& node);

    StyleSheet sheet() const;
};

class DocumentStyle : public Handle<DocumentImpl> {
public:
    DocumentStyle() = default;
    DocumentStyle(const Document& document);

    StyleSheetList styleSheets() const;
};

} // namespace DOM
