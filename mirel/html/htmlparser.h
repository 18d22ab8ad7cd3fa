// The tree builder: turns tokens into nodes, and repairs the markup wherever a node does not fit.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/html/dtd.h"
#include "mirel/html/tagid.h"
#include "mirel/limits.h"

#include <array>
#include <vector>

namespace DOM {
class DocumentFragmentImpl;
class DocumentPtr;
class HTMLDocumentImpl;
class HTMLElementImpl;
class NodeImpl;
} // namespace DOM

namespace mirel {

struct Token;

// Scripts may rearrange the tree between any two tokens, and handlers even within one, so every node that is
// remembered here is referenced. The caller keeps the document alive during a call.
class MirelParser {
public:
    // Builds the document's own tree, and attaches the nodes if it has a view.
    explicit MirelParser(DOM::DocumentPtr* document);
    // Builds into the fragment and leaves the document alone. The fragment's tree is at most `height` deep, so that
    // it fits where it is to go, which is into an element of tag `context`.
    MirelParser(DOM::DocumentFragmentImpl* fragment, TagId context, int height);
    ~MirelParser();

    void parseToken(const Token& token);
    // Closes all open elements.
    void freeBlock();
    // Closes them, and starts afresh at the document node.
    void reset();
    // Ignores everything from now on, also the rest of the token at hand.
    void stop() { m_stopped = true; }

    bool isOpen(TagId tag) const { return m_openCounts[size_t(tag)] > 0; }
    bool selectMode() const { return isOpen(TagId::Select); }
    bool skipMode() const { return m_skipUntil != TagId::None; }
    DOM::DocumentPtr* docPtr() const { return m_document; }
    DOM::HTMLDocumentImpl* doc() const;

private:
    using Element = DOM::HTMLElementImpl;
    using Node = DOM::NodeImpl;

    // What a repair has come to. After Continue, the next kind of repair is tried.
    enum class Outcome : uint8_t { Inserted, Retry, GiveUp, Continue };
    // A flat element is complete as it is, and is not opened.
    enum class Placement : uint8_t { Open, Flat };

    struct OpenElement {
        Ref<Element> element;
        TagId id;
        int level;
    };

    // htmlparser.cpp: tokens and the stack of open elements.
    bool skips(const Token& token);
    void skipUntilEndOf(TagId tag);
    void processText(const Token& token);
    void processWhiteSpace(const Token& token);
    void processStartTag(const Token& token);
    void processCloseTag(TagId tag);
    void processIsIndex(const Token& token);
    bool admits(TagId tag);
    bool admitsFrameSet();
    void closeImpliedElements(TagId tag);
    void noteElement(Element& element);
    Ref<Element> createElement(TagId tag) const;
    void setAttributes(Element& element, const Token& token) const;

    Node& root() const;
    Node& current() const;
    TagId currentTag() const;
    bool hasRoomFor(TagId tag) const;
    void pushBlock(Element& element);
    void popOneBlock();
    bool popBlock(TagId tag);
    bool popInlineBlocks();
    void popToTable();
    void popExcluding(TagId tag);
    bool isInline(const Node& node) const;

    // htmlparser_insertion.cpp: where a node goes.
    bool insertNode(Node& node, Placement placement = Placement::Open);
    bool addTo(Node& parent, Node& node, Placement placement);
    void attach(Node& node);
    void openElement(Element& element);
    void completeNode(Node& node);

    Outcome repairForNode(Node& node);
    Outcome moveToHead(Node& node);
    Outcome mergeIntoBody(Element& secondBody);
    void createHead();

    Outcome repairForCurrent(Node& node);
    Outcome repairInRoot(Node& node);
    Outcome repairInTable(Node& node);
    Outcome makeBody();
    Outcome makeListItem();
    Outcome makeStrayContentBlock(Node& table);
    Outcome makeParent(TagId tag);
    Outcome insertParent(Element& parent);
    bool mayMakeParent(TagId tag);
    Outcome closeAndRetry(TagId tag);

    Ref<DOM::DocumentPtr> m_document;
    Ref<DOM::DocumentFragmentImpl> m_fragment;
    TagId m_context = TagId::None; // The tag of the element that the fragment's top level goes into.
    size_t m_mostOpen = size_t(maxTreeDepth);

    std::vector<OpenElement> m_blockStack;
    std::array<uint16_t, DOM::tagCount> m_openCounts {};
    DOM::ForbiddenTags m_forbidden;

    Ref<Element> m_form;
    Ref<Element> m_map;
    Ref<Element> m_head;
    Ref<Element> m_waitingIsIndex; // Met before the body, whose first content it will be.

    TagId m_skipUntil = TagId::None;
    bool m_skippingInObject = false;
    int m_parentsMade = 0; // For the token at hand.
    bool m_inBody = false;
    bool m_bodyIsDisposable = true; // It was made up and has no text yet, so a FRAMESET may replace it.
    bool m_hasFrameSet = false;
    bool m_stopped = false;
};

} // namespace mirel
