/*
 * Checks node iterators and tree walkers over a small tree of mostly one-letter labels. A helper
 * repeats a move until it returns null and joins the labels, so an expected route reads as a word
 * such as "racdefg". Filters are built from lambdas that hide, refuse, count or even remove nodes.
 * The cursors keep their position between calls, so within a test the order of the walks matters.
 */
#include "mirel/dom-api/traversal.h"
#include "mirel/dom-core/nodeimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "tests/support/handles.h"

#include <gtest/gtest.h>

#include <set>

using namespace DOM;
using namespace Test;

namespace {

// The labels of the nodes that a move returns, until it returns null.
template<class Cursor>
std::string walk(const Cursor& cursor, Node (Cursor::*move)() const)
{
    // The cursor stays where the last move left it. An iterator then stands behind its last node
    // and returns it again on the way back, while a walker stands on that node and doesn't.
    std::string labels;
    for (Node node = (cursor.*move)(); !node.isNull(); node = (cursor.*move)())
        labels += labelOf(node);
    return labels;
}

// Gives the answer for nodes whose label occurs in labels and accepts the rest; "bh" covers b and
// h, and an empty string covers nothing. The string is captured by value, so the filter can
// outlive the argument.
NodeFilter answering(int16_t answer, const std::string& labels)
{
    return makeFilter([=](const Node& node) -> int16_t {
        return labels.find(labelOf(node)) == std::string::npos ? int16_t(NodeFilter::FILTER_ACCEPT) : answer;
    });
}

// The root r has the siblings before and after and the parent top, so a cursor that leaves its
// subtree shows up in the labels.
class Traversal : public testing::Test {
protected:
    NodeIterator iterator(const NodeFilter& filter = {}, uint32_t whatToShow = NodeFilter::SHOW_ALL) const
    {
        return document.createNodeIterator(root, whatToShow, filter, true);
    }
    TreeWalker walker(const NodeFilter& filter = {}, uint32_t whatToShow = NodeFilter::SHOW_ALL) const
    {
        return document.createTreeWalker(root, whatToShow, filter, true);
    }
    Node find(const char* label) const { return findLabel(root, label); }
    // Static, so that filters without captures can call it.
    static void remove(const Node& node) { node.parentNode().removeChild(node); }

    Document document;
    Node root = findLabel(appendNodes(document, "top(before r(a(b(c d) e) f(g) h) after)"), "r");
};

TEST_F(Traversal, IteratorVisitsTheSubtreeInBothDirections)
{
    // An iterator treats a rejection as a skip: b is hidden, but its children c and d are still
    // visited.
    const NodeIterator rejecting = iterator(answering(NodeFilter::FILTER_REJECT, "bh"));
    EXPECT_EQ(walk(rejecting, &NodeIterator::nextNode), "racdefg");
    EXPECT_EQ(walk(rejecting, &NodeIterator::previousNode), "gfedcar");

    appendNodes(find("c"), "'x' #'y' 'z'");
    const NodeIterator texts = iterator({}, NodeFilter::SHOW_TEXT);
    EXPECT_EQ(walk(texts, &NodeIterator::nextNode), "'x''z'");
    texts.detach();
    // A second detach is harmless; only moving afterwards throws.
    texts.detach();
    EXPECT_THROWN(texts.previousNode(), "DOM 11");
}

TEST_F(Traversal, IteratorLeavesARemovedSubtree)
{
    // Leaves an iterator just behind the labelled node, or just ahead of it if before is true,
    // since stepping back returns the same node again. The label must lie in the subtree, or the
    // loop won't end.
    const auto standing = [&](const char* label, bool before) {
        const NodeIterator result = iterator();
        while (result.nextNode() != find(label)) {
        }
        if (before)
            result.previousNode();
        return result;
    };
    const NodeIterator afterC = standing("c", false);
    const NodeIterator beforeC = standing("c", true);
    const NodeIterator beforeLast = standing("h", true);
    const NodeIterator afterE = standing("e", false);
    remove(find("b"));
    remove(find("h"));
    // The iterator behind e falls back to a and so still meets x. The one that stood ahead of c
    // has moved on to e and now to f, so it doesn't.
    find("a").replaceChild(document.createElement("x"), find("e"));
    // Taking out the root itself must not move its iterators.
    remove(root);
    EXPECT_EQ(walk(afterC, &NodeIterator::previousNode), "ar");
    EXPECT_EQ(walk(beforeC, &NodeIterator::nextNode), "fg");
    EXPECT_EQ(walk(beforeLast, &NodeIterator::previousNode), "gfxar");
    EXPECT_EQ(walk(afterE, &NodeIterator::nextNode), "xfg");
}

TEST_F(Traversal, FilterMayRemoveTheNodeUnderTest)
{
    const NodeFilter removing = makeFilter([](const Node& node) -> int16_t {
        if (labelOf(node) != "b" && labelOf(node) != "x")
            return NodeFilter::FILTER_ACCEPT;
        // When b goes, c and d go with it, and the cursor must carry on at e.
        remove(node);
        return NodeFilter::FILTER_SKIP;
    });
    EXPECT_EQ(walk(iterator(removing), &NodeIterator::nextNode), "raefgh");
    appendNodes(find("g"), "x");
    EXPECT_EQ(walk(walker(removing), &TreeWalker::nextNode), "aefgh");
}

TEST_F(Traversal, WalkerSeesThroughSkippedNodesButNotRejectedOnes)
{
    // Skipping a, b and f lifts their children up, so firstChild and nextSibling find c, d, e, g
    // and h below r. Rejecting b and f hides their subtrees as well.
    const struct {
        int16_t answer;
        const char *hidden, *forward, *backward, *children;
    } cases[] = {
        { NodeFilter::FILTER_SKIP, "", "abcdefgh", "gfedcbar", "afh" },
        { NodeFilter::FILTER_SKIP, "abf", "cdegh", "gedcr", "cdegh" },
        { NodeFilter::FILTER_SKIP, "bcdg", "aefh", "fear", "afh" },
        { NodeFilter::FILTER_REJECT, "bf", "aeh", "ear", "ah" },
    };
    for (const auto& [answer, hidden, forward, backward, children] : cases) {
        SCOPED_TRACE(hidden);
        const TreeWalker cursor = walker(answering(answer, hidden));
        EXPECT_EQ(walk(cursor, &TreeWalker::nextNode), forward);
        EXPECT_EQ(walk(cursor, &TreeWalker::previousNode), backward);
        // The backward walk has ended at the root, which has no sibling as far as the walker is
        // concerned.
        EXPECT_TRUE(cursor.nextSibling().isNull());

        const std::string first = labelOf(cursor.firstChild());
        EXPECT_EQ(first + walk(cursor, &TreeWalker::nextSibling), children);
        EXPECT_EQ(walk(cursor, &TreeWalker::parentNode), "r");
        const std::string last = labelOf(cursor.lastChild());
        const std::string reversed = last + walk(cursor, &TreeWalker::previousSibling);
        EXPECT_EQ(std::string(reversed.rbegin(), reversed.rend()), children);
    }
}

TEST_F(Traversal, AnAnswerOutsideTheCodesHidesTheRemainingSiblings)
{
    // In the second case d is refused while b is skipped, so e, the next sibling of b, is passed
    // over too and the walk goes on at f.
    const struct {
        const char *skipped, *refused, *from;
        Node (TreeWalker::*move)() const;
        const char* visited;
    } cases[] = {
        { "", "b", "r", &TreeWalker::nextNode, "afgh" },
        { "b", "d", "c", &TreeWalker::nextNode, "fgh" },
        { "b", "d", "c", &TreeWalker::nextSibling, "" },
        { "f", "g", "a", &TreeWalker::nextSibling, "h" },
        { "a", "b", "r", &TreeWalker::firstChild, "" },
        { "f", "g", "h", &TreeWalker::previousNode, "edcbar" },
    };
    for (const auto& test : cases) {
        const NodeFilter skipping = answering(NodeFilter::FILTER_SKIP, test.skipped);
        const TreeWalker cursor = walker(makeFilter([&](const Node& node) -> int16_t {
            // 0 is none of the accept, reject and skip codes.
            return labelOf(node) == test.refused ? 0 : skipping.acceptNode(node);
        }));
        cursor.setCurrentNode(find(test.from));
        EXPECT_EQ(walk(cursor, test.move), test.visited) << test.refused << " from " << test.from;
    }
}

TEST_F(Traversal, SettingTheCurrentNodeKeepsTheRoot)
{
    const TreeWalker cursor = walker();
    cursor.setCurrentNode(find("c"));
    // A null node is ignored, so the walk up starts at c and ends at r, not at top.
    cursor.setCurrentNode(Node());
    EXPECT_EQ(walk(cursor, &TreeWalker::parentNode), "bar");
}

TEST_F(Traversal, WalkerTestsEachNodeOncePerMove)
{
    for (int i = 0; i < 200; ++i)
        appendNodes(root, "p('text')");
    EXPECT_TRUE(walker({}, NodeFilter::SHOW_COMMENT).nextNode().isNull());

    std::set<NodeImpl*> tested;
    const TreeWalker cursor = walker(makeFilter([&](const Node& node) -> int16_t {
        // A failed insert means that one move has tested the same node twice.
        EXPECT_TRUE(tested.insert(node.handle()).second);
        return NodeFilter::FILTER_SKIP;
    }));
    cursor.setCurrentNode(find("g"));
    // As everything is skipped, each move searches to its end, returns null and leaves the cursor
    // at g for the next one.
    for (const auto move : { &TreeWalker::nextNode, &TreeWalker::previousNode, &TreeWalker::nextSibling }) {
        tested.clear();
        EXPECT_TRUE((cursor.*move)().isNull());
    }
}

TEST_F(Traversal, ARemovalCostsNothingForIteratorsThatStandElsewhere)
{
    // The iterators stand all at one node or each at its own, outside the children that are removed.
    const auto stepsToEmpty = [&](int kept, bool apart) {
        // Holds the iterators until the removals have been counted.
        std::vector<NodeIterator> iterators;
        for (int i = 0; i < kept; ++i)
            iterators.push_back(document.createNodeIterator(
                apart ? appendNodes(root.nextSibling(), "x") : root.nextSibling(), NodeFilter::SHOW_ALL, {}, true));
        for (int i = 0; i < 100; ++i)
            appendNodes(find("h"), "p('text')");
        // Read after the tree is built, so that only the removals count.
        const uint64_t before = WalkCounter::steps();
        while (find("h").hasChildNodes())
            remove(find("h").firstChild());
        return WalkCounter::steps() - before;
    };
    EXPECT_EQ(stepsToEmpty(0, false), 0u);
    for (const bool apart : { false, true }) {
        SCOPED_TRACE(apart);
        // Equal counts for 10 and 1000 iterators show that the cost doesn't grow with their
        // number.
        EXPECT_EQ(stepsToEmpty(1000, apart), stepsToEmpty(10, apart));
    }

    // One that stands in a removed child is still moved out of it.
    appendNodes(find("h"), "p('text') q");
    const NodeIterator inside = iterator();
    while (labelOf(inside.nextNode()) != "'text'") {
    }
    // The iterator stood inside p and falls back to h, so q comes next.
    remove(find("h").firstChild());
    EXPECT_EQ(labelOf(inside.nextNode()), "q");
}

} // namespace
