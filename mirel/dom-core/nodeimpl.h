// The roots of the node hierarchy: NodeImpl for every node, NodeWParentImpl for those that can be a child and
// NodeBaseImpl for those that can have children.
//
// A node lives while it is referenced or has a parent. Taking and dropping a Ref on a node that has neither deletes
// it, so hold a new node in a Ref before changing it.
#pragma once

#include "mirel/dom-core/documentptr.h"
#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/domstring.h"
#include "mirel/dom-core/weakptr.h"
#include "mirel/html/tagid.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QMouseEvent;

namespace mirel {
class RenderObject;
class RenderStyle;
} // namespace mirel

namespace DOM {

class CSSStyleDeclarationImpl;
class DocumentImpl;
class EventImpl;
class EventListener;
class EventListenerList;
class NamedNodeMapImpl;
class NodeListImpl;
class StyleSheetImpl;
struct MouseState;
enum class EventId : uint8_t;

// The values are those of the DOM.
enum class NodeType : uint8_t {
    Element = 1,
    Attribute,
    Text,
    CDATASection,
    EntityReference,
    Entity,
    ProcessingInstruction,
    Comment,
    Document,
    DocumentType,
    DocumentFragment,
    Notation,
};

// Where a point lies in relation to a node's content.
enum class SelectionPoint : uint8_t { Before, After, Inside };

class NodeImpl : public DomShared, public Trackable {
public:
    enum class MouseEventType : uint8_t { Press = 0, Release = 1, DoubleClick = 3, Move = 4 };
    struct MouseEvent;

    ~NodeImpl() override;
    NodeImpl(const NodeImpl&) = delete;
    NodeImpl& operator=(const NodeImpl&) = delete;

    // What the node is.
    virtual DOMString nodeName() const { return {}; }
    virtual DOMString nodeValue() const { return {}; }
    virtual void setNodeValue(const DOMString& value, int& exceptioncode);
    virtual DOMString namespaceURI() const { return {}; }
    virtual NamedNodeMapImpl* attributes() { return nullptr; }
    virtual Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) = 0;

    NodeType nodeType() const { return m_nodeType; }
    bool isElementNode() const { return m_nodeType == NodeType::Element; }
    bool isAttributeNode() const { return m_nodeType == NodeType::Attribute; }
    bool isTextNode() const { return m_nodeType == NodeType::Text || m_nodeType == NodeType::CDATASection; }
    bool isDocumentNode() const { return m_nodeType == NodeType::Document; }
    bool isXMLElementNode() const { return m_xmlElement; }
    bool isHTMLElement() const { return isElementNode() && !m_xmlElement; }
    // XML elements with HTML names share the HTML identifiers, so only hasTag() makes a cast safe.
    TagId id() const { return m_id; }
    bool hasTag(TagId tag) const { return m_id == tag && isHTMLElement(); }

    // Null once the document is destroyed. A document's document is itself.
    DocumentImpl* document() const { return m_document->document(); }
    DocumentImpl* ownerDocument() const { return document(); }
    DocumentImpl* getDocument() const { return document(); }
    DocumentPtr* docPtr() const { return m_document; }

    // Its place in the tree.
    virtual NodeImpl* parentNode() const { return nullptr; }
    virtual NodeImpl* previousSibling() const { return nullptr; }
    virtual NodeImpl* nextSibling() const { return nullptr; }
    virtual NodeImpl* firstChild() const { return nullptr; }
    virtual NodeImpl* lastChild() const { return nullptr; }
    bool hasChildNodes() const { return firstChild() != nullptr; }
    Ref<NodeListImpl> childNodes();
    virtual uint32_t childNodeCount() const { return 0; }
    NodeImpl* childNode(uint32_t index) const;
    uint32_t nodeIndex() const;
    // The number of ancestors.
    int depth() const;
    // The topmost ancestor, or the node itself.
    NodeImpl* rootNode();
    bool inDocument() const;
    // Whether the other node is this one or lies below it.
    bool contains(const NodeImpl* other) const;
    // The next node in document order, within the bound's subtree if there is one.
    NodeImpl* traverseNextNode(const NodeImpl* bound = nullptr) const;
    // The same, passing over this node's children.
    NodeImpl* traverseNextSibling(const NodeImpl* bound = nullptr) const;
    // Whether the node is, or lies in, an entity or an entity reference.
    bool isReadOnly() const;

    // The DOM's mutations. Listeners can run inside each.
    virtual Ref<NodeImpl> insertBefore(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode);
    virtual Ref<NodeImpl> replaceChild(NodeImpl* newChild, NodeImpl* oldChild, int& exceptioncode);
    virtual Ref<NodeImpl> removeChild(NodeImpl* oldChild, int& exceptioncode);
    virtual Ref<NodeImpl> appendChild(NodeImpl* newChild, int& exceptioncode);
    // The tree builders' append, for a node without a parent: no events, no attaching and no test of the depth.
    // Returns the node to go on building in (the child if it is an element), or null if the child is refused.
    virtual NodeImpl* addChild(NodeImpl* newChild);
    virtual bool childTypeAllowed(NodeType) const { return false; }
    virtual bool childAllowed(NodeImpl* newChild) { return newChild && childTypeAllowed(newChild->nodeType()); }

    // Raw links, for NodeBaseImpl. The parent is set last, when the other links are in place; overrides must not
    // run scripts or change the tree.
    virtual void setParent(NodeImpl*) {}
    virtual void setPreviousSibling(NodeImpl*) {}
    virtual void setNextSibling(NodeImpl*) {}
    // Follows every change of the child list, by whatever path, and of a text child's data. The same rule holds.
    virtual void childrenChanged() {}
    // Comes before a child is taken out, while it is still in the list. The same rule holds.
    virtual void childWillBeRemoved(NodeImpl*) {}

    // State.
    bool attached() const { return m_attached; }
    void setAttached(bool attached) { m_attached = attached; }
    bool changed() const { return m_changed; }
    // A changed node is restyled by the document's next updateRendering().
    virtual void setChanged(bool changed = true);
    bool focused() const { return m_focused; }
    bool active() const { return m_active; }
    // These two hold for the whole subtree. Only the node itself gets the call.
    virtual void setFocus(bool focused);
    virtual void setActive(bool active);
    bool mouseInside() const { return m_mouseInside; }
    void setMouseInside(bool inside) { m_mouseInside = inside; }
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }
    bool complexText() const { return m_complexText; }
    void setComplexText(bool complex) { m_complexText = complex; }
    bool hasEvents() const { return m_hasEvents; }
    void setHasEvents(bool has) { m_hasEvents = has; }
    // Whether the node's own weight, its value and its attributes' values, is in its document's count of what the
    // page's scripts put in (DocumentImpl::admitScriptText).
    bool scriptCounted() const { return m_scriptCounted; }
    void setScriptCounted(bool counted) { m_scriptCounted = counted; }
    bool hasID() const { return m_hasId; }
    void setHasID(bool has) { m_hasId = has; }
    bool hasClass() const { return m_hasClass; }
    void setHasClass(bool has) { m_hasClass = has; }
    bool hasStyle() const { return m_hasStyle; }
    void setHasStyle(bool has) { m_hasStyle = has; }
    // Whether the Tab key stops here.
    virtual bool isSelectable() const { return false; }

    // Style and rendering.
    virtual void attach();
    virtual void detach();
    virtual void recalcStyle() {}
    virtual void applyChanges(bool top = true, bool force = true);
    virtual mirel::RenderStyle* style() const { return nullptr; }
    virtual void setStyle(mirel::RenderStyle*) {}
    mirel::RenderObject* renderer() const { return m_renderer; }
    void setRenderer(mirel::RenderObject* renderer) { m_renderer = renderer; }
    // The renderer before which this node's belongs in its parent's; null for the end.
    mirel::RenderObject* nextRenderer() const;
    virtual bool isInline() const { return true; }
    // The inline declaration of an element, created on demand.
    virtual CSSStyleDeclarationImpl* styleRules() { return nullptr; }
    // The sheet that the node contributes to its document: LINK, STYLE, BODY and instructions override this.
    virtual StyleSheetImpl* sheet() const { return nullptr; }
    // The imports of the node's sheet have arrived.
    virtual void sheetLoaded() {}

    // Geometry, in document coordinates. (tx, ty) is the position of the parent node's renderer.
    virtual QRect getRect() const;
    virtual void getCursor(int offset, int& x, int& y, int& height);
    // The hit test: whether the point is inside the node or one of its descendants.
    virtual bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event);
    // For the hit test's index: a rectangle outside which prepareMouseEvent() with the same offsets finds nothing in
    // the subtree, as the layout stands. An override mirrors its own prepareMouseEvent(), and keeps what it returns
    // for the generation with storeHitBounds().
    virtual QRect measureHitBounds(int tx, int ty, uint32_t generation);
    virtual SelectionPoint findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset);

    // The markup of the children.
    QString toHTML() const;
    // Dumps the subtree to the debug output.
    void printTree(int indent = 0);

    // Listeners and dispatch. The dispatching calls return false when the default action was prevented.
    void addEventListener(EventId id, EventListener* listener, bool useCapture);
    void addEventListener(const DOMString& type, EventListener* listener, bool useCapture, int& exceptioncode);
    void removeEventListener(EventId id, EventListener* listener, bool useCapture);
    void removeEventListener(const DOMString& type, EventListener* listener, bool useCapture, int& exceptioncode);
    void removeHTMLEventListener(EventId id);
    bool dispatchEvent(EventImpl* event, int& exceptioncode);
    bool dispatchGenericEvent(EventImpl* event, int& exceptioncode);
    bool dispatchHTMLEvent(EventId id, bool canBubble, bool cancelable);
    bool dispatchWindowEvent(EventId id, bool canBubble, bool cancelable);
    // Without an identifier, the type of the Qt event decides.
    bool dispatchMouseEvent(QMouseEvent* event, EventId overrideId = {}, int overrideDetail = 0);
    bool dispatchMouseEvent(EventId id, const MouseState& state, int detail, NodeImpl* relatedTarget = nullptr);
    // Sends ViewClick or ViewDoubleClick, already prevented if the "click" before it was.
    bool dispatchViewClick(const MouseState& state, int detail, bool doubleClick, bool clickPrevented);
    bool dispatchUIEvent(EventId id, int detail = 0);
    bool dispatchSubtreeModifiedEvent();
    void handleLocalEvents(EventImpl* event, bool useCapture);
    virtual void defaultEventHandler(EventImpl*) {}

protected:
    NodeImpl(DocumentPtr* document, NodeType type, TagId id = TagId::None);

    // The position of this node's renderer or of one above it, given that of the parent node's renderer.
    QPoint positionOf(const mirel::RenderObject* box, QPoint parentPosition) const;
    // Whether the box keeps its place from the parent's position as the parent moves: not when a positioned box lies
    // between them, nor a relatively positioned one, whose offset may follow its containing block, nor when the box
    // lies outside the parent's renderer.
    bool isPlacedFromParent(const mirel::RenderObject* box) const;
    // Keeps `bounds`, measured with the parent at `parentPosition`, and returns them. `moves` is whether they move
    // with the parent: they do unless a box in the subtree is not placed from its parent (isPlacedFromParent()), or a
    // position is cut off at the edges of the coordinates.
    QRect storeHitBounds(const QRect& bounds, QPoint parentPosition, uint32_t generation, bool moves = true);

private:
    friend class DocumentImpl;
    friend class ElementImpl;
    friend class HitTestIndex;
    friend class NodeBaseImpl;
    friend class XMLElementImpl;

    void queueIfChanged();
    void willBeDeleted() override;

    Ref<DocumentPtr> m_document;
    mirel::RenderObject* m_renderer = nullptr;
    std::unique_ptr<EventListenerList> m_listeners;
    TagId m_id;
    NodeType m_nodeType;
    bool m_xmlElement : 1 = false;
    bool m_complexText : 1 = false;
    bool m_hasEvents : 1 = false;
    bool m_hasId : 1 = false;
    bool m_hasClass : 1 = false;
    bool m_hasStyle : 1 = false;
    bool m_pressed : 1 = false;
    bool m_mouseInside : 1 = false;
    bool m_attached : 1 = false;
    bool m_changed : 1 = false;
    bool m_queued : 1 = false;
    bool m_focused : 1 = false;
    bool m_active : 1 = false;
    bool m_scriptCounted : 1 = false;
    // Set while the children are being attached to a new renderer, in order.
    bool m_attachingChildren : 1 = false;
    // In the list of the document's hit test index.
    bool m_stateRemembered : 1 = false;
    // The index keeps the children in a list, cut into runs.
    bool m_hitDivided : 1 = false;
    // The hit bounds move with the parent.
    bool m_hitMoves : 1 = false;
    // Which run of the parent's children holds the node, if the index keeps them in a list. The bits left before the
    // next field number the runs of a list of 64 million children.
    uint32_t m_hitRun : 22 = 0;
    // What the hit test index knows of the node.
    uint32_t m_hitGeneration = 0;
    uint32_t m_stateWalk = 0;
    // From the parent's position, so that they hold wherever the parent moves.
    QRect m_hitBounds;
};

// The record of one hit test: the view fills in the question and the nodes the answer.
struct NodeImpl::MouseEvent {
    MouseEvent(Qt::MouseButtons pressedButtons, MouseEventType eventType)
        : button(pressedButtons)
        , type(eventType)
    {
    }

    // Makes the node the inner one, unless a node painted after it was hit before.
    bool acceptHit(NodeImpl* node, int tx, int ty);
    // Brings what the floats that `painter` paints have raised down to the place of its own content.
    void leaveFloatPainter(const void* painter);
    // Restyles the elements found since the mark, each with all that it holds.
    void restyleFrom(size_t mark);

    // The buttons that are down after the event.
    Qt::MouseButtons button;
    MouseEventType type;
    // False for a mere question, which leaves the hover and active states alone.
    bool updatesState = true;

    // The link under the pointer.
    DOMString url;
    // The pointer is over an area of an image map that has no link.
    bool noHref = false;
    Ref<NodeImpl> innerNode;
    // The picture whose map gave the inner node, an area, which lies elsewhere in the tree.
    Ref<NodeImpl> innerPicture;
    // The offsets to give to the inner node's findSelectionNode().
    int nodeAbsX = -1;
    int nodeAbsY = -1;
    // The z-indexes of the inner node and of the positioned box being walked.
    int innerZIndex = -1;
    int currentZIndex = -1;
    // Where the inner node and the node being walked are painted: the place of each positioned box or float that
    // holds them among the others of its block, outermost first, after the place of the flow of the page, which fixed
    // boxes replace. The place is twice the z-index, and one more for a positioned box, which adds when it came to
    // the block: of one z-index, the floats are painted first, then the positioned boxes in the order in which they
    // came. What compares greater is painted later; a positioned box comes after the flow it lies in, whatever its
    // z-index, and paints what it holds within its own place among the boxes around it: the inner node takes that
    // place when the walk leaves the box.
    static constexpr int64_t pageFlow = std::numeric_limits<int64_t>::min();
    std::vector<int64_t> innerLevels;
    std::vector<int64_t> currentLevels { pageFlow };
    // How many nodes were made the inner one.
    unsigned hits = 0;
    // The renderers that paint the floats around the node being walked, outermost first, and those that were around
    // the inner node. A float is painted with the content of the flow that paints it: what it raises over that content
    // goes down to the flow's place once the walk leaves the flow.
    std::vector<const void*> floatPainters;
    std::vector<const void*> innerFloatPainters;
    // The containing blocks around the node being walked, with the place of their content and how many of the float
    // painters were around them, their own included: the floats that a positioned box lies in below its containing
    // block do not paint it.
    struct ContainingBlock {
        const void* box;
        std::vector<int64_t> levels;
        size_t floats;
    };
    std::vector<ContainingBlock> containingBlocks;

    // The elements whose new state asks for a new style, none inside another, and how deep the walk is. They are
    // restyled when it leaves the outermost element: a restyle takes in all that an element holds, and the walk
    // reaches an element's children first, so restyling each where it was found would restyle a deep tree once for
    // every level. Until then every node is tested against the boxes that are shown, not against those that a
    // restyle has just made and no layout has placed yet.
    std::vector<Ref<NodeImpl>> restyles;
    int walkDepth = 0;
    // The elements that the walk has found under the point. Those that a box painted over them took the hit from
    // lose their hover and active states once it ends: only the inner node and the elements around it are pointed at.
    std::vector<Ref<NodeImpl>> insideElements;
};

class NodeWParentImpl : public NodeImpl {
public:
    bool deleteMe() override { return !m_parent && refCount() == 0; }

    NodeImpl* parentNode() const final { return m_parent; }
    NodeImpl* previousSibling() const final { return m_previousSibling; }
    NodeImpl* nextSibling() const final { return m_nextSibling; }

    // Whether the child list refuses changes. None does, even where isReadOnly() holds.
    bool checkReadOnly() const { return false; }

    void setParent(NodeImpl* parent) override { m_parent = parent; }
    void setPreviousSibling(NodeImpl* sibling) final { m_previousSibling = sibling; }
    void setNextSibling(NodeImpl* sibling) final { m_nextSibling = sibling; }

protected:
    using NodeImpl::NodeImpl;

private:
    NodeImpl* m_parent = nullptr;
    NodeImpl* m_previousSibling = nullptr;
    NodeImpl* m_nextSibling = nullptr;
};

class NodeBaseImpl : public NodeWParentImpl {
public:
    ~NodeBaseImpl() override;

    NodeImpl* firstChild() const final { return m_firstChild; }
    NodeImpl* lastChild() const final { return m_lastChild; }
    uint32_t childNodeCount() const final { return m_childCount; }

    Ref<NodeImpl> insertBefore(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode) override;
    Ref<NodeImpl> replaceChild(NodeImpl* newChild, NodeImpl* oldChild, int& exceptioncode) override;
    Ref<NodeImpl> removeChild(NodeImpl* oldChild, int& exceptioncode) override;
    Ref<NodeImpl> appendChild(NodeImpl* newChild, int& exceptioncode) override;
    NodeImpl* addChild(NodeImpl* newChild) override;
    // The same, whatever the content model says; before next when given.
    void addChildUnchecked(NodeImpl* newChild, NodeImpl* next = nullptr);
    // Sends no events.
    void removeChildren();
    // Appends deep copies of the children to the clone.
    void cloneChildNodes(NodeBaseImpl* clone, int& exceptioncode);

    void attach() override;
    void detach() override;
    void applyChanges(bool top = true, bool force = true) override;
    mirel::RenderStyle* style() const final { return m_style; }
    void setStyle(mirel::RenderStyle* style) override;

    QRect getRect() const override;
    bool getUpperLeftCorner(int& x, int& y) const;
    bool getLowerRightCorner(int& x, int& y) const;

protected:
    NodeBaseImpl(DocumentPtr* document, NodeType type, TagId id = TagId::None);

    // Whether the type is one that can be the content of an element.
    static bool isContentType(NodeType type);
    // True, with the code set, when the content model or the depth limit refuses the child.
    bool checkFits(NodeImpl* newChild, int& exceptioncode);

    // Visits the children in order. The visit may run scripts: the walk ends if its place is taken out of the list.
    template<typename Visit>
    void forEachChild(Visit visit)
    {
        for (Ref<NodeImpl> child = m_firstChild; child && child->parentNode() == this; child = child->nextSibling())
            visit(*child);
    }

private:
    // Each check returns true, with the code set, when it fails.
    bool checkSameDocument(const NodeImpl* newChild, int& exceptioncode) const;
    bool checkNoOwner(const NodeImpl* newChild, int& exceptioncode) const;
    bool checkIsChild(const NodeImpl* child, int& exceptioncode) const;

    bool insertNodes(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode);
    bool insertNode(NodeImpl* child, NodeImpl* refChild, int& exceptioncode);
    void setFirstChild(NodeImpl* child) { m_firstChild = child; }
    void setLastChild(NodeImpl* child) { m_lastChild = child; }
    void link(NodeImpl* child, NodeImpl* next);
    void unlink(NodeImpl* child);
    void takeOut(NodeImpl* child);
    void detachRemovedChild(NodeImpl* child);
    void finishMutation();
    void dispatchChildInsertedEvents(NodeImpl* child);
    void dispatchChildRemovalEvents(NodeImpl* child);

    NodeImpl* m_firstChild = nullptr;
    NodeImpl* m_lastChild = nullptr;
    Ref<mirel::RenderStyle> m_style;
    uint32_t m_childCount = 0;
};

} // namespace DOM
