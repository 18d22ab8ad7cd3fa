/*
 * Tests how nodes are inserted, moved, replaced, removed, cloned and normalized in a DOM tree, and
 * how live node lists and ID lookups follow such changes. Trees are written as short strings in
 * which parentheses hold children and single quotes hold text, so "a b(x) 't'" is two elements,
 * the second with a child, and then a text node. Tests build such a string under root, find nodes
 * by label, make a change and compare the tree written back as a string. The DOM calls report
 * their exception code through the shared variable code, with 0 for success. Tables of lambdas
 * look their nodes up when called, so one table can serve trees that are rebuilt for each case.
 */
#include "mirel/dom-core/documenttypeimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/limits.h"
#include "tests/mirel/dom-core/treefixture.h"

using namespace DOM;
using namespace Test;

using Mutation = Tree;

TEST_F(Mutation, MovesNodes)
{
    // Inserting a before itself, before the sibling it already precedes, or replacing b with
    // itself must leave the order alone. Replacing b with its own child x moves x out first, so "a
    // b(x) c" becomes "a x c".
    const struct {
        std::function<void()> change;
        const char* expected;
    } cases[] = {
        { [&] { root->insertBefore(node("c"), node("a"), code); }, "c a b(x)" },
        { [&] { root->insertBefore(node("a"), node("b"), code); }, "a b(x) c" },
        { [&] { root->insertBefore(node("a"), node("a"), code); }, "a b(x) c" },
        { [&] { root->insertBefore(node("a"), nullptr, code); }, "b(x) c a" },
        { [&] { node("a")->appendChild(node("b"), code); }, "a(b(x)) c" },
        { [&] { root->replaceChild(node("b"), node("a"), code); }, "b(x) c" },
        { [&] { root->replaceChild(node("x"), node("b"), code); }, "a x c" },
        { [&] { root->replaceChild(node("b"), node("b"), code); }, "a b(x) c" },
        { [&] { root->removeChild(node("b"), code); }, "a c" },
    };
    for (const auto& [change, expected] : cases) {
        build("a b(x) c");
        change();
        EXPECT_EQ(code, 0) << expected;
        EXPECT_EQ(content(), expected);
    }
}

TEST_F(Mutation, RefusalsChangeNothing)
{
    // The tree is built once for all cases, because a refused call must leave it as it was. A
    // change that slipped through would also show in the cases after it.
    build("a b(x) 't'");
    const auto other = makeRef<DocumentImpl>();
    // A fragment without children gives nothing to insert and is refused with NOT_FOUND_ERR, as a
    // null child is, even when the same fragment is also passed as the reference child.
    const Ref<NodeImpl> empty = document->createDocumentFragment();
    const struct {
        std::function<NodeImpl*()> change;
        int expected;
    } cases[] = {
        { [&] { return node("x")->appendChild(node("b"), code); }, DOMException::HIERARCHY_REQUEST_ERR },
        { [&] { return node("a")->appendChild(node("a"), code); }, DOMException::HIERARCHY_REQUEST_ERR },
        { [&] { return document->appendChild(node("'t'"), code); }, DOMException::HIERARCHY_REQUEST_ERR },
        { [&] { return document->replaceChild(node("'t'"), root, code); }, DOMException::HIERARCHY_REQUEST_ERR },
        { [&] { return document->appendChild(document->doctype(), code); }, DOMException::HIERARCHY_REQUEST_ERR },
        { [&] { return root->appendChild(other->createElement("e"), code); }, DOMException::WRONG_DOCUMENT_ERR },
        { [&] { return root->appendChild(nullptr, code); }, DOMException::NOT_FOUND_ERR },
        { [&] { return root->appendChild(empty, code); }, DOMException::NOT_FOUND_ERR },
        { [&] { return root->insertBefore(empty, node("a"), code); }, DOMException::NOT_FOUND_ERR },
        { [&] { return root->insertBefore(empty, empty, code); }, DOMException::NOT_FOUND_ERR },
        { [&] { return root->replaceChild(empty, node("a"), code); }, DOMException::NOT_FOUND_ERR },
        { [&] { return root->insertBefore(node("a"), node("x"), code); }, DOMException::NOT_FOUND_ERR },
        { [&] { return root->removeChild(node("x"), code); }, DOMException::NOT_FOUND_ERR },
    };
    for (const auto& [change, expected] : cases) {
        EXPECT_EQ(change(), nullptr);
        EXPECT_EQ(code, expected);
        EXPECT_EQ(content(), "a b(x) 't'");
    }
}

TEST_F(Mutation, NoTreeGrowsPastTheDepthLimit)
{
    NodeImpl* deepest = root;
    // The refused append returns null and ends the loop, leaving deepest at the last node accepted
    // and the refusal in code.
    while (NodeImpl* child = deepest->appendChild(document->createElement("e"), code))
        deepest = child;
    EXPECT_EQ(code, DOMException::HIERARCHY_REQUEST_ERR);
    EXPECT_EQ(deepest->depth(), mirel::maxTreeDepth);

    // The limit counts the whole subtree being added, not just its top. Under the parent of
    // deepest, a would sit at the limit and b one past it, so the append fails. One level higher,
    // b lands exactly on the limit and the append succeeds.
    const Ref<NodeImpl> twoLevels = document->createElement("a");
    appendNodes(twoLevels.get(), "b");
    EXPECT_FALSE(deepest->parentNode()->appendChild(twoLevels, code));
    EXPECT_TRUE(deepest->parentNode()->parentNode()->appendChild(twoLevels, code));
}

TEST_F(Mutation, SendsEventsForEachNodeMoved)
{
    build("z");
    const Ref<NodeImpl> fragment = document->createDocumentFragment();
    appendNodes(fragment.get(), "a(x) b");
    // Logging starts after both trees are built, so that setup leaves no entries in the log.
    logEvents({ EventId::DOMNodeInserted, EventId::DOMNodeInsertedIntoDocument, EventId::DOMNodeRemoved,
        EventId::DOMNodeRemovedFromDocument, EventId::DOMSubtreeModified });

    // Each top node of the fragment gets its own inserted event, while x, whose parent stays the
    // same, only gets the event for entering the document. The whole insertion ends in a single
    // DOMSubtreeModified, and a and b leaving the fragment add no entries.
    root->insertBefore(fragment, node("z"), code);
    EXPECT_EQ(takeLog(),
        Log({ "DOMNodeInserted a", "DOMNodeInsertedIntoDocument a", "DOMNodeInsertedIntoDocument x",
            "DOMNodeInserted b", "DOMNodeInsertedIntoDocument b", "DOMSubtreeModified root" }));
    root->removeChild(node("a"), code);
    EXPECT_EQ(takeLog(),
        Log({ "DOMNodeRemoved a", "DOMNodeRemovedFromDocument a", "DOMNodeRemovedFromDocument x",
            "DOMSubtreeModified root" }));
    EXPECT_EQ(content(), "b z");
}

TEST_F(Mutation, ChecksAgainAfterListenersHaveRun)
{
    // Listeners report into their own variable, so that their nested calls cannot overwrite the
    // code of the outer change under test.
    int ignored = 0;
    // The listener runs while the outer call is taking a node out of its old place, so what was
    // checked at the start may no longer hold. In the second case b moves into a while a is on its
    // way into b. Going on would make a cycle, so the call stops, and a, already out of the tree,
    // takes b with it, leaving "c". In the last case x is still a child of b, although b has left
    // the tree, so the removal succeeds.
    const struct {
        std::function<void()> listener, change;
        int expectedCode;
        const char* expected;
    } cases[] = {
        { [&] { node("b")->appendChild(node("a"), ignored); }, [&] { root->removeChild(node("a"), code); },
            DOMException::NOT_FOUND_ERR, "b(x a) c" },
        { [&] { node("a")->appendChild(node("b"), ignored); }, [&] { node("b")->appendChild(node("a"), code); },
            DOMException::HIERARCHY_REQUEST_ERR, "c" },
        { [&] { root->removeChild(node("c"), ignored); }, [&] { root->insertBefore(node("x"), node("c"), code); },
            DOMException::NOT_FOUND_ERR, "a b" },
        { [&] { root->removeChild(node("a"), ignored); }, [&] { root->replaceChild(node("c"), node("a"), code); },
            DOMException::NOT_FOUND_ERR, "b(x)" },
        { [&] { root->removeChildren(); }, [&] { node("b")->removeChild(node("x"), code); }, 0, "" },
    };
    for (const auto& [listener, change, expectedCode, expected] : cases) {
        build("a b(x) c");
        // Listening once matters because the listeners remove nodes themselves and would otherwise
        // be called again by their own changes.
        listenOnce(EventId::DOMNodeRemoved, listener);
        change();
        EXPECT_EQ(code, expectedCode) << expected;
        EXPECT_EQ(content(), expected);
    }
}

// A listener takes the place where the rest of a fragment was to go, after the first child's insertion or during the
// removal of a child from the fragment: what has not been placed stays in the fragment.
TEST_F(Mutation, AFragmentKeepsWhatAStoppedInsertionLeaves)
{
    int ignored = 0;
    const Ref<DocumentFragmentImpl> fragment = document->createDocumentFragment();
    // In the first case d is placed before c, then the listener moves c into b. The spot for e and
    // f is gone, so they stay in the fragment. In the replacing cases a is already out of the tree
    // when the insertion stops, and it does not come back.
    const struct {
        EventId id;
        NodeImpl* at;
        std::function<void()> listener, change;
        const char *expected, *left;
    } cases[] = {
        { EventId::DOMNodeInserted, nullptr, [&] { node("b")->appendChild(node("c"), ignored); },
            [&] { root->insertBefore(fragment, node("c"), code); }, "a b(x c) d", "e f" },
        { EventId::DOMNodeInserted, nullptr, [&] { node("c")->appendChild(node("b"), ignored); },
            [&] { root->replaceChild(fragment, node("a"), code); }, "d c(b(x))", "e f" },
        { EventId::DOMNodeRemoved, fragment.get(), [&] { root->removeChild(node("c"), ignored); },
            [&] { root->insertBefore(fragment, node("c"), code); }, "a b(x)", "d e f" },
        { EventId::DOMNodeRemoved, fragment.get(), [&] { node("c")->appendChild(node("b"), ignored); },
            [&] { root->replaceChild(fragment, node("a"), code); }, "c(b(x))", "d e f" },
    };
    for (const auto& [id, at, listener, change, expected, left] : cases) {
        build("a b(x) c");
        appendNodes(fragment.get(), "d e f");
        listenOnce(id, listener, at);
        change();
        EXPECT_EQ(code, DOMException::NOT_FOUND_ERR) << expected;
        EXPECT_EQ(content(), expected);
        EXPECT_EQ(childrenOf(fragment.get()), left) << expected;
        // The fragment is shared by all cases, so what this one left must go before the next
        // appends "d e f".
        fragment->removeChildren();
    }
}

TEST_F(Mutation, ClonesSurviveTheirOwnEventsAndKeepTheirKind)
{
    build("rss(link('x') style body #'c')");
    const Ref<ElementImpl> foreign = document->createElementNS("urn:n", "n:e");
    foreign->setAttribute("k", "v");
    node("rss")->appendChild(foreign, code);
    // The log is not read in this test. The listeners are registered so that the deep clone below
    // is made while mutation events are being observed.
    logEvents({ EventId::DOMSubtreeModified, EventId::DOMNodeInserted });

    const Ref<NodeImpl> clone = node("rss")->cloneNode(true, code);
    EXPECT_EQ(childrenOf(clone.get()), "link('x') style body #'c' n:e");
    EXPECT_EQ(textOf(clone->lastChild()->namespaceURI()), "urn:n");
    EXPECT_EQ(textOf(static_cast<ElementImpl*>(clone->lastChild())->getAttribute("k")), "v");
    // A link inside rss is not the element known as TagId::Link, and cloning must not turn it into
    // one.
    EXPECT_FALSE(clone->firstChild()->hasTag(TagId::Link));
}

TEST_F(Mutation, NodesOutliveTheirDocument)
{
    build("a(b 't')");
    // Everything needed later is taken before the document goes. The weak pointer shows that root
    // is freed with it, although its child a is still held.
    const Ref<ElementImpl> survivor = element("a");
    const WeakPtr<NodeImpl> formerParent = root;
    const Ref<AbstractViewImpl> view = document->defaultView();
    document = nullptr;

    EXPECT_FALSE(formerParent);
    EXPECT_FALSE(survivor->document() || survivor->parentNode() || view->document());
    // Without a document, attributes, text and children can still be changed. Setting 't' to "u"
    // and removing b leaves just 'u'. Cloning is the operation refused here, with
    // INVALID_STATE_ERR.
    survivor->setAttribute(AttrId::Id, "i");
    survivor->lastChild()->setNodeValue("u", code);
    survivor->removeChild(survivor->firstChild(), code);
    survivor->createDecl();
    survivor->attach();
    EXPECT_EQ(childrenOf(survivor.get()), "'u'");
    EXPECT_FALSE(survivor->cloneNode(true, code));
    EXPECT_EQ(code, DOMException::INVALID_STATE_ERR);
}

TEST_F(Mutation, NormalizingMergesAndFreesAdjacentText)
{
    // The unobserved round comes first, since listeners registered for the second would still be
    // there. Merging must give the same tree either way.
    for (const bool observed : { false, true }) {
        if (observed)
            logEvents({ EventId::DOMCharacterDataModified });
        build("'a' 'b' 'c' e('d' 'e') 'f'");
        // The CDATA section follows 'f' directly but must stay a node of its own, which is why the
        // result ends in 'f' 'g' and not 'fg'.
        root->appendChild(document->createCDATASection("g"), code);
        const WeakPtr<NodeImpl> merged = node("'b'");
        root->normalize(code);
        EXPECT_EQ(content(), "'abc' e('de') 'f' 'g'");
        EXPECT_FALSE(merged);
        // Three events match the three nodes merged away: 'b' and 'c' into 'a', and 'e' into 'd'.
        EXPECT_EQ(takeLog().size(), observed ? 3u : 0u);
    }
}

TEST_F(Mutation, ListsAreLiveAndCanBeReadInAnyOrder)
{
    build("a(b(c) 't' d) e f(g)");
    const auto read = [](const NodeListImpl* list, std::initializer_list<uint32_t> indexes) {
        std::string labels;
        for (const uint32_t index : indexes)
            labels += labelOf(list->item(index)) + " ";
        return labels;
    };
    const Ref<NodeListImpl> all = root->getElementsByTagName("*");
    const Ref<NodeListImpl> children = root->childNodes();
    // The list holds the seven elements in tree order and skips the text. Reading backwards, then
    // past the end at 7, then at 3 again shows that no answer depends on the read before it.
    EXPECT_EQ(read(all, { 6, 5, 4, 3, 2, 1, 0, 7, 3 }), "g f e d c b a null d ");
    EXPECT_EQ(read(children, { 2, 1, 0, 3 }), "f e a null ");
    EXPECT_EQ(all->length(), 7u);

    // Both lists were created and read before this removal, so they must drop a and its
    // descendants without being fetched again. From seven elements, e, f and g remain.
    root->removeChild(node("a"), code);
    EXPECT_EQ(all->length(), 3u);
    EXPECT_EQ(read(all, { 2, 0 }), "g e ");
    EXPECT_EQ(read(children, { 0 }), "e ");
    EXPECT_EQ(read(document->getElementsByTagName("G"), { 0, 1 }), "g null ");
}

TEST_F(Mutation, LookupsFollowAttributesAndIgnoreAbsentOnes)
{
    build("a b c");
    const auto named = makeRef<NameNodeListImpl>(root, "");
    EXPECT_EQ(named->length(), 0u);
    EXPECT_EQ(document->getElementById(""), nullptr);
    element("b")->setAttribute(AttrId::Name, "");
    EXPECT_EQ(named->item(0), node("b"));

    // With one ID on two elements the first in the tree wins. Once a takes another ID the lookup
    // must fall through to b, and once b is removed it must find nothing.
    for (const char* label : { "a", "b" })
        element(label)->setAttribute("id", "x");
    element("c")->setAttribute("id", "y");
    EXPECT_EQ(document->getElementById("y"), node("c"));
    EXPECT_EQ(document->getElementById("x"), node("a"));
    element("a")->setAttribute("id", "z");
    EXPECT_EQ(document->getElementById("x"), node("b"));
    root->removeChild(node("b"), code);
    EXPECT_EQ(document->getElementById("x"), nullptr);
}

// A script that adds an element and looks it up, once or twice, over and over, must not rebuild the whole ID index
// each time.
TEST_F(Mutation, LookupsBetweenChangesBuildNoIndex)
{
    build("");
    // IDs repeat after 150, so the last 50 elements duplicate IDs 0 to 49. For i = 150 the ID is 0
    // and the expected answer is still child 0, not the new element.
    constexpr int count = 200;
    const uint64_t before = WalkCounter::indexed();
    for (int i = 0; i < count; ++i) {
        const auto element = document->createElement("p");
        element->setAttribute("id", QString::number(i % 150));
        root->appendChild(element, code);
        const NodeImpl* first = i < 150 ? element.get() : root->childNodes()->item(i % 150);
        for (int time = 0; time < 2; ++time) {
            // Odd rounds ask for an ID that no element has, so that failed lookups are held to the
            // same rule as successful ones.
            if (i % 2)
                EXPECT_EQ(document->getElementById("none"), nullptr);
            else
                EXPECT_EQ(document->getElementById(QString::number(i % 150)), first);
        }
    }
    EXPECT_EQ(WalkCounter::indexed(), before);

    // On a tree that stands still the index is built once and still answers the first of equal IDs.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 150; ++i)
            EXPECT_EQ(document->getElementById(QString::number(i)), root->childNodes()->item(i));
        EXPECT_EQ(document->getElementById("none"), nullptr);
    }
    // The counter grows by the 150 distinct IDs, not by the 200 elements, and only once over the
    // three rounds.
    EXPECT_EQ(WalkCounter::indexed(), before + 150);
}

// The answer is the first element in the tree with the ID, whether the lookup walks the tree, starts the index or
// reads it, and whichever way the ID or the tree changed.
TEST_F(Mutation, LookupsFollowEveryChangeWithOrWithoutTheIndex)
{
    build("a b(c) d");
    const Ref<NodeImpl> b = node("b");
    const auto fragment = document->createDocumentFragment();
    const Ref<AttrImpl> idNode = document->createAttribute("id");
    idNode->setValue("y");
    // The steps build on each other, so their order matters. After "same ID" both a and c carry
    // "w" and a answers; "moved" puts c in front, so c answers; "removed subtree" takes c away
    // with b inside, so a answers again and "y" finds nothing.
    const struct {
        const char* step;
        std::function<void()> change;
        std::vector<std::pair<const char*, const char*>> expected;
    } cases[] = {
        { "set",
            [&] {
                for (const char* label : { "a", "c" })
                    element(label)->setAttribute("id", "x");
                element("d")->setAttribute("id", "y");
            },
            { { "x", "a" }, { "y", "d" }, { "X", "null" }, { "", "null" }, { "none", "null" } } },
        { "changed", [&] { element("a")->setAttribute("id", "z"); }, { { "x", "c" }, { "z", "a" } } },
        { "attribute value", [&] { element("c")->getAttributeNode(AttrId::Id)->setValue("w"); },
            { { "x", "null" }, { "w", "c" }, { "z", "a" } } },
        { "removed", [&] { element("d")->removeAttribute("id"); }, { { "y", "null" }, { "w", "c" } } },
        { "attribute node", [&] { element("b")->setAttributeNode(idNode, code); }, { { "y", "b" }, { "z", "a" } } },
        { "same ID", [&] { element("a")->setAttribute("id", "w"); }, { { "w", "a" }, { "z", "null" } } },
        { "moved", [&] { root->insertBefore(node("c"), node("a"), code); }, { { "w", "c" }, { "y", "b" } } },
        { "removed subtree",
            [&] {
                node("c")->appendChild(b, code);
                root->removeChild(node("c"), code);
            },
            { { "y", "null" }, { "w", "a" } } },
        { "outside the tree",
            [&] {
                fragment->appendChild(b, code);
                document->createElement("e")->setAttribute("id", "v");
            },
            { { "y", "null" }, { "v", "null" }, { "w", "a" } } },
        { "empty ID",
            [&] {
                root->appendChild(document->createElement("e"), code);
                element("e")->setAttribute("id", "");
            },
            { { "", "e" }, { "w", "a" } } },
    };
    for (const auto& [step, change, expected] : cases) {
        change();
        EXPECT_EQ(code, 0) << step;
        for (const auto& [id, label] : expected) {
            // Raising the version makes the lookups for each ID start afresh, as after a change to
            // the tree. The test above shows that two lookups between changes build no index, so
            // three are made to get beyond that point.
            document->docPtr()->raiseTreeVersion();
            for (int time = 0; time < 3; ++time)
                EXPECT_EQ(labelOf(document->getElementById(id)), label) << step << ", " << id << ", " << time;
        }
        // Here the IDs are asked for in turn within one version, so that lookups for different
        // IDs, found and missing, share the same state.
        document->docPtr()->raiseTreeVersion();
        for (int time = 0; time < 2; ++time)
            for (const auto& [id, label] : expected)
                EXPECT_EQ(labelOf(document->getElementById(id)), label) << step << ", " << id << " indexed";
    }

    // A lookup while an element is being removed finds it; once it is out, the index must not hold it.
    element("a")->setAttribute("id", "gone");
    // The event is sent while a is still in the tree, so the lookup must find it. Three lookups
    // are enough to start an index at this moment, one that would contain a.
    listenOnce(EventId::DOMNodeRemoved, [&] {
        for (const char* id : { "gone", "none", "gone" })
            EXPECT_EQ(labelOf(document->getElementById(id)), id == std::string("gone") ? "a" : "null") << id;
    });
    root->removeChild(node("a"), code);
    for (const char* id : { "gone", "none", "gone" })
        EXPECT_EQ(document->getElementById(id), nullptr) << id;
}
