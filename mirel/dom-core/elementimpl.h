// The base of all elements, with their attributes, inline style, renderer and hit test; and the generic element of
// XML documents.
#pragma once

#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/nodeimpl.h"
#include "mirel/html/attrid.h"
#include "mirel/html/dtd.h"

#include <QString>

#include <cstdint>

namespace DOM {

// Every subclass but XMLElementImpl counts as an HTML element, of the class that belongs to its tag.
class ElementImpl : public NodeBaseImpl {
public:
    ~ElementImpl() override;

    // The upper-case name of the tag.
    DOMString nodeName() const override;
    DOMString tagName() const { return nodeName(); }
    TagKind startTag() const;
    TagKind endTag() const;

    // An absent attribute reads as a null string, and setting a null string removes one.
    DOMString getAttribute(AttrId id) const;
    DOMString getAttribute(const DOMString& name) const;
    bool hasAttribute(AttrId id) const { return getAttributeNode(id) != nullptr; }
    void setAttribute(AttrId id, const DOMString& value);
    void setAttribute(const DOMString& name, const DOMString& value);
    void removeAttribute(AttrId id);
    void removeAttribute(const DOMString& name);

    AttrImpl* getAttributeNode(AttrId id) const;
    AttrImpl* getAttributeNode(const DOMString& name) const;
    Ref<AttrImpl> setAttributeNode(AttrImpl* attr, int& exceptioncode);
    Ref<AttrImpl> removeAttributeNode(AttrImpl* attr, int& exceptioncode);
    uint32_t getAttributeCount() const;
    // Creates the map on demand; attributeMap() does not.
    NamedAttrMapImpl* attributes() override;
    NamedAttrMapImpl* attributeMap() const { return m_attrMap; }
    // Takes over a start tag's attributes and parses each, without events.
    void setAttributeMap(NamedAttrMapImpl* map);
    // Called for every attribute that is added, changed or (with a null value) removed.
    virtual void parseAttribute(AttrImpl*) {}
    // The values that getAttribute() gives for absent attributes, once the element has a map of its own.
    virtual NamedAttrMapImpl* defaultMap() const { return nullptr; }

    Ref<NodeListImpl> getElementsByTagName(const DOMString& name);
    // Merges adjacent text nodes in the whole subtree.
    void normalize(int& exceptioncode);
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
    bool childTypeAllowed(NodeType type) const override { return isContentType(type); }
    bool childAllowed(NodeImpl* newChild) override;

    // -1 while none is set.
    int16_t tabIndex() const { return m_tabIndex; }
    void setTabIndex(int16_t index) { m_tabIndex = index; }
    // What a form control keeps in the history.
    virtual QString state() { return {}; }

    // The declaration of the STYLE attribute and the presentational hints. styleRules() creates it on demand;
    // inlineStyle() does not.
    CSSStyleDeclarationImpl* styleRules() override;
    CSSStyleDeclarationImpl* inlineStyle() const { return m_styleDecl; }
    void createDecl();

    // Computes the style, inserts the renderer from createRenderer() and attaches the children.
    void attach() override;
    void detach() override;
    void recalcStyle() override;
    void setFocus(bool focused) override;
    void setActive(bool active) override;
    bool isInline() const override;
    // Whether the element has a box on the page that is not hidden, or holds one: what the keyboard may reach.
    bool showsBox() const;

    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;
    QRect measureHitBounds(int tx, int ty, uint32_t generation) override;
    SelectionPoint findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset) override;
    virtual void mouseEventHandler(MouseEvent*, bool /*inside*/) {}
    // Marks the element changed after a change to its attributes, and with it the next siblings whose style may
    // depend on them through the "+" combinator.
    void setAttributesChanged();

protected:
    ElementImpl(DocumentPtr* document, TagId id);

    // A new renderer that has the element's style, or null. Called only when the parent has a renderer and the
    // display is not none; the default chooses by the display.
    virtual mirel::RenderObject* createRenderer();
    void followingTextMayChange();
    // The steps of attach(), for elements that have something to do between them.
    void computeStyle();
    void insertRenderer(mirel::RenderObject* renderer);

    // Sets the hover and active states from the outcome of a hit test. When the new state matters to the style, the
    // element joins the event's restyles in place of those found inside it since the mark.
    void updateMouseState(bool inside, MouseEvent& event, size_t mark);
    // Once the walk has ended: clears the states of the elements found under the point that the inner node is not in.
    static void leaveCoveredElements(MouseEvent& event);

private:
    friend class DocumentImpl;

    // A new element of the same class, name and namespace.
    virtual Ref<ElementImpl> createEmptyCopy() const;

    Ref<NamedAttrMapImpl> m_attrMap;
    Ref<CSSStyleDeclarationImpl> m_styleDecl;
    int16_t m_tabIndex = -1;
    bool m_registeredForState = false;
    // The hit test's index keeps the bounds of the children, from the element's own position, for as long as the
    // renderer keeps its content (mirel::RenderObject::hitBoundsKnown()).
    bool m_hitContentKept = false;
    QRect m_hitContentBounds;
};

class XMLElementImpl final : public ElementImpl {
public:
    XMLElementImpl(DocumentPtr* document, const DOMString& tagName, const DOMString& namespaceURI = {});

    DOMString nodeName() const override { return m_tagName; }
    DOMString namespaceURI() const override { return m_namespaceURI; }

private:
    Ref<ElementImpl> createEmptyCopy() const override;

    DOMString m_tagName;
    DOMString m_namespaceURI;
};

} // namespace DOM
