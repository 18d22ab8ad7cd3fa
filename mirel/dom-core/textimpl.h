// The leaves that carry characters: text, CDATA sections and comments.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

#include <cstdint>

namespace DOM {

// An offset past the end is an error; a count that reaches past it is clipped. Strings handed out never change.
class CharacterDataImpl : public NodeWParentImpl {
public:
    // Never null.
    DOMString data() const { return m_str; }
    DOMStringImpl* string() const { return m_str; }
    uint32_t length() const { return m_str->length(); }

    void setData(const DOMString& data);
    DOMString substringData(uint32_t offset, uint32_t count, int& exceptioncode) const;
    void appendData(const DOMString& text);
    void insertData(uint32_t offset, const DOMString& text, int& exceptioncode);
    void deleteData(uint32_t offset, uint32_t count, int& exceptioncode);
    void replaceData(uint32_t offset, uint32_t count, const DOMString& text, int& exceptioncode);

    DOMString nodeValue() const override { return data(); }
    void setNodeValue(const DOMString& value, int& exceptioncode) override;

protected:
    CharacterDataImpl(DocumentPtr* document, NodeType type, TagId id, const DOMString& text);

    bool checkOffset(uint32_t offset, int& exceptioncode) const;

private:
    void reportChange(const DOMString& prevValue);
    void dispatchModifiedEvent(const DOMString& prevValue);

    Ref<DOMStringImpl> m_str;
};

class TextImpl : public CharacterDataImpl {
public:
    explicit TextImpl(DocumentPtr* document, const DOMString& text = {});

    // Moves the characters from the offset on into a new next sibling, and returns that.
    Ref<TextImpl> splitText(uint32_t offset, int& exceptioncode);

    DOMString nodeName() const override { return "#text"; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;

    // The parent's style.
    mirel::RenderStyle* style() const override;
    void attach() override;
    void detach() override;
    void recalcStyle() override;
    void applyChanges(bool top = true, bool force = true) override;

    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;
    QRect measureHitBounds(int tx, int ty, uint32_t generation) override;
    SelectionPoint findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset) override;

protected:
    bool rendererIsNeeded() const;
    TextImpl(DocumentPtr* document, NodeType type, const DOMString& text);

    // A node of the same class and document.
    virtual Ref<TextImpl> createNew(const DOMString& text) const;

private:
    // Puts a tail split off from this node into the count of what scripts put in, or takes it out again.
    void countTail(TextImpl& tail, bool counted);
};

class CDATASectionImpl final : public TextImpl {
public:
    explicit CDATASectionImpl(DocumentPtr* document, const DOMString& text = {});

    DOMString nodeName() const override { return "#cdata-section"; }

private:
    Ref<TextImpl> createNew(const DOMString& text) const override;
};

class CommentImpl final : public CharacterDataImpl {
public:
    explicit CommentImpl(DocumentPtr* document, const DOMString& text = {});

    DOMString nodeName() const override { return "#comment"; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
};

} // namespace DOM
