/*
 * Exercises DOM handles as counted references to nodes: what a typed handle accepts, how long a
 * node lives, what null handles answer, and which failures become exceptions. Trees come from
 * Document's create calls or from appendNodes with a short notation such as e('text').
 * EXPECT_THROWN names the expected exception by family and code, as in "DOM 11", or says "nothing"
 * when the call must return normally.
 */
#include "mirel/dom-api/range.h"
#include "mirel/dom-api/traversal.h"
#include "mirel/dom-api/xmlnodes.h"
#include "mirel/dom-core/nodeimpl.h"
#include "tests/support/handles.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Test;

namespace {

// Converting to a type that doesn't fit the node gives a null handle, not an error, so an empty
// result means refusal.
template<class Typed>
std::string nameIfAccepted(const Node& node, const char* name)
{
    return Typed(node).isNull() ? "" : name;
}

TEST(Handles, TypedHandlesAcceptOnlyTheirNodes)
{
    const Document document;
    const struct {
        Node node;
        const char* acceptedBy;
    } cases[] = {
        { Node(), "" },
        { document, "Document" },
        { document.doctype(), "Type" },
        { document.createDocumentFragment(), "Fragment" },
        { document.createElement("e"), "Element" },
        { document.createAttribute("a"), "Attr" },
        { document.createTextNode("t"), "DataText" },
        { document.createCDATASection("c"), "DataTextSection" },
        { document.createComment("c"), "DataComment" },
        { document.createEntityReference("r"), "Reference" },
        { document.createProcessingInstruction("t", "d"), "Instruction" },
    };
    // The accepting types' names are joined in a fixed order, so one comparison checks acceptance
    // and refusal together. A CDATA section passes as CharacterData, Text and CDATASection, which
    // gives "Data" + "Text" + "Section".
    for (const auto& [node, acceptedBy] : cases) {
        EXPECT_EQ(nameIfAccepted<Document>(node, "Document") + nameIfAccepted<DocumentType>(node, "Type")
                + nameIfAccepted<DocumentFragment>(node, "Fragment") + nameIfAccepted<Element>(node, "Element")
                + nameIfAccepted<Attr>(node, "Attr") + nameIfAccepted<CharacterData>(node, "Data")
                + nameIfAccepted<Text>(node, "Text") + nameIfAccepted<CDATASection>(node, "Section")
                + nameIfAccepted<Comment>(node, "Comment") + nameIfAccepted<EntityReference>(node, "Reference")
                + nameIfAccepted<ProcessingInstruction>(node, "Instruction") + nameIfAccepted<Entity>(node, "Entity")
                + nameIfAccepted<Notation>(node, "Notation"),
            acceptedBy);
    }
}

TEST(Handles, ANodeLivesWhileAHandleOrAParentHoldsIt)
{
    const Document document;
    Element element = document.createElement("e");
    // The handle appendNodes returns is a temporary, so after this line just the parent keeps the
    // child alive; the weak pointer only watches.
    const WeakPtr<NodeImpl> child = appendNodes(element, "child").handle();
    // Reassigning the same node must not drop it in between, or the child would go with it.
    element = Node(element);
    EXPECT_TRUE(child);
    // A refused node still replaces the old one: element becomes null, e loses its last handle,
    // and the child dies with it.
    element = document.createTextNode("not an element");
    EXPECT_TRUE(element.isNull());
    EXPECT_FALSE(child);
}

TEST(Handles, OutliveTheirDocument)
{
    Document document;
    const Element element = appendNodes(document, "e('text')");
    const AbstractView view = document.defaultView();
    EXPECT_EQ(view.document(), element.ownerDocument());
    const Range range(element, 0, element, 1);

    // This drops the last document handle, while element keeps its own subtree. The range can
    // still be read, but extracting from it fails.
    document = Document(false);
    EXPECT_TRUE(element.ownerDocument().isNull());
    EXPECT_TRUE(view.document().isNull());
    EXPECT_THROWN(range.extractContents(), "DOM 11");
    EXPECT_EQ(textOf(range.toString()), "text");
    EXPECT_EQ(labelOf(Document().createNodeIterator(element, NodeFilter::SHOW_TEXT, {}, true).nextNode()), "'text'");
}

TEST(Handles, NullHandlesGiveEmptyValuesOrThrow)
{
    const Document none(false);
    EXPECT_TRUE(Node().nodeName().isNull());
    EXPECT_TRUE(Node().appendChild(Node()).isNull());
    // Unlike its neighbours, this call gives a usable document for a null node, so its result
    // can't tell whether the node was null.
    EXPECT_FALSE(Node().ownerDocument().isNull());
    EXPECT_TRUE(none.createTreeWalker(Node(), 0, {}, false).nextNode().isNull());
    EXPECT_TRUE(Range(none).isNull());
    EXPECT_EQ(NodeFilter().acceptNode(Node()), 0);

    EXPECT_THROWN(Node().addEventListener("click", nullptr, false), "DOM 11");
    EXPECT_THROWN(none.createEvent("UIEvents"), "DOM 11");
    EXPECT_THROWN(NodeIterator().nextNode(), "DOM 11");
    EXPECT_THROWN(AbstractView().document(), "DOM 11");
    EXPECT_THROWN(MouseEvent().button(), "DOM 11");
    EXPECT_THROWN(Range().isDetached(), "DOM 11");
    // Null handles share no single code: it depends on the method, and appendData even accepts the
    // call silently.
    EXPECT_THROWN(Element().setAttributeNode(Attr()), "DOM 7");
    EXPECT_THROWN(Element().normalize(), "DOM 8");
    EXPECT_THROWN(Text().splitText(0), "DOM 7");
    EXPECT_THROWN(Text().deleteData(0, 0), "DOM 3");
    EXPECT_THROWN(Text().appendData("x"), "nothing");
}

TEST(Handles, ReportedCodesBecomeExceptions)
{
    const Document document;
    const Element element = appendNodes(document, "e('hello' #'note')");
    const Text text = element.firstChild();
    EXPECT_THROWN(document.removeChild(text), "DOM 8");
    // "hello" has 5 characters, so offset 6 lies past its end.
    EXPECT_THROWN(text.substringData(6, 1), "DOM 1");
    EXPECT_THROWN(element.dispatchEvent(Event()), "DOM 11");
    EXPECT_THROWN(element.setNodeValue("x"), "DOM 7");
    for (const Node& data : { Node(text), element.lastChild() }) {
        EXPECT_THROWN(data.setNodeValue("x"), "nothing");
        EXPECT_EQ(textOf(data.nodeValue()), "x");
    }
    EXPECT_THROWN(element.attributes().removeNamedItem("absent"), "DOM 8");
    EXPECT_THROWN(document.createEvent("MouseEvent"), "DOM 9");
    EXPECT_THROWN(document.createNodeIterator(Node(), 0, {}, false), "DOM 9");

    // Codes 2000 to 2999 become range exceptions with 2000 taken off, so 2999 gives 999. Codes on
    // either side stay DOM exceptions with their number unchanged.
    EXPECT_THROWN(Range::throwException(1999), "DOM 1999");
    EXPECT_THROWN(Range::throwException(2000), "Range 0");
    EXPECT_THROWN(Range::throwException(2999), "Range 999");
    EXPECT_THROWN(Range::throwException(3000), "DOM 3000");
    EXPECT_THROWN(throwCSSException(1000), "CSS 0");
    EXPECT_THROWN(throwCSSException(12), "DOM 12");
}

} // namespace
