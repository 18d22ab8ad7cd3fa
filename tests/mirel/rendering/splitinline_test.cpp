// An inline element that holds a block (CSS 2.1, 9.2.1.1): the inline content before the block shares lines with
// what comes before the element, and that after it with what follows.
#include "mirel/dom-core/textimpl.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/rendertext.h"
#include "tests/mirel/rendering/flowpage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <random>
#include <vector>

using namespace mirel;
using namespace Qt::StringLiterals;
using Test::FlowPage;

namespace {

// Makes a div around one text node and hands it back outside the page; the caller chooses where it
// goes. A div is shown as a block by default, so putting one into an inline element is what splits
// that element.
Ref<DOM::ElementImpl> block(const FlowPage& page, const char* text)
{
    // The DOM calls need somewhere to put their exception code. It is not read here or elsewhere
    // in these tests; the comparisons of trees and pieces judge the outcome.
    int code = 0;
    const Ref<DOM::ElementImpl> element = page.document()->createElement("div");
    element->appendChild(page.document()->createTextNode(text), code);
    return element;
}

// Returns the text as a plain node, so that it can be passed wherever the tests insert or wrap a
// node. Like the result of block(), it has no parent yet.
Ref<DOM::NodeImpl> text(const FlowPage& page, const char* characters)
{
    return page.document()->createTextNode(characters);
}

// Elements each within the one before, the last around a text.
Ref<DOM::ElementImpl> nested(const FlowPage& page, std::initializer_list<const char*> tags, const char* characters)
{
    // Works from the inside out: the tags are read backwards, and each new element takes what has
    // been built so far as its child. With the tags tr and td and the text A, the td is made first
    // around A, then the tr around the td, and the tr is returned.
    int code = 0;
    Ref<DOM::NodeImpl> inner = text(page, characters);
    for (auto tag = std::rbegin(tags); tag != std::rend(tags); ++tag) {
        const Ref<DOM::ElementImpl> element = page.document()->createElement(*tag);
        element->appendChild(inner.get(), code);
        // The new element already holds the former inner node as its child, so letting go of the
        // old reference here does not end that node.
        inner = element;
    }
    // The list of tags must not be empty: with no tag, inner would still be the text node and this
    // cast would be wrong.
    return static_cast<DOM::ElementImpl*>(inner.get());
}

// Gives the address of the link under a point, found by the document's own hit test for a mouse
// event, or an empty string where there is no link.
QString linkAt(const FlowPage& page, QPoint point)
{
    // The hit test goes by the positions of the renderers, so these must be up to date before it
    // runs.
    page.document()->updateLayout();
    // A move with no button pressed asks what lies under the pointer without a click. The event is
    // filled in by prepareMouseEvent(), which is why it is passed by address and read afterwards.
    DOM::NodeImpl::MouseEvent event(Qt::NoButton, DOM::NodeImpl::MouseEventType::Move);
    page.document()->prepareMouseEvent(point.x(), point.y(), 0, 0, &event);
    return event.url.string();
}

} // namespace

TEST(SplitInline, TheTextAroundTheBlockSharesLinesWithTheTextAroundTheElement)
{
    const struct {
        const char* body;
        // Each piece is written as x,y:characters, with a bar between pieces. Spaces count: in the
        // third case the one after "bold start" is gone at the end of its line, while " tail"
        // keeps its leading one and starts at 80, after the eight characters of "bold end". In the
        // last case the table adds 3 on each side of X, so c comes at 10 + 16 = 26.
        const char* pieces;
    } cases[] = {
        { "<div>c: <span>A<div></div>B</span></div>", "0,0:c: |30,0:A|0,10:B" },
        { "<div>c: <span>A<div>X</div>B</span></div>", "0,0:c: |30,0:A|0,10:X|0,20:B" },
        { "<p>text <b>bold start <span style=display:block>block</span> bold end</b> tail</p>",
            "0,0:text |50,0:bold start|0,10:block|0,20:bold end|80,20: tail" },
        { "<div>a<b>b<i>c<div>X</div>d</i>e</b>f</div>", "0,0:a|10,0:b|20,0:c|0,10:X|0,20:d|10,20:e|20,20:f" },
        { "<div>a <a href=u>b<div>X</div><div>Y</div>c</a> d</div>", "0,0:a |20,0:b|0,10:X|0,20:Y|0,30:c|10,30: d" },
        { "<div>a<span>b<div>X</div>c<div>Y</div>d</span>e</div>", "0,0:a|10,0:b|0,10:X|0,20:c|0,30:Y|0,40:d|10,40:e" },
        { "<div>a<span>b<div>X</div>c<span>d<div>Y</div>e</span>f</span>g</div>",
            "0,0:a|10,0:b|0,10:X|0,20:c|10,20:d|0,30:Y|0,40:e|10,40:f|20,40:g" },
        { "<div>a<span>b<span>c<div>X</div>d</span><div>Y</div>e</span>f</div>",
            "0,0:a|10,0:b|20,0:c|0,10:X|0,20:d|0,30:Y|0,40:e|10,40:f" },
        { "<ul><li>a<span>b<p>X</p>c</span></ul>", "100,0:a|110,0:b|100,10:X|100,20:c" },
        { "<div>a<label>b<table><tr><td>X</table>c</label></div>", "0,0:a|10,0:b|3,13:X|0,26:c" },
    };
    for (const auto& [body, pieces] : cases) {
        // A new page for each case, so that no renderer or style of the case before can affect the
        // positions.
        FlowPage page;
        page.show(QString::fromLatin1(body));
        EXPECT_EQ(page.pieces(), pieces) << body;
    }
}

// Without decorations, the element's parts draw what its content alone draws, and the margins of the blocks within
// it collapse with each other and with those around as they do without it.
TEST(SplitInline, AnUndecoratedElementDrawsWhatItsContentAloneDraws)
{
    // Each pair is one page with the inline element around the block and one that spells out the
    // same look without it. In the second pair the margins of 20px and 30px between a and b
    // collapse to 30px on both sides. In the third the b and i are written again inside the block
    // and after it, since their styles must reach all of the content.
    const struct {
        const char* withElement;
        const char* without;
    } pairs[] = {
        { "<div>c: <span>A<div>X</div>B</span></div>", "<div>c: A<div>X</div>B</div>" },
        { "<p>x</p><font><p style='margin:20px'>a</p><p style='margin:30px'>b</p></font><p>y",
            "<p>x</p><div><p style='margin:20px'>a</p><p style='margin:30px'>b</p></div><p>y" },
        { "<p>a <b>b <i>c<div>X</div>d</span> e</span> f",
            "<p>a <b>b <i>c</i></b><div><b><i>X</i></b></div><b><i>d</span> e</span> f" },
    };
    for (const auto& [withElement, without] : pairs) {
        FlowPage one;
        one.show(QString::fromLatin1(withElement));
        FlowPage other;
        other.show(QString::fromLatin1(without));
        // What is drawn is compared, not the render trees, which may differ in the boxes they use.
        // Both trees are printed on a mismatch, to show where the two layouts part.
        EXPECT_TRUE(one.picture() == other.picture()) << withElement << "\n" << one.renderTree() << other.renderTree();
    }
}

// Whatever the order of the changes, the tree is the one that the page gives when it comes whole.
TEST(SplitInline, ChangesGiveTheTreeOfThePageThatComesWhole)
{
    using Change = std::function<void(const FlowPage&)>;
    // Shortens the lookup by id in the changes below. They capture it by reference, which holds
    // because they run within this test.
    const auto element = [](const FlowPage& page, const char* id) { return page.element(id); };
    // Each case loads start, applies change through the DOM and expects the render tree of whole.
    // An empty comment in whole keeps two text nodes apart where the change leaves them side by
    // side: without it the parser would join A and Z into one text, and the trees would differ for
    // that reason alone.
    const struct {
        const char* start;
        Change change;
        const char* whole;
    } cases[] = {
        { "<div>c: <span id=s>A<div>X</div></span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The span ends with its block at first, so nothing of it stands before " d". The
                // new text must open the last line, with " d" after it.
                element(page, "s")->appendChild(text(page, "B"), code);
            },
            "<div>c: <span id=s>A<div>X</div>B</span> d</div>" },
        { "<div>c: <span id=s>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The text goes directly before the block and so belongs to the first line, after
                // "c: " and A, as a second text node there.
                element(page, "s")->insertBefore(text(page, "Z"), element(page, "x"), code);
            },
            "<div>c: <span id=s>A<!---->Z<div id=x>X</div>B</span> d</div>" },
        { "<div>c: <span id=s><b id=a>A</b><div>X</div>B</span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The block becomes the first child, so A no longer comes before every block: it
                // has to leave the line of "c: " and stand between Y and X.
                element(page, "s")->insertBefore(block(page, "Y"), element(page, "a"), code);
            },
            "<div>c: <span id=s><div>Y</div><b id=a>A</b><div>X</div>B</span> d</div>" },
        { "<div>c: <span id=s>A<b id=a>a</b><div>X</div>B</span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // Here the content before the first block is divided: A stays on the line of "c:
                // ", while the b after it moves in between Y and X.
                element(page, "s")->insertBefore(block(page, "Y"), element(page, "a"), code);
            },
            "<div>c: <span id=s>A<div>Y</div><b id=a>a</b><div>X</div>B</span> d</div>" },
        { "<div>c: <span id=s>A<div>X</div>B<b id=b>b</b></span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The same at the other end: B used to share its line with " d" and now lies
                // between two blocks, and only the b element still shares it.
                element(page, "s")->insertBefore(block(page, "Y"), element(page, "b"), code);
            },
            "<div>c: <span id=s>A<div>X</div>B<div>Y</div><b id=b>b</b></span> d</div>" },
        { "<div>c: <span id=s>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // With its one block gone the span is an ordinary inline element again, so A and B
                // must come back together on one line between "c: " and " d".
                element(page, "s")->removeChild(element(page, "x"), code);
            },
            "<div>c: <span id=s>A<!---->B</span> d</div>" },
        { "<div>c: <span id=s>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // Taking out the element has to take its parts before and after the block as well;
                // a part left behind would show up as an extra renderer in the tree.
                element(page, "s")->parentNode()->removeChild(element(page, "s"), code);
            },
            "<div>c: <!----> d</div>" },
        // A floated or positioned element is no split one: its lines join again.
        { "<div>c: <span id=s style=float:left>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                element(page, "s")->removeChild(element(page, "x"), code);
            },
            "<div>c: <span id=s style=float:left>A<!---->B</span> d</div>" },
        { "<div>c: <span id=s style=position:absolute>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "display:none"); },
            "<div>c: <span id=s style=position:absolute>A<div id=x style=display:none>X</div>B</span> d</div>" },
        { "<div>c: <span id=s>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) { element(page, "s")->setAttribute(DOM::AttrId::Style, "display:block"); },
            "<div>c: <span id=s style=display:block>A<div id=x>X</div>B</span> d</div>" },
        { "<div>c: <span id=s>A<div id=x>X</div>B</span> d</div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "display:inline"); },
            "<div>c: <span id=s>A<div id=x style=display:inline>X</div>B</span> d</div>" },
        { "<div>c: <span id=s>A<div id=x style=display:none>X</div>B</span> d</div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "display:block"); },
            "<div>c: <span id=s>A<div id=x style=display:block>X</div>B</span> d</div>" },
        { "<div><b><span>b <span id=x>q</span><span>x</span></span><b style=float:right>f</b></b></div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "display:block"); },
            "<div><b><span>b <span id=x style=display:block>q</span><span>x</span></span>"
            "<b style=float:right>f</b></b></div>" },
        { "<div><b><span>b <span id=x>q</span>x</span><b style=float:left>f</b>y<b style=float:right>g</b></b>z</div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "position:absolute"); },
            "<div><b><span>b <span id=x style=position:absolute>q</span>x</span><b style=float:left>f</b>y"
            "<b style=float:right>g</b></b>z</div>" },
        { "<div><b><span id=s>b x</span><b style=float:right>f</b>y</b></div>",
            [&](const FlowPage& page) {
                int code = 0;
                // A block before the first child leaves the span nothing for the line before it.
                // All its text now comes after the block and shares its line with the float and y
                // outside the span.
                element(page, "s")->insertBefore(block(page, "X"), element(page, "s")->firstChild(), code);
            },
            "<div><b><span id=s><div>X</div>b x</span><b style=float:right>f</b>y</b></div>" },
        { "<div><b><span>b <span id=x>q</span></span><b style=float:right>f</b>y</b></div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "display:block"); },
            "<div><b><span>b <span id=x style=display:block>q</span></span><b style=float:right>f</b>y</b></div>" },
        { "<div><b><span>b <span id=x>q</span> </span><b style=float:right>f</b></b>z</div>",
            [&](const FlowPage& page) { element(page, "x")->setAttribute(DOM::AttrId::Style, "display:block"); },
            "<div><b><span>b <span id=x style=display:block>q</span> </span><b style=float:right>f</b></b>z</div>" },
        { "<div><b><span>b<div>Q</div><i id=x>x</i></span><b style=float:right>f</b>y</b>z</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The i is all that the span has after Q. Without it the span ends with its block,
                // yet the float and y that follow still have to find their place after Q.
                element(page, "x")->parentNode()->removeChild(element(page, "x"), code);
            },
            "<div><b><span>b<div>Q</div></span><b style=float:right>f</b>y</b>z</div>" },
        { "<div><b><span>b<div>Q</div></span><i id=y>y</i></b>z</div>",
            [&](const FlowPage& page) {
                int code = 0;
                const Ref<DOM::ElementImpl> floated = nested(page, { "b" }, "f");
                // The style is set before the element enters the page, so it comes in as a float
                // at once and is not first laid out as inline.
                floated->setAttribute(DOM::AttrId::Style, "float:right");
                element(page, "y")->parentNode()->insertBefore(floated.get(), element(page, "y"), code);
            },
            "<div><b><span>b<div>Q</div></span><b style=float:right>f</b><i id=y>y</i></b>z</div>" },
        { "<div>c: <span id=s><i id=a>A</i><div>X</div><i id=b>B</i></span> d</div>",
            [&](const FlowPage& page) {
                // No node comes or goes here: the text changes once before the block and once
                // after it, and the tree must follow in both places.
                static_cast<DOM::TextImpl*>(element(page, "a")->firstChild())->setData("AAA");
                static_cast<DOM::TextImpl*>(element(page, "b")->firstChild())->setData("BBB");
            },
            "<div>c: <span id=s><i id=a>AAA</i><div>X</div><i id=b>BBB</i></span> d</div>" },
        { "<div>a <span id=b>b <span id=i>c<div id=x>X</div>d</span> e</span> f</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The inner span's block is also what splits the outer one, so removing it has to
                // join both elements again into a single line.
                element(page, "i")->removeChild(element(page, "x"), code);
            },
            "<div>a <span id=b>b <span id=i>c<!---->d</span> e</span> f</div>" },
        { "<div>a <span id=b>b <span id=i>c<div id=x>X</div>d</span> e</span> f</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // Y ends the outer span, so " e" is no longer after its last block. Z then begins
                // the inner span, so c is no longer before its first. Both texts move in between
                // blocks, and the order becomes b, Z, c, X, d, e, Y.
                element(page, "b")->appendChild(block(page, "Y"), code);
                element(page, "i")->insertBefore(block(page, "Z"), element(page, "i")->firstChild(), code);
            },
            "<div>a <span id=b>b <span id=i><div>Z</div>c<div id=x>X</div>d</span> e<div>Y</div></span> f</div>" },
        { "<div>c: <span id=s><span id=h>A</span><div>X</div><span id=t>B</span></span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The spans h and t lie wholly before and after X until now. With blocks of their
                // own they are split in turn, and the first and last blocks of the outer span are
                // then Y and Z instead of X.
                element(page, "h")->appendChild(block(page, "Y"), code);
                element(page, "t")->insertBefore(block(page, "Z"), element(page, "t")->firstChild(), code);
            },
            "<div>c: <span id=s><span id=h>A<div>Y</div></span><div>X</div><span id=t><div>Z</div>B</span></span> "
            "d</div>" },
        { "<div>c: <span id=s>A<div>X</div><span id=t>B<div id=y>Y</div>C</span></span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // Only the inner span is joined again. The outer one still holds X and stays
                // split, with B and C now both on its last line.
                element(page, "t")->removeChild(element(page, "y"), code);
            },
            "<div>c: <span id=s>A<div>X</div><span id=t>B<!---->C</span></span> d</div>" },
        { "<div>c: <span id=s>A<div>X</div><span id=t>B<div id=y>Y</div>C</span></span> d</div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The inner split element goes first and the outer one after it, so the second
                // removal meets an element that has just lost everything after its block.
                element(page, "s")->removeChild(element(page, "t"), code);
                element(page, "s")->parentNode()->removeChild(element(page, "s"), code);
            },
            "<div>c: <!----> d</div>" },
        // The element, alone in a box that a table made for it, comes back inline in a new one when its block goes:
        // taking it out ends the boxes that held only it.
        { "<table><tr id=r style=display:inline><td id=d>X</td></tr></table>",
            [&](const FlowPage& page) {
                int code = 0;
                element(page, "r")->removeChild(element(page, "d"), code);
            },
            "<table><tr id=r style=display:inline><!----></tr></table>" },
        { "<div style=display:table-row><span id=s>a<div id=d>X</div>b</span></div>",
            [&](const FlowPage& page) {
                int code = 0;
                // The row needs a cell, so a box is made around the span. The span must still be
                // inside such a box after it has become a plain inline element.
                element(page, "s")->removeChild(element(page, "d"), code);
            },
            "<div style=display:table-row><span id=s>a<!---->b</span></div>" },
        { "<table><tr id=r style=display:inline><td id=c style=display:inline><div id=d>X</div></td></tr></table>",
            [&](const FlowPage& page) { element(page, "d")->setAttribute(DOM::AttrId::Style, "display:inline"); },
            "<table><tr id=r style=display:inline><td id=c style=display:inline><div id=d style=display:inline>X</div>"
            "</td></tr></table>" },
        { "<table><tr><td>A</td><td id=c style=display:inline><div id=d>X</div></td><td>B</td></tr></table>",
            [&](const FlowPage& page) {
                int code = 0;
                // The inline td stands between two real cells. When its block goes, it must stay
                // in its place between A and B.
                element(page, "c")->removeChild(element(page, "d"), code);
            },
            "<table><tr><td>A</td><td id=c style=display:inline><!----></td><td>B</td></tr></table>" },
        { "<div id=p>p<span id=a style=display:table-cell>A</span><span id=b style=display:table-cell>B</span>q</div>",
            [&](const FlowPage& page) {
                int code = 0;
                const Ref<DOM::ElementImpl> span = page.document()->createElement("span");
                span->setAttribute(DOM::AttrId::Id, "s");
                span->appendChild(text(page, "h"), code);
                // The block is kept in a reference of its own because it is taken out again at the
                // end of the change.
                const Ref<DOM::ElementImpl> inner = block(page, "X");
                span->appendChild(inner.get(), code);
                span->appendChild(text(page, "t"), code);
                // The span arrives already split, with h before the block and t after it, and
                // lands between two cells, which puts it inside the table made for them.
                element(page, "p")->insertBefore(span.get(), element(page, "b"), code);
                // Once both cells are gone nothing calls for a table any more. When the block goes
                // too, p, h, t and q must stand in one line with no box of the table left over.
                element(page, "p")->removeChild(element(page, "a"), code);
                element(page, "p")->removeChild(element(page, "b"), code);
                span->removeChild(inner.get(), code);
            },
            "<div id=p>p<span id=s>h<!---->t</span>q</div>" },
        // A cell that comes before the element goes before its head, beside the box that the table made for both.
        { "<table><tr id=r><td id=c style=display:inline>e<div>X</div>f</td><td>B</td></tr></table>",
            [&](const FlowPage& page) {
                int code = 0;
                const Ref<DOM::ElementImpl> cell = page.document()->createElement("td");
                cell->appendChild(text(page, "A"), code);
                element(page, "r")->insertBefore(cell.get(), element(page, "c"), code);
            },
            "<table><tr id=r><td>A</td><td id=c style=display:inline>e<div>X</div>f</td><td>B</td></tr></table>" },
        // So also for a row before a row shown inline, whose head holds that of a cell within it, and for a row group.
        { "<table><tbody id=s><tr id=c style=display:inline><td style=display:inline>e<div>X</div>f</td></tr>"
          "<tr><td>B</td></tr></tbody></table>",
            [&](const FlowPage& page) {
                int code = 0;
                element(page, "s")->insertBefore(nested(page, { "tr", "td" }, "A").get(), element(page, "c"), code);
            },
            "<table><tbody id=s><tr><td>A</td></tr><tr id=c style=display:inline>"
            "<td style=display:inline>e<div>X</div>f</td></tr><tr><td>B</td></tr></tbody></table>" },
        { "<table id=t><tbody id=c style=display:inline><tr style=display:inline><td style=display:inline>e</td></tr>"
          "<tr><td>X</td></tr></tbody></table>",
            [&](const FlowPage& page) {
                int code = 0;
                element(page, "t")->insertBefore(
                    nested(page, { "tbody", "tr", "td" }, "A").get(), element(page, "c"), code);
            },
            "<table id=t><tbody><tr><td>A</td></tr></tbody><tbody id=c style=display:inline><tr style=display:inline>"
            "<td style=display:inline>e</td></tr><tr><td>X</td></tr></tbody></table>" },
        { "<div>a<span id=s>b</span>c</div>",
            [&](const FlowPage& page) {
                int code = 0;
                element(page, "s")->appendChild(block(page, "X"), code);
                element(page, "s")->appendChild(text(page, "d"), code);
                // At this point the children are b, X and d, so the sibling after the first child
                // is X. The element is split and then joined again within a single change.
                element(page, "s")->removeChild(element(page, "s")->firstChild()->nextSibling(), code);
            },
            "<div>a<span id=s>b<!---->d</span>c</div>" },
    };
    for (const auto& [start, change, whole] : cases) {
        FlowPage changed;
        changed.show(QString::fromLatin1(start));
        // Asks for the tree before the change, so that the change has to alter renderers that
        // exist already and is not simply part of the first build.
        changed.renderTree();
        change(changed);
        FlowPage expected;
        expected.show(QString::fromLatin1(whole));
        // The trees are compared as text, so a part left over, missing or in the wrong box makes
        // the case fail even if the page would look the same.
        EXPECT_EQ(changed.renderTree(), expected.renderTree()) << start << " to " << whole;
    }
}

// The link holds the head, the block and the tail; a restyle reaches all three.
TEST(SplitInline, EveryPartBelongsToTheElement)
{
    FlowPage page;
    page.show(u"<style>.red { color: red }</style><div>c: <a id=a href=u>A<div>X</div>B</a></div>"_s);
    // The text before the link is 30 wide, so 35,5 lies on A, 5,15 on the block X and 5,25 on B.
    // The last point, 5,5, lies on "c: " outside the link and must give nothing.
    EXPECT_EQ(linkAt(page, { 35, 5 }), "u");
    EXPECT_EQ(linkAt(page, { 5, 15 }), "u");
    EXPECT_EQ(linkAt(page, { 5, 25 }), "u");
    EXPECT_EQ(linkAt(page, { 5, 5 }), "");

    page.element("a")->setAttribute(DOM::AttrId::Class, "red");
    // Looked up after the class has changed, so this is the renderer that the element has now. For
    // a split element that is the stack, from which the head and the tail are reached.
    const auto* stack = static_cast<const RenderFlow*>(page.renderer("a"));
    // These two checks end the test when they fail, since the lines after them use the head and
    // the tail without testing for null.
    ASSERT_TRUE(stack->isSplitInline()) << page.renderTree();
    ASSERT_TRUE(stack->head() && stack->tail());
    EXPECT_EQ(stack->head()->style(), page.element("a")->style());
    EXPECT_EQ(stack->tail()->style(), page.element("a")->style());
    // The point lies on A, so the new colour has been drawn in the head and not just stored in its
    // style.
    EXPECT_EQ(page.pixel(35, 5), u"#ff0000");
    // The link also runs the other way: from the head the stack can be found again.
    EXPECT_EQ(stack->head()->splitOwner(), stack);
}

// The left edge is drawn on the head alone, the right one on the tail alone.
TEST(SplitInline, TheHeadHasTheLeftEdgeAndTheTailTheRightOne)
{
    FlowPage page;
    page.show(
        u"<div>c<span style='border-left:5px solid #f00; border-right:5px solid #00f'>A<div>X</div>B</span></div>"_s);
    // The stack between them has neither edges nor padding.
    EXPECT_EQ(page.pieces(), "0,0:c|15,0:A|0,10:X|0,20:B");
    // The border fills 10 to 15, between c and A. A then fills 15 to 25, and 27 is where a right
    // border would be if the head had one.
    EXPECT_EQ(page.pixel(12, 5), u"#ff0000");
    EXPECT_EQ(page.pixel(27, 5), u"#ffffff");
    // X ends at 10, and beside it there is no trace of either border.
    EXPECT_EQ(page.pixel(12, 15), u"#ffffff");
    // B fills 0 to 10, so the tail starts without a left border, and the right one follows from 10
    // to 15. At 17 the line is empty again.
    EXPECT_EQ(page.pixel(12, 25), u"#0000ff");
    EXPECT_EQ(page.pixel(17, 25), u"#ffffff");
}

// The nodes of the page taken out one at a time in a random order, and put back likewise, each before those of its
// later siblings that are back already: the tree is the one that the page gives when it comes whole.
TEST(SplitInline, AnyOrderOfInsertionsGivesTheTreeOfThePageThatComesWhole)
{
    const char* bodies[] = {
        "<div>c: <span>A<div>X</div>B</span> d</div>",
        "<div>a <span>b <span>c<div>X</div>d<div>Y</div>e</span> f<p>Z</p></span> g</div>",
        "<div>a<a href=u> <div>X</div> <span>b<div>Y</div></span> </a>c</div><p>e",
        "<div><span><span><div>X</div></span>a<div>Y</div><span>b<div>Z</div></span></span>c</div>",
        "<ul><li>a <span>b<div>X</div><table><tr><td>Y</table>c</span> <label>d<p>Z</p></label></ul>",
        ("<div>a <span style=display:none>b<div>X</div></span>"
         "<span>c<span style=display:block>d</span>e<br>f</span></div>"),
        "<pre>a <span>b\n<div>X</div>\nc</span> d</pre><dl><dt>e <a href=u>f<dd>g</dd>h</a></dl>",
    };
    for (const char* body : bodies) {
        FlowPage whole;
        // The extra div gives the walk below a fixed root, which itself is never taken out.
        whole.show(u"<div id=root>"_s + QString::fromLatin1(body) + u"</div>"_s);
        const std::string expected = whole.renderTree();
        // The seed fixes both orders of a run, so a failure can be repeated from the seed in its
        // message.
        for (unsigned seed = 1; seed <= 12; ++seed) {
            FlowPage built;
            built.show(u"<div id=root>"_s + QString::fromLatin1(body) + u"</div>"_s);
            built.renderTree();
            // These references keep the nodes alive while they are out of the page. The parents
            // can be plain pointers, since each is either the root or itself one of the nodes held
            // here.
            std::vector<Ref<DOM::NodeImpl>> nodes;
            std::vector<DOM::NodeImpl*> parents;
            for (DOM::NodeImpl* node = built.element("root")->firstChild(); node;
                 node = node->traverseNextNode(built.element("root"))) {
                // Nodes and parents are noted in document order before anything is removed, as a
                // node that has been taken out no longer knows its parent.
                nodes.emplace_back(node);
                parents.push_back(node->parentNode());
            }
            int code = 0;
            std::vector<size_t> permutation(nodes.size());
            std::iota(permutation.begin(), permutation.end(), 0);
            std::mt19937 random(seed);
            std::shuffle(permutation.begin(), permutation.end(), random);
            for (size_t index : permutation) {
                // Each node is removed from its own parent even if that parent is out of the page
                // already, so in the end every node stands alone without children.
                parents[index]->removeChild(nodes[index].get(), code);
                // With seeds 4, 8 and 12 the tree is brought up to date after every removal; with
                // the others the changes pile up. The insertions below do the same for seeds 3, 6,
                // 9 and 12, so both ways of working are covered.
                if (seed % 4 == 0)
                    built.renderTree();
            }
            std::shuffle(permutation.begin(), permutation.end(), random);
            std::vector<bool> placed(nodes.size());
            for (size_t index : permutation) {
                // Stays null when no later sibling is back yet, and insertBefore() then appends.
                DOM::NodeImpl* before = nullptr;
                // The nodes are in document order, so the first match is the nearest later sibling
                // that is back. If A, B and C return in the order C, A, B, then A goes before C
                // and B goes before C too, which gives A, B, C.
                for (size_t later = index + 1; later < nodes.size() && !before; ++later) {
                    if (placed[later] && parents[later] == parents[index])
                        before = nodes[later].get();
                }
                // The parent may still be out of the page. Its subtree then grows outside it and
                // enters as a whole when the parent's turn comes, which tests insertions of single
                // nodes and of ready-made content alike.
                parents[index]->insertBefore(nodes[index].get(), before, code);
                placed[index] = true;
                if (seed % 3 == 0)
                    built.renderTree();
            }
            EXPECT_EQ(built.renderTree(), expected) << body << " seed " << seed;
        }
    }
}

// The pointer over any part hovers the element, whose rule then reaches every part; its rectangle runs from the
// start of its head to the end of its tail.
TEST(SplitInline, HoverAndTheRectangleCoverEveryPart)
{
    FlowPage page;
    page.show(u"<style>span:hover { color: #f00 }</style><div>c: <span id=s>A<div>X</div>B</span> d</div>"_s);
    // Draws the page once without hover, so that the pointer meets a finished layout and the new
    // colour has to come from a restyle.
    page.picture();
    // The point lies on B, after the block; the checks that follow look at A, X and B in turn.
    page.moveMouse({ 5, 25 });
    EXPECT_EQ(page.pixel(35, 5), u"#ff0000");
    EXPECT_EQ(page.pixel(5, 15), u"#ff0000");
    EXPECT_EQ(page.pixel(5, 25), u"#ff0000");
    // Over "c: " the pointer has left the span, so the rule must stop applying.
    page.moveMouse({ 5, 5 });
    EXPECT_EQ(page.pixel(5, 25), u"#000000");
    // The width is negative because the element ends further left than it starts: from 30, where A
    // begins, to 10, where B ends, makes -20.
    EXPECT_EQ(page.element("s")->getRect(), QRect(30, 0, -20, 40));
}

// The text that begins a head or a tail has a first letter of its own; when a block comes among that content, the
// text goes back to the stack and makes its letter again there, as the parser's insertions and the DOM's both do.
TEST(SplitInline, AFirstLetterInAHeadOrATailGoesBackWithItsText)
{
    using Change = std::function<void(const FlowPage&)>;
    // Builds a change that puts a block at the start or the end of the element with the given id.
    // The inner function takes id and atStart by value, as it runs after this call has returned.
    const auto insertBlock = [](const char* id, bool atStart) {
        return [id, atStart](const FlowPage& page) {
            int code = 0;
            DOM::ElementImpl* element = page.element(id);
            // A null reference node makes insertBefore() append, which puts the block after all
            // the content.
            element->insertBefore(block(page, "Y").get(), atStart ? element->firstChild() : nullptr, code);
        };
    };
    // The letters differ in how they are taken out of the line: floated to either side, larger, or
    // merely coloured in place. The last rule applies to the b elements within the span instead of
    // the span itself.
    const char* letterStyles[] = {
        "span:first-letter { float: left }",
        "span:first-letter { float: right; font-size: 200% }",
        "span:first-letter { color: red }",
        "b:first-letter { float: left }",
    };
    const struct {
        const char* start;
        Change change;
        const char* whole;
    } cases[] = {
        { "<div>a<span id=s>b<div>X</div>cd</span>e</div>", insertBlock("s", false),
            "<div>a<span id=s>b<div>X</div>cd<div>Y</div></span>e</div>" },
        { "<div>a<span id=s>bc<div>X</div>d</span>e</div>", insertBlock("s", true),
            "<div>a<span id=s><div>Y</div>bc<div>X</div>d</span>e</div>" },
        { "<div>a<span id=s>b<div>X</div>cd <b>e</b> f</span>g</div>", insertBlock("s", false),
            "<div>a<span id=s>b<div>X</div>cd <b>e</b> f<div>Y</div></span>g</div>" },
        { "<div>a<span id=s>b<div>X</div><b>cd</b></span>e</div>", insertBlock("s", false),
            "<div>a<span id=s>b<div>X</div><b>cd</b><div>Y</div></span>e</div>" },
        { "<ul><li><span id=s>b<table><tr><td>X</table>cd</span></ul>", insertBlock("s", false),
            "<ul><li><span id=s>b<table><tr><td>X</table>cd<div>Y</div></span></ul>" },
        { "<div><span id=s>b<div>X</div>cd</span></div>",
            [](const FlowPage& page) {
                int code = 0;
                page.element("s")->appendChild(block(page, "Y").get(), code);
                page.element("s")->appendChild(text(page, "ef"), code);
                // The last child is "ef" by now, so Z goes between Y and that text. "cd" had
                // already left the end of the element when Y came, and "ef" has to make way for a
                // second block in the same manner.
                page.element("s")->insertBefore(block(page, "Z").get(), page.element("s")->lastChild(), code);
            },
            "<div><span id=s>b<div>X</div>cd<div>Y</div><div>Z</div>ef</span></div>" },
    };
    for (const char* letter : letterStyles) {
        // The same rule is put before both pages, so any difference between the trees comes from
        // the change and not from the style.
        const QString style = u"<style>"_s + QString::fromLatin1(letter) + u"</style>"_s;
        for (const auto& [start, change, whole] : cases) {
            FlowPage changed;
            changed.show(style + QString::fromLatin1(start));
            changed.renderTree();
            change(changed);
            FlowPage expected;
            expected.show(style + QString::fromLatin1(whole));
            EXPECT_EQ(changed.renderTree(), expected.renderTree()) << letter << ": " << start << " to " << whole;
        }
    }
}

// The content after the last block of an element goes on with what the element began before its first block, so the
// text that begins it has no first letter, however the page comes to be.
TEST(SplitInline, TheTextAfterTheLastBlockHasNoFirstLetter)
{
    using Change = std::function<void(const FlowPage&)>;
    // Leaves the page as the parser built it, so that the rule is tested without any change by the
    // DOM.
    const Change none = [](const FlowPage&) {};
    // New characters could make the text look for a first letter again; it must still get none.
    const Change setData
        = [](const FlowPage& page) { static_cast<DOM::TextImpl*>(page.element("x")->nextSibling())->setData("ef"); };
    const Change insertBlock = [](const FlowPage& page) {
        int code = 0;
        // The new block goes between X and the text, so the text is still after the last block,
        // which is now Y.
        page.element("s")->insertBefore(block(page, "Y").get(), page.element("x")->nextSibling(), code);
    };
    const char* letterStyles[] = {
        "span:first-letter { float: left }",
        "span:first-letter { color: red; font-size: 200% }",
    };
    const struct {
        const char* content;
        Change change;
    } cases[] = {
        { "<div>a<span id=s>b<div id=x>X</div>cd</span>e</div>", none },
        { "<div>a<span id=s>b<div id=x>X</div>cd</span>e</div>", setData },
        { "<div>a<span id=s>b<div id=x>X</div>cd</span>e</div>", insertBlock },
        { "<div>a<span id=s><div id=x>X</div>cd</span>e</div>", insertBlock },
        { "<div>a<span><span id=s>b<div id=x>X</div>cd</span>e</span>f</div>", insertBlock },
        { "<ul><li><span id=s>b<p id=x>X</p>cd</span></ul>", insertBlock },
    };
    for (const char* letter : letterStyles) {
        const QString style = u"<style>"_s + QString::fromLatin1(letter) + u"</style>"_s;
        for (const auto& [content, change] : cases) {
            FlowPage page;
            page.show(style + QString::fromLatin1(content));
            page.renderTree();
            change(page);
            // Brings the tree up to date after the change, so that a letter wrongly made for the
            // text would be there to be counted.
            page.renderTree();
            int lettersInTails = 0;
            for (const RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
                // Looks at text that stands directly in a box that carries on earlier content. The
                // test for text comes first because the cast in the last condition is valid for
                // text renderers only.
                if (object->isText() && object->parent()->continuesBefore()
                    && static_cast<const RenderText*>(object)->firstLetterText())
                    ++lettersInTails;
            }
            // The count is taken over the whole page, so the nested spans and the list item are
            // covered without naming the box in which the text ends up.
            EXPECT_EQ(lettersInTails, 0) << letter << ": " << content;
        }
    }
}
