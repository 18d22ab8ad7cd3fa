/*
 * Checks DOM ranges on a small body tree written in a compact notation, where a bare name is an
 * element, quotes mark text and # marks a comment. A test makes a range from labelled points, runs
 * an operation and compares the tree and the range's two points, both turned back into strings.
 * Tests that change a tree build their own, so that cases don't affect each other. Refusals are
 * compared as an exception family and code, such as DOM 3 for HIERARCHY_REQUEST_ERR or Range 2 for
 * INVALID_NODE_TYPE_ERR.
 */
#include "mirel/dom-api/range.h"
#include "mirel/dom-api/xmlnodes.h"
#include "mirel/html/htmldocumentimpl.h"
#include "tests/support/handles.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Test;

namespace {

// Offsets in the tests count from this string. In p, 1 lies between 'abc' and b and 3 after i; in
// body, 1 lies between p and hr and 2 between hr and q.
constexpr char sample[] = "p('abc' b('def') i) hr q(u 'ghi' #'note')";

// Holds a label instead of a node, so that one point can be looked up in several trees.
struct Point {
    const char* label;
    int32_t offset;
};

// Each Tree has a document of its own, which the wrong-document checks rely on. The document must
// be declared before body, whose initializer appends to it.
struct Tree {
    // Searches anew on each call, so the label must fit the tree as it stands: once 'abc' has been
    // set to "a", its label is 'a'.
    Node operator[](const char* label) const { return findLabel(body, label); }
    // The constructor used here accepts a start after the end and clamps bad offsets, where setEnd
    // would collapse the range or throw.
    Range range(Point start, Point end) const
    {
        return Range((*this)[start.label], start.offset, (*this)[end.label], end.offset);
    }

    Document document;
    Node body = appendNodes(document, std::string("body(").append(sample).append(")"));
};

std::string pointsOf(const Range& range)
{
    return labelOf(range.startContainer()) + std::to_string(range.startOffset()) + " " + labelOf(range.endContainer())
        + std::to_string(range.endOffset());
}

TEST(Range, ReadsCopiesExtractsAndDeletesItsContents)
{
    // The field contents is what both cloning and extracting must give, rest is what extracting or
    // deleting leaves in body, and collapsedAt is where the range then stands. From 'abc' 1 to
    // 'ghi' 2 the range cuts through p and q, so both are split and the range ends up between
    // their remains, at body 1. If the start's container also holds the end, as from p 1 to 'def'
    // 1, the start stays where it is. A start after the end, as q 1 to p 1, selects nothing.
    const struct {
        Point start, end;
        const char *text, *contents, *rest, *collapsedAt;
    } cases[] = {
        { { "'abc'", 1 }, { "'ghi'", 2 }, "bcdefgh", "p('bc' b('def') i) hr q(u 'gh')", "p('a') q('i' #'note')",
            "body1 body1" },
        { { "'abc'", 1 }, { "'abc'", 2 }, "b", "'b'", "p('ac' b('def') i) hr q(u 'ghi' #'note')", "'ac'1 'ac'1" },
        { { "p", 0 }, { "p", 3 }, "abcdef", "'abc' b('def') i", "p hr q(u 'ghi' #'note')", "p0 p0" },
        { { "p", 1 }, { "'def'", 1 }, "d", "b('d')", "p('abc' b('ef') i) hr q(u 'ghi' #'note')", "p1 p1" },
        { { "'def'", 2 }, { "body", 2 }, "f", "p(b('f') i) hr", "p('abc' b('de')) q(u 'ghi' #'note')", "body1 body1" },
        { { "p", 3 }, { "q", 0 }, "", "p hr q", "p('abc' b('def') i) q(u 'ghi' #'note')", "body1 body1" },
        { { "body", 2 }, { "#'note'", 2 }, "ghi", "q(u 'ghi' #'no')", "p('abc' b('def') i) hr q(#'te')",
            "body2 body2" },
        { { "p", 1 }, { "p", 1 }, "", "", sample, "p1 p1" },
        { { "q", 1 }, { "p", 1 }, "", "", sample, "q1 p1" },
    };
    for (const auto& [start, end, text, contents, rest, collapsedAt] : cases) {
        SCOPED_TRACE(std::string(start.label) + " to " + end.label);
        const Tree tree;
        const Range range = tree.range(start, end);
        EXPECT_EQ(textOf(range.toString()), text);
        // A range without text must give an empty string, not a null one.
        EXPECT_FALSE(range.toString().isNull());
        EXPECT_FALSE(range.cloneContents().isNull());
        EXPECT_EQ(childrenOf(range.cloneContents()), contents);
        // Cloning must leave the tree alone, so this has to be checked before the extraction
        // below.
        EXPECT_EQ(childrenOf(tree.body), sample);
        EXPECT_EQ(childrenOf(range.extractContents()), contents);
        EXPECT_EQ(childrenOf(tree.body), rest);
        EXPECT_EQ(pointsOf(range), collapsedAt);

        // The first tree has lost its contents by now, so deletion gets a fresh one and must leave
        // the same rest.
        const Tree other;
        other.range(start, end).deleteContents();
        EXPECT_EQ(childrenOf(other.body), rest);
    }
}

TEST(Range, SettingAPointPastTheOtherCollapses)
{
    const Tree tree;
    const Range range(tree.document);
    EXPECT_EQ(pointsOf(range), "#document0 #document0");
    // b is child 1 of p, so the point after it is p 2. The old end at the document's start lies
    // before that and is pulled along.
    range.setStartAfter(tree["b"]);
    EXPECT_EQ(pointsOf(range), "p2 p2");
    range.setEndBefore(tree["q"]);
    EXPECT_EQ(pointsOf(range), "p2 body2");
    EXPECT_EQ(range.commonAncestorContainer(), tree.body);

    const Range clone = range.cloneRange();
    // 'def' 3 lies inside b and so before the start at p 2; this time the start follows the end.
    range.setEnd(tree["'def'"], 3);
    EXPECT_EQ(pointsOf(range), "'def'3 'def'3");
    range.selectNode(tree["hr"]);
    EXPECT_EQ(pointsOf(range), "body1 body2");
    range.selectNodeContents(tree["'ghi'"]);
    EXPECT_EQ(pointsOf(range), "'ghi'0 'ghi'3");
    // The new start is in a detached element, which shares no root with the old end, so the end
    // moves there too.
    range.setStart(tree.document.createElement("loose"), 0);
    EXPECT_EQ(pointsOf(range), "loose0 loose0");
    // The clone was taken at p 2 to body 2 and must not follow the later changes.
    EXPECT_EQ(pointsOf(clone), "p2 body2");
    EXPECT_EQ(pointsOf(tree.range({ "p", -1 }, { "'ghi'", 99 })), "p0 'ghi'3");
}

TEST(Range, OrdersPoints)
{
    const Tree tree;
    // In document order. 'abc' 3 comes before p 1 although no character lies between them, because
    // a point inside a child precedes the point after that child.
    const Point ascending[] = { { "body", 0 }, { "'abc'", 0 }, { "'abc'", 3 }, { "p", 1 }, { "b", 0 }, { "'def'", 1 },
        { "p", 2 }, { "body", 2 }, { "'ghi'", 0 }, { "body", 3 } };
    for (const Point& a : ascending) {
        for (const Point& b : ascending) {
            // The places in the array give the expected sign: for the third point against the
            // sixth it is 0 - 1 = -1.
            EXPECT_EQ(
                tree.range(a, a).compareBoundaryPoints(Range::START_TO_START, tree.range(b, b)), (&a > &b) - (&a < &b))
                << a.label << a.offset << " against " << b.label << b.offset;
            EXPECT_EQ(tree.range(a, b).boundaryPointsValid(), &a <= &b);
        }
    }
    // Compared with itself, START_TO_END sets this range's end, p 1, against the other's start, p
    // 0, which gives 1. END_TO_START does the reverse.
    const Range range = tree.range({ "p", 0 }, { "p", 1 });
    EXPECT_EQ(range.compareBoundaryPoints(Range::START_TO_END, range), 1);
    EXPECT_EQ(range.compareBoundaryPoints(Range::END_TO_START, range), -1);
    EXPECT_EQ(range.compareBoundaryPoints(Range::END_TO_END, range), 0);
}

TEST(Range, InsertsAtItsStart)
{
    const Tree tree;
    const auto element = [&](const char* name) { return tree.document.createElement(name); };
    // Only the start matters: 'def' is split at 1 around x, though the end lies in q. Offset 3 in
    // p equals its child count, so y is appended.
    tree.range({ "'def'", 1 }, { "q", 0 }).insertNode(element("x"));
    tree.range({ "p", 3 }, { "q", 0 }).insertNode(element("y"));
    EXPECT_EQ(childrenOf(tree["p"]), "'abc' b('d' x 'ef') i y");

    const Node section = tree["hr"].appendChild(tree.document.createCDATASection("12"));
    Range(section, 1, section, 1).insertNode(element("z"));
    EXPECT_EQ(childrenOf(tree["hr"]), "'1' z '2'");
}

TEST(Range, SurroundsItsContents)
{
    // The wrapper's own children are dropped, and the range ends up selecting the wrapper. An
    // empty range at p 2 gets an empty em and grows to p 2 to p 3.
    const struct {
        Point start, end;
        const char *result, *points;
    } cases[] = {
        { { "'abc'", 1 }, { "'abc'", 2 }, "'a' em('b') 'c' b('def') i", "p1 p2" },
        { { "'abc'", 2 }, { "p", 2 }, "'ab' em('c' b('def')) i", "p1 p2" },
        { { "p", 2 }, { "p", 2 }, "'abc' b('def') em i", "p2 p3" },
    };
    for (const auto& [start, end, result, points] : cases) {
        const Tree tree;
        const Range range = tree.range(start, end);
        const Node wrapper = appendNodes(tree.document.createDocumentFragment(), "em('old' s)");
        EXPECT_THROWN(range.surroundContents(wrapper), "nothing");
        EXPECT_EQ(childrenOf(tree["p"]), result);
        EXPECT_EQ(pointsOf(range), points);
    }
}

TEST(Range, SurroundingAgainstTheHTMLContentRulesLosesNothing)
{
    const Document document = makeRef<HTMLDocumentImpl>();
    const Node div = appendNodes(document.createElement("div"), "div(p('abc') p)");
    const Node text = findLabel(div, "'abc'");
    // A div may not stand in a p, and a br may not hold children. Both refusals must come before
    // the contents are taken out, or 'abc' would be left split or lost.
    EXPECT_THROWN(Range(text, 1, text, 2).surroundContents(document.createElement("div")), "DOM 3");
    EXPECT_THROWN(Range(div, 0, div, 2).surroundContents(document.createElement("br")), "DOM 3");
    EXPECT_EQ(childrenOf(div), "p('abc') p");
}

TEST(Range, RefusalsChangeNothing)
{
    const Tree tree;
    const Tree foreign;
    const Document& document = tree.document;
    const Range range = tree.range({ "'abc'", 1 }, { "'def'", 1 });
    const Element loose = document.createElement("loose");
    // Both ends belong to one document, so the constructor accepts them, but loose is detached and
    // there is no common ancestor to delete under.
    const Range split(tree.body, 0, loose, 0);

    EXPECT_THROWN(range.setStart(Node(), 0), "DOM 8");
    EXPECT_THROWN(range.setStart(foreign.body, 0), "DOM 4");
    EXPECT_THROWN(range.setEnd(tree["'abc'"], 4), "DOM 1");
    EXPECT_THROWN(range.setEnd(tree.body, -1), "DOM 1");
    EXPECT_THROWN(range.setStart(document.doctype(), 0), "Range 2");
    // The child's topmost ancestor is a plain element, neither a document nor a fragment.
    EXPECT_THROWN(range.setStartBefore(appendNodes(loose, "child")), "Range 2");
    EXPECT_THROWN(range.selectNode(document), "Range 2");
    EXPECT_THROWN(range.selectNodeContents(foreign.body), "DOM 4");
    EXPECT_THROWN(range.insertNode(Node()), "DOM 8");
    EXPECT_THROWN(range.insertNode(tree["p"]), "DOM 3");
    EXPECT_THROWN(range.insertNode(foreign["p"]), "DOM 4");
    // The range holds only part of b, which can't be wrapped without splitting it.
    EXPECT_THROWN(range.surroundContents(loose), "Range 1");
    EXPECT_THROWN(range.surroundContents(document.createDocumentFragment()), "Range 2");
    EXPECT_THROWN(tree.range({ "p", 0 }, { "p", 2 }).surroundContents(document.createTextNode("x")), "DOM 3");
    EXPECT_THROWN(range.compareBoundaryPoints(Range::CompareHow(4), range), "DOM 12");
    EXPECT_THROWN(range.compareBoundaryPoints(Range::END_TO_END, Range()), "DOM 8");
    EXPECT_THROWN(range.compareBoundaryPoints(Range::END_TO_END, Range(foreign.document)), "DOM 4");
    EXPECT_THROWN(Range(tree.body, 0, foreign.body, 0), "DOM 4");
    EXPECT_THROWN(split.deleteContents(), "DOM 4");
    EXPECT_FALSE(split.boundaryPointsValid());
    EXPECT_EQ(pointsOf(range), "'abc'1 'def'1");
    EXPECT_EQ(childrenOf(tree.body), sample);

    // An entity reference is read-only, so its place between the two points blocks the deletion.
    // This changes the tree and so comes after the check that nothing has changed.
    tree["b"].insertBefore(document.createEntityReference("fixed"), tree["'def'"]);
    EXPECT_THROWN(range.deleteContents(), "DOM 7");

    range.detach();
    EXPECT_TRUE(range.isDetached());
    EXPECT_THROWN(range.toString(), "DOM 11");
    EXPECT_THROWN(range.detach(), "DOM 11");
}

TEST(Range, ClampsOffsetsThatTheTreeHasOutdated)
{
    const Tree tree;
    // The stored offsets aren't adjusted by the edits below: 3 is then read as 1 in 'a' and as 2
    // in p. Extraction still clones the start's text, now with nothing in it.
    const Range range = tree.range({ "'abc'", 3 }, { "p", 3 });
    tree["'abc'"].setNodeValue("a");
    tree["p"].removeChild(tree["i"]);
    EXPECT_EQ(textOf(range.toString()), "def");
    EXPECT_EQ(childrenOf(range.extractContents()), "'' b('def')");
    EXPECT_EQ(childrenOf(tree["p"]), "'a'");
}

TEST(Range, RemovingWhatOutdatedPointsNoLongerHoldCollapses)
{
    const struct {
        Point start, end;
        // A plain function pointer, so the lambdas can't capture and get the tree as an argument.
        void (*change)(const Tree&);
        const char* collapsedAt;
    } cases[] = {
        { { "p", 2 }, { "p", 3 },
            [](const Tree& tree) {
                tree["p"].removeChild(tree["i"]);
                tree["p"].removeChild(tree["b"]);
            },
            "p1 p1" },
        { { "'abc'", 2 }, { "'abc'", 3 }, [](const Tree& tree) { tree["'abc'"].setNodeValue("a"); }, "'a'1 'a'1" },
        { { "'abc'", 1 }, { "'abc'", 3 }, [](const Tree& tree) { tree["'abc'"].setNodeValue("a"); }, "'a'1 'a'1" },
        { { "p", 1 }, { "p", 3 },
            [](const Tree& tree) {
                tree["p"].removeChild(tree["i"]);
                tree["p"].removeChild(tree["b"]);
            },
            "p1 p1" },
    };
    for (const auto& [start, end, change, collapsedAt] : cases) {
        SCOPED_TRACE(std::string(start.label) + " to " + end.label);
        for (const bool extracting : { true, false }) {
            const Tree tree;
            const Range range = tree.range(start, end);
            change(tree);
            // Taken after the change, since the removal itself must do nothing more than collapse
            // the range. With p down to one child, p 2 to p 3 becomes p 1 to p 1.
            const std::string before = childrenOf(tree.body);
            if (extracting) {
                EXPECT_EQ(childrenOf(range.extractContents()), "");
            } else {
                range.deleteContents();
            }
            EXPECT_EQ(childrenOf(tree.body), before);
            EXPECT_EQ(pointsOf(range), collapsedAt);
            EXPECT_TRUE(range.collapsed());
        }
    }
}

TEST(Range, TextRunsToTheEndOfTheStartsTreeWhenThePointsShareNoAncestor)
{
    // Without q, the text from 'abc' 1 runs to the end of body: "bc" and "def". In the fourth case
    // both points leave together with p and still share it, so the reversed range stays empty.
    const struct {
        Point start, end;
        const char* removed;
        const char* text;
    } cases[] = {
        { { "'abc'", 1 }, { "'ghi'", 2 }, "q", "bcdef" },
        { { "'abc'", 1 }, { "'ghi'", 2 }, "p", "bcdef" },
        { { "'def'", 1 }, { "'abc'", 2 }, "b", "ef" },
        { { "'def'", 1 }, { "'abc'", 2 }, "p", "" },
        { { "q", 1 }, { "'abc'", 2 }, "q", "ghi" },
    };
    for (const auto& [start, end, removed, text] : cases) {
        SCOPED_TRACE(std::string(start.label) + " to " + end.label + " without " + removed);
        const Tree tree;
        const Range range = tree.range(start, end);
        const Node gone = tree[removed];
        gone.parentNode().removeChild(gone);
        EXPECT_EQ(textOf(range.toString()), text);
    }

    const Tree tree;
    const Node loose = tree.document.createElement("loose");
    const Node text = appendNodes(loose, "'xyz'");
    EXPECT_EQ(textOf(Range(tree.body, 0, loose, 0).toString()), "abcdefghi");
    EXPECT_EQ(textOf(Range(text, 1, tree.body, 0).toString()), "yz");
    const Range outdated(text, 2, tree.body, 0);
    text.setNodeValue("x");
    EXPECT_EQ(textOf(outdated.toString()), "");
}

TEST(Range, SurvivesListenersThatRearrangeTheTree)
{
    const Tree tree;
    const Range range = tree.range({ "'def'", 1 }, { "'ghi'", 1 });
    const Node refuge = tree.document.createElement("refuge");
    // Trimming a text fires this in the middle of the extraction. The contents must still come out
    // whole, except for hr, which has moved to refuge before its turn.
    tree.body.addEventListener("DOMCharacterDataModified", makeListener([&](Event&) {
        range.detach();
        refuge.appendChild(tree["hr"]);
        while (tree.body.hasChildNodes())
            tree.body.removeChild(tree.body.firstChild());
    }),
        false);
    EXPECT_EQ(childrenOf(range.extractContents()), "p(b('ef') i) q(u 'g')");
    EXPECT_EQ(childrenOf(refuge), "hr");
    EXPECT_TRUE(range.isDetached());
}

} // namespace
