// The handles of the nodes that hold character data: text, comments and CDATA sections.
#pragma once

#include "mirel/dom-api/node.h"

#include <cstdint>

namespace DOM {

class CDATASectionImpl;
class CharacterDataImpl;
class CommentImpl;
class TextImpl;

class CharacterData : public TypedHandle<CharacterData, Node, CharacterDataImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node);

    DOMString data() const;
    void setData(const DOMString& data) const;
    uint32_t length() const;
    void appendData(const DOMString& text) const;

    // These four throw HIERARCHY_REQUEST_ERR on a null handle.
    DOMString substringData(uint32_t offset, uint32_t count) const;
    void insertData(uint32_t offset, const DOMString& text) const;
    void deleteData(uint32_t offset, uint32_t count) const;
    void replaceData(uint32_t offset, uint32_t count, const DOMString& text) const;
};

class Text : public TypedHandle<Text, CharacterData, TextImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node);

    // Returns the new node that holds the tail. Throws NO_MODIFICATION_ALLOWED_ERR on a null handle.
    Text splitText(uint32_t offset) const;
};

class Comment : public TypedHandle<Comment, CharacterData, CommentImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == COMMENT_NODE; }
};

class CDATASection : public TypedHandle<CDATASection, Text, CDATASectionImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == CDATA_SECTION_NODE; }
};

} // namespace DOM
