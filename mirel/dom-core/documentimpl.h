// The root of a tree, and the owner of what belongs to a document as a whole: its tokenizer, loader, style sheets,
// root renderer, focus and pending updates. It is counted like any node, and so never has a QObject parent.
#pragma once

#include "mirel/dom-core/abstractviewimpl.h"
#include "mirel/dom-core/hittestindex.h"
#include "mirel/dom-core/nodeimpl.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class MirelPart;
class MirelView;
class QPaintDevice;

namespace mirel {
class CSSStyleSelector;
class DocLoader;
class RenderRoot;
class Tokenizer;
} // namespace mirel

namespace DOM {

class AttrImpl;
class CDATASectionImpl;
class CommentImpl;
class CSSStyleSheetImpl;
class DocumentFragmentImpl;
class DocumentTypeImpl;
class DOMImplementationImpl;
class ElementImpl;
class EntityReferenceImpl;
class NodeFilterImpl;
class NodeIteratorImpl;
class ProcessingInstructionImpl;
class RangeImpl;
class StyleSheetListImpl;
class TextImpl;
class TreeWalkerImpl;

class DocumentImpl : public QObject, public NodeBaseImpl {
    Q_OBJECT

public:
    enum class ParseMode : uint8_t { Unknown, Compat, Transitional, Strict };

    // The mutation events, each of which is built only once somebody has listened for it.
    enum class ListenerType : uint8_t {
        SubtreeModified = 1,
        NodeInserted = 2,
        NodeRemoved = 4,
        NodeRemovedFromDocument = 8,
        NodeInsertedIntoDocument = 16,
        AttrModified = 32,
        CharacterDataModified = 64,
    };

    explicit DocumentImpl(MirelView* view = nullptr);
    ~DocumentImpl() override;

    DOMString nodeName() const override { return "#document"; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
    bool childTypeAllowed(NodeType type) const override;
    virtual bool isHTMLDocument() const { return false; }

    ElementImpl* documentElement() const;
    DocumentTypeImpl* doctype() const { return m_doctype; }
    DOMImplementationImpl* implementation() const { return m_implementation; }
    AbstractViewImpl* defaultView() const { return m_defaultView; }
    mirel::DocLoader* docLoader() const { return m_docLoader.get(); }
    // Both are null for a document that is not shown.
    MirelView* view() const;
    MirelPart* part() const;

    DOMString URL() const { return m_url; }
    void setURL(const DOMString& url) { m_url = url; }
    DOMString baseURL() const;
    DOMString textColor() const { return m_textColor; }
    void setTextColor(const DOMString& color) { m_textColor = color; }

    // Factories. None of them checks a name.
    virtual Ref<ElementImpl> createElement(const DOMString& tagName);
    Ref<ElementImpl> createElementNS(const DOMString& namespaceURI, const DOMString& qualifiedName);
    // Null for a name that is not HTML, and for the tags that only the parser may create.
    Ref<ElementImpl> createHTMLElement(const DOMString& tagName);
    Ref<TextImpl> createTextNode(const DOMString& data);
    Ref<CommentImpl> createComment(const DOMString& data);
    Ref<CDATASectionImpl> createCDATASection(const DOMString& data);
    Ref<ProcessingInstructionImpl> createProcessingInstruction(const DOMString& target, const DOMString& data);
    Ref<AttrImpl> createAttribute(const DOMString& name);
    // Not supported: always null.
    Ref<AttrImpl> createAttributeNS(const DOMString& namespaceURI, const DOMString& qualifiedName);
    Ref<EntityReferenceImpl> createEntityReference(const DOMString& name);
    Ref<DocumentFragmentImpl> createDocumentFragment();
    Ref<RangeImpl> createRange();
    Ref<NodeIteratorImpl> createNodeIterator(
        NodeImpl* root, uint32_t whatToShow, NodeFilterImpl* filter, bool expandEntityReferences, int& exceptioncode);
    Ref<TreeWalkerImpl> createTreeWalker(
        NodeImpl* root, uint32_t whatToShow, NodeFilterImpl* filter, bool expandEntityReferences);
    Ref<EventImpl> createEvent(const DOMString& moduleName, int& exceptioncode);

    // Lookups, each for the first match in document order.
    ElementImpl* getElementById(const DOMString& id);
    // The first HTML element of the tag.
    ElementImpl* findElement(TagId tag) const;
    // The first TITLE element in the tree, found without a walk: each TITLE element of the document is registered
    // from its birth to its death, whether in the tree or not.
    ElementImpl* titleElement() const;
    void registerTitleElement(ElementImpl* title);
    void unregisterTitleElement(ElementImpl* title);
    Ref<NodeListImpl> getElementsByTagName(const DOMString& name);

    // The identifier of an XML element name: that of the HTML tag for its lower-case name, else one of this document.
    TagId elementId(const DOMString& name);
    DOMString elementName(TagId id) const;

    // Parsing. There is a tokenizer from open() until close().
    void open();
    void write(const DOMString& text);
    void write(const QString& text);
    void writeln(const DOMString& text);
    // Text and nodes that the page's scripts put in count against mirel::maxScriptText, which the documents of the
    // page share: `others` is what the page's other documents hold. False refuses it, and leaves the count as it was.
    // What it replaces gives its weight back.
    bool admitScriptText(qsizetype added, qsizetype replaced = 0, qsizetype others = 0);
    qsizetype scriptText() const { return m_scriptText; }
    void setScriptText(qsizetype count) { m_scriptText = count; } // For a change that took less, or more.
    // What a counted node weighs, without its children, as the scripts' bindings measure it.
    using ScriptWeigher = qsizetype (*)(const NodeImpl*);
    static void setScriptWeigher(ScriptWeigher weigher);
    // A counted node that is deleted, having been taken out or never put in, gives back its weight.
    void giveBackScriptText(const NodeImpl& node);
    void finishParsing();
    void close();
    void clear();
    mirel::Tokenizer* tokenizer() const { return m_tokenizer.get(); }

    ParseMode parseMode() const { return m_parseMode; }
    bool inStrictMode() const { return m_parseMode == ParseMode::Strict; }
    void setParseMode(ParseMode mode);
    // Reads the document type declaration in the first text of a page.
    void determineParseMode(const QString& text);
    // How far the first text of a page has been read for its parse mode. Comments, processing instructions and white
    // space before the doctype are passed over however long they are; other text and the doctype or first tag count,
    // and only so many characters of them, so that a page of text alone is shown before its end.
    static constexpr qsizetype parseModeTextLength = 4096;
    struct ParseModeScan {
        qsizetype at = 0; // Where the markup begins that has not ended yet.
        qsizetype searched = 0; // How far its end has been looked for.
        qsizetype counted = 0; // The characters that count for the bound before `at`.
    };
    // Whether the first text of a page holds all that its parse mode depends on, so that more text would not change it.
    // Give it a new scan first, and then the same one as the text grows.
    static bool decidesParseMode(const QString& text, ParseModeScan& scan);
    bool visuallyOrdered() const { return m_visuallyOrdered; }
    void setVisuallyOrdered();
    // False while no LINK element of this document, in the tree or outside, has ever named a shortcut icon, so that
    // a long page that has none is not searched for it.
    bool mayHaveShortcutIcon() const { return m_mayHaveShortcutIcon; }
    void noteShortcutIcon() { m_mayHaveShortcutIcon = true; }

    // A sheet has come, gone or changed. The list, the selector and the styles follow when they are next needed.
    void createSelector();
    // The same for the sheet of one node, unless the node lies where no sheets are collected.
    void sheetChanged(const NodeImpl* owner);
    mirel::CSSStyleSelector* styleSelector();
    // How many of an element's next siblings a change to its attributes can restyle. None while the whole document
    // waits to be restyled, which leaves the selector to be built then.
    size_t siblingReach();
    StyleSheetListImpl* styleSheets();
    // The parent of the inline declarations. It follows the base URL.
    CSSStyleSheetImpl* elementSheet();
    // Sets the document's own sheet, which is not in the list.
    void setStyleSheet(const DOMString& url, const DOMString& text);
    // Not supported: always null.
    CSSStyleDeclarationImpl* getOverrideStyle(ElementImpl*, DOMStringImpl* /*pseudoElement*/) { return nullptr; }

    // Rendering.
    using NodeBaseImpl::attach;
    void attach(MirelView* view);
    void detach() override;
    // True while detach() takes down the whole tree of renderers, which then goes at once.
    bool tearingDown() const { return m_tearingDown; }
    mirel::RenderRoot* renderRoot() const;
    // Keeps the device's resolution, not the device.
    void setPaintDevice(const QPaintDevice* device);
    int logicalDpiY() const { return m_logicalDpiY; }
    void recalcStyle() override;
    // Restyles the whole document with a new selector.
    void applyChanges(bool top = true, bool force = true) override;
    // Restyles what has changed and schedules the layout. This can run scripts.
    void updateRendering();
    // The same, and then lays out: call it before painting, hit testing or reading geometry.
    void updateLayout();
    // The renderers show the selection until a node at one of its ends leaves the document.
    void setSelection(NodeImpl* start, int startOffset, NodeImpl* end, int endOffset);
    // After a restyle that may have given the nodes at the selection's ends new renderers: the next layout shows the
    // selection on them.
    void renewSelectionEnds();
    void clearSelection();
    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;
    HitTestIndex& hitTestIndex() { return m_hitTestIndex; }
    SelectionPoint findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset) override;

    // Focus.
    ElementImpl* focusNode() const { return m_focusNode; }
    // Grows with every change of the focus node.
    uint32_t focusChangeCount() const { return m_focusChangeCount; }
    void setFocusNode(ElementImpl* element);
    // Where Tab (or Shift+Tab) leads from the element, or from nowhere; null at the end of the order.
    // The order is: the elements without a tab index, those with 1 and upwards, those with 0.
    ElementImpl* findNextLink(ElementImpl* current, bool forward) const;
    // While the focus has not moved since its element left the tree, and the selectable element that stood before
    // (after) it still stands: sets `next` to where Tab (or Shift+Tab) leads from the removed one's place, null at
    // the end of the order, and returns true.
    bool findLinkAfterRemovedFocus(bool forward, ElementImpl*& next) const;
    void forgetRemovedFocus() { m_removedFocus = {}; }
    // The same, from within each of those groups.
    ElementImpl* notabindex(ElementImpl* current, bool forward) const;
    ElementImpl* intabindex(ElementImpl* current, bool forward) const;
    ElementImpl* tabindexzero(ElementImpl* current, bool forward) const;
    // These search from the start on, or from the edge of the document for null, and do not enter selectable nodes.
    ElementImpl* findSelectableElement(const NodeImpl* start, bool forward) const;
    ElementImpl* findLink(ElementImpl* start, bool forward, int tabIndex) const;
    // -1 if no element has one.
    int findHighestTabIndex() const;

    // The state of form controls. A control's first registration gives it the next saved string, if one is left.
    // Elements unregister when they are destroyed.
    QString registerElement(ElementImpl* element);
    void removeElement(ElementImpl* element);
    QStringList state() const;
    void setRestoreState(const QStringList& state) { m_restoreState = state; }

    void addListenerType(ListenerType type) { m_listenerTypes |= static_cast<uint8_t>(type); }
    bool hasListenerType(ListenerType type) const { return m_listenerTypes & static_cast<uint8_t>(type); }
    bool hasMutationListeners() const { return m_listenerTypes != 0; }
    // No events are sent in a document that is going away.
    bool isBeingDestroyed() const { return m_beingDestroyed; }

    // An iterator is listed under its reference node, and lists itself again whenever it moves to another.
    void attachNodeIterator(NodeIteratorImpl* iterator);
    void detachNodeIterator(NodeIteratorImpl* iterator);
    // Moves the iterators and the focus off the node's subtree. It runs no script.
    void notifyBeforeNodeRemoval(NodeImpl* node);

Q_SIGNALS:
    void finishedParsing();

public Q_SLOTS:
    virtual void slotFinishedParsing();

protected:
    virtual std::unique_ptr<mirel::Tokenizer> createTokenizer();

private:
    friend class NodeImpl;

    // The elements with an ID, as far as the tree has been searched since it last changed.
    struct IdIndex {
        uint64_t treeVersion = 0;
        QHash<QString, ElementImpl*> elements;
        NodeImpl* nextNode = nullptr;
        bool started = false;
        // The ID that the walk before the index looked for, and the element it found.
        QString walkedId;
        ElementImpl* walkedAnswer = nullptr;
    };

    // The first of them in the tree holds for as long as no node is linked or unlinked.
    struct TitleIndex {
        QSet<ElementImpl*> elements;
        uint64_t structureVersion = 0;
        ElementImpl* first = nullptr;
    };

    void discardTokenizer();
    void collectStyleSheets();
    void scheduleUpdate();
    void queueChangedNode(NodeImpl* node);
    void restyleEverything(bool force);
    void restyleChangedNodes();
    void updateRootStyle();
    void dropFocusWithin(const NodeImpl* subtree);

    QPointer<QObject> m_view;
    std::unique_ptr<mirel::DocLoader> m_docLoader;
    std::unique_ptr<mirel::Tokenizer> m_tokenizer;
    Ref<DocumentTypeImpl> m_doctype;
    Ref<DOMImplementationImpl> m_implementation;
    Ref<AbstractViewImpl> m_defaultView;
    DOMString m_url;
    mutable DOMString m_baseURL; // The last one given out, which every picture of the page keeps.
    DOMString m_textColor = "#000000";
    int m_logicalDpiY = 96;
    qsizetype m_scriptText = 0;
    ParseMode m_parseMode = ParseMode::Strict;
    uint8_t m_listenerTypes = 0;
    bool m_visuallyOrdered = false;
    bool m_mayHaveShortcutIcon = false;
    bool m_beingDestroyed = false;
    bool m_tearingDown = false;

    std::unique_ptr<mirel::CSSStyleSelector> m_styleSelector;
    Ref<StyleSheetListImpl> m_styleSheets;
    Ref<CSSStyleSheetImpl> m_ownSheet;
    Ref<CSSStyleSheetImpl> m_elementSheet;
    std::deque<WeakPtr<NodeImpl>> m_changedNodes;
    bool m_sheetListStale = false;
    bool m_styleSelectorStale = false;
    bool m_needsFullRestyle = false;
    bool m_updatingRendering = false;

    WeakPtr<ElementImpl> m_focusNode;
    WeakPtr<NodeImpl> m_selectionStart;
    WeakPtr<NodeImpl> m_selectionEnd;
    uint32_t m_focusChangeCount = 0;
    struct RemovedFocus {
        WeakPtr<ElementImpl> before;
        WeakPtr<ElementImpl> after;
        int tabIndex = 0;
        uint32_t change = 0;
    } m_removedFocus;
    std::vector<WeakPtr<ElementImpl>> m_stateElements;
    QStringList m_restoreState;
    QHash<NodeImpl*, QSet<NodeIteratorImpl*>> m_nodeIterators;
    std::vector<DOMString> m_elementNames;
    QHash<QString, TagId> m_elementIds;
    IdIndex m_idIndex;
    mutable TitleIndex m_titleIndex;
    HitTestIndex m_hitTestIndex;
};

} // namespace DOM
