#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/dom-core/objectpool.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderroot.h"
#include "tests/support/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace DOM;
using namespace Test;
using namespace Qt::StringLiterals;
using HitType = NodeImpl::MouseEventType;

// Every allocation of this program is counted, so that a test can tell how many a pointer move makes. Each plain
// form of new and delete is replaced, so that all of them take their memory from one place.
namespace {
std::atomic<uint64_t> allocations = 0;

void* allocate(std::size_t size) noexcept
{
    ++allocations;
    return std::malloc(size ? size : 1);
}
} // namespace

void* operator new(std::size_t size)
{
    if (void* memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace {

// Where a node lies in its tree, so that the nodes of two copies of a page can be compared.
std::string pathOf(const NodeImpl* node)
{
    std::string path;
    for (; node && node->parentNode(); node = node->parentNode())
        path = std::to_string(node->nodeIndex()) + "/" + path;
    return node ? path : "none";
}

// The hover and active states of every node, in tree order.
std::string statesOf(DocumentImpl& document)
{
    std::string states;
    for (NodeImpl* node = &document; node; node = node->traverseNextNode())
        states += char('0' + (node->mouseInside() ? 1 : 0) + (node->active() ? 2 : 0));
    return states;
}

struct Outcome {
    bool inside;
    std::string node, url;
    int absX, absY, zIndex;
    bool noHref;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome)
{
    return stream << outcome.inside << " " << outcome.node << " '" << outcome.url << "' " << outcome.absX << ","
                  << outcome.absY << " z" << outcome.zIndex << (outcome.noHref ? " nohref" : "");
}

// The document's hit test, or the walk through every node that it must agree with.
Outcome hitTest(DocumentImpl& document, QPoint point, HitType type, bool everyNode)
{
    NodeImpl::MouseEvent event(type == HitType::Press ? Qt::LeftButton : Qt::NoButton, type);
    bool inside = false;
    if (everyNode) {
        document.updateLayout();
        inside = document.documentElement()->prepareMouseEvent(point.x(), point.y(), 0, 0, &event);
    } else {
        inside = document.prepareMouseEvent(point.x(), point.y(), 0, 0, &event);
    }
    return { inside, pathOf(event.innerNode.get()), event.url.string().toStdString(), event.nodeAbsX, event.nodeAbsY,
        event.innerZIndex, event.noHref };
}

constexpr const char16_t* pages[] = {
    // Floats that hang out of their blocks, negative margins, relative offsets, and hover rules that move them.
    u"<style>div:hover { margin-left: 7px } b:hover { font-size: 30px }</style><body style='margin:0'>"
    "<div style='height:10px'><div style='float:left;width:50px;height:90px'>float <b>bold</b></div></div>"
    "<p style='margin-top:-30px'>pulled <a href=up>up</a> over the float</p>"
    "<p style='position:relative;left:300px;top:-40px'>moved <i>aside</i></p>"
    "<div style='float:right;width:100px;margin-right:-60px'>out to the right</div>",
    // Positioned boxes in stacking order, one fixed, and a menu that hover opens.
    u"<style>li:hover > ul { display: block } ul ul { display: none; position: absolute; left: 40px }"
    "a:hover { text-decoration: underline; letter-spacing: 3px }</style><body style='margin:0'>"
    "<ul><li>menu<ul><li><a href=one>one</a><li><a href=two>two</a></ul><li>more</ul>"
    "<div style='position:absolute;left:100px;top:20px;z-index:2;width:80px;height:50px'>top"
    "<div style='position:absolute;left:30px;top:30px;z-index:1'>inner</div></div>"
    "<div style='position:absolute;left:120px;top:40px;z-index:1;width:80px;height:60px'>below</div>"
    "<div style='position:fixed;left:300px;top:10px'><a href=fixed>fixed</a></div>"
    "<div style='height:2000px'>tall</div>",
    // Inline boxes over several lines, hidden boxes with shown children, a first letter that floats.
    u"<style>span:hover { padding: 0 9px } p:first-letter { float: left; font-size: 30px }</style>"
    "<body style='margin:0;width:200px'><p>Letter first</p>"
    "<span style='border:3px solid;padding:4px'>a span of words that runs over several lines <a href=in>"
    "with a link that wraps too</a></span>"
    "<div style='visibility:hidden'>hidden <em style='visibility:visible'>shown</em> hidden</div>",
    // Tables, lists, pictures with a map, controls.
    u"<style>td:hover { border: 4px solid } li:hover { list-style-position: inside }</style>"
    "<body style='margin:0'><table border=1><caption>caption</caption><tr><td rowspan=2>tall<td>a<tr><td>"
    "<a href=cell>b</a></table><ol><li>first<li>second</ol>"
    "<img src=none.png width=60 height=40 usemap=#m><map name=m><area shape=rect coords=0,0,30,40 href=left>"
    "<area shape=rect coords=30,0,60,40 nohref></map>"
    "<input value=text><select><option>choice</select><span style='display:inline-block;width:50px'>block</span>",
    // Boxes that a hover above them moves down, and those that stay: table rows and a centred cell, a float, a block
    // in an inline, an inline block, list items, boxes placed against the body and against a block that moves.
    u"<style>b:hover { display: block; padding: 6px } em:hover { font-size: 20px }</style><body style='margin:0'>"
    "<p><b>grow</b> here <em>and</em> there</p><table border=1><tr><td>x<td style='vertical-align:middle'>middle "
    "<a href=m>link</a><td><b>grow</b><br>two<br>three<tr><td>next row <a href=n>n</a></table>"
    "<div><div style='float:left;width:60px'>float <a href=f>f</a></div>beside <em>the</em> float</div>"
    "<span>inline <div>block in <em>inline</em></div> <a href=i>after</a></span>"
    "<span style='display:inline-block;width:80px'>inline <b>block</b> <a href=ib>ib</a></span>"
    "<ul><li>item <a href=li>li</a><li><b>grow</b></ul><div><p style='position:absolute;left:200px;top:60px'>against "
    "the body</p></div><div style='position:relative'><p style='position:absolute;left:250px;top:5px'>against "
    "<em>a moved block</em></p>text</div><div style='position:relative;left:20px'>relative <a href=r>r</a></div>",
    // Lines higher and lower than their fonts, the first one higher still, beside a picture and in a cell, and framed
    // links that reach past their lines, one around bold text.
    u"<style>p:first-line { line-height: 50px }</style><body style='margin:0;width:200px'>"
    "<p style='line-height:30px'><a href=a>links on lines</a> <a href=b>higher than</a> <a href=c>their font</a></p>"
    "<p style='line-height:4px'><a href=d>and lines</a> <a href=e>lower than it</a></p>"
    "<pre style='line-height:26px'><a href=f>pre</a>\n<a href=g>formatted</a></pre>"
    "<table><tr><td style='height:60px'><img src=none.png width=20 height=40><a href=h>beside</a>"
    "<td style='vertical-align:bottom;line-height:24px'><a href=i>bottom</a></table>"
    "<p style='line-height:4px'><a href=j style='padding:8px 0;border:2px solid'>framed</a> <a href=k>low</a></p>"
    "<p style='line-height:4px'><a href=l style='padding:8px 0;border:2px solid'><b>nested</b></a></p>",
    // Frames, and their borders.
    u"<frameset cols='50%,*'><frame><frameset rows='100,*'><frame><frame></frameset></frameset>",
};

class Copies {
public:
    explicit Copies(const QString& html)
        : m_indexed(html)
        , m_full(html)
    {
    }

    // Both copies answer alike and end in the same states.
    void expectAlike(QPoint point, HitType type, const std::string& where)
    {
        const Outcome indexed = hitTest(*m_indexed.document(), point, type, false);
        const Outcome full = hitTest(*m_full.document(), point, type, true);
        EXPECT_EQ(indexed, full) << where;
        EXPECT_EQ(statesOf(*m_indexed.document()), statesOf(*m_full.document())) << where;
    }

    void scrollTo(int y)
    {
        m_indexed.view()->setContentsPos(0, y);
        m_full.view()->setContentsPos(0, y);
    }

    // Does the same to both copies.
    template<typename Change>
    void change(const Change& change)
    {
        change(*m_indexed.document());
        change(*m_full.document());
    }

    ElementImpl* element(bool indexed, const char* tag) const
    {
        const Ref<NodeListImpl> list = (indexed ? m_indexed : m_full).document()->getElementsByTagName(tag);
        return static_cast<ElementImpl*>(list->item(0));
    }

private:
    Page m_indexed;
    Page m_full;
};

} // namespace

TEST(HitTest, PassingOverSubtreesGivesTheAnswersAndStatesOfAWalkThroughEveryNode)
{
    for (const char16_t* html : pages) {
        Copies copies(QString::fromUtf16(html));
        const std::string page = QString::fromUtf16(html).left(60).toStdString();
        for (const int scroll : { 0, 50 }) {
            copies.scrollTo(scroll);
            for (int y = scroll; y < scroll + 300; y += 6) {
                for (int x = 0; x < 420; x += 9) {
                    const std::string where = page + " at " + std::to_string(x) + "," + std::to_string(y);
                    copies.expectAlike({ x, y }, HitType::Move, where);
                    if ((x + y) % 45 == 0) {
                        copies.expectAlike({ x, y }, HitType::Press, where + " press");
                        copies.expectAlike({ x + 3, y }, HitType::Release, where + " release");
                    }
                }
            }
        }
    }
}

TEST(HitTest, AfterAHoverThatMovesBoxesTheAnswersAreThoseOfAWalkThroughEveryNode)
{
    const struct {
        const char16_t* html;
        std::vector<QPoint> moves;
    } cases[] = {
        // A block that keeps its lines as it widens, with a relative offset in percent of its width inside.
        { u"<style>.w { width: 100px; height: 60px } .w:hover { width: 400px }</style><body style='margin:0'>"
          "<div style='float:left'><div class=w>grow</div><p style='margin:0'>a <a href=moved "
          "style='position:relative;left:50%;top:-40px'>moved</a></p></div>",
            { { 10, 50 }, { 600, 300 }, { 70, 25 } } },
        { u"<style>.w { width: 100px; height: 60px } .w:hover { width: 400px }</style><body style='margin:0'>"
          "<div style='float:left'><div class=w>grow</div><p style='margin:0;text-align:left'>a <a href=moved "
          "style='position:relative;right:-50%;top:-40px'>moved</a></p></div>",
            { { 10, 50 }, { 600, 300 }, { 70, 25 }, { 120, 25 }, { 170, 25 }, { 220, 25 } } },
        // The leading and trailing content of an inline element that holds a block, laid out in the lines around it.
        { u"<style>em:hover { padding-left: 100px }</style><body style='margin:0'><p style='margin:0'><em>hover</em> "
          "<span>lead <a href=l>link</a><div>block</div>tail</span></p>",
            { { 5, 5 }, { 5, 200 }, { 80, 5 }, { 5, 25 } } },
        { u"<style>span b:hover { padding-left: 100px }</style><body style='margin:0'><p style='margin:0'>"
          "<span><b>lead</b> <a href=l>link</a><div>block</div><b>tail</b> <a href=t>end</a></span></p>",
            { { 5, 200 }, { 5, 5 }, { 120, 5 }, { 5, 200 }, { 5, 25 }, { 120, 25 } } },
        // Content that comes back near its box from a position cut off at the edge of the coordinates.
        { u"<style>.h { height: 10px } .h:hover { height: 200px }</style><body style='margin:0'><div class=h>h</div>"
          "<div style='border-top:1px solid'><div style='visibility:hidden;margin-top:268435400px'>"
          "<div style='visibility:visible;position:relative;top:-268435400px'><a href=g>gggg</a></div></div></div>",
            { { 5, 5 }, { 700, 500 }, { 5, 15 } } },
        { u"<style>.h { height: 10px } .h:hover { height: 200px }</style><body style='margin:0'><div class=h>h</div>"
          "<div style='border-top:1px solid'><div style='visibility:hidden;margin-top:268435400px'>"
          "<div style='visibility:visible;margin-top:-268435400px'><a href=g>gggg</a></div></div></div>",
            { { 5, 5 }, { 700, 500 }, { 5, 15 }, { 5, 5 }, { 5, 205 } } },
        // The same by an offset of a relative box, of a block and of an inline.
        { u"<style>.h { height: 10px } .h:hover { height: 200px }</style><body style='margin:0'><div class=h>h</div>"
          "<div style='border-top:1px solid'><div style='position:relative;margin-top:268435450px;top:-268435450px'>"
          "<a href=g>gggg</a></div></div>",
            { { 5, 5 }, { 700, 500 }, { 20, 8 } } },
        { u"<style>.h { height: 10px } .h:hover { height: 200px }</style><body style='margin:0'><div class=h>h</div>"
          "<div style='border-top:1px solid'><div style='visibility:hidden;height:268435450px'></div>"
          "<span style='position:relative;top:-268435450px'><a href=g>gggg</a></span></div>",
            { { 5, 5 }, { 700, 500 }, { 20, 8 } } },
        // The same on the way to the leading content of an inline element that holds a block, which lies outside it.
        { u"<style>.s { height: 241591910px } .s:hover { height: 241592110px }</style><body style='margin:0'>"
          "<div style='height:1000px'></div><div style='margin-top:-241591910px'><div class=s></div><div>"
          "<div style='visibility:hidden;height:53687091px'></div><span><a href=g>gggg</a><div>block</div></span>"
          "</div></div>",
            { { 900, 5 }, { 5, 995 }, { 5, 26844555 }, { 900, 5 }, { 5, 26844555 } } },
        // The closing border of an element whose text ends in a space that the line drops.
        { u"<style>s:hover { border: 6px solid }</style><s>two words </s>", { { 90, 14 }, { 108, 14 } } },
    };
    for (const auto& [html, moves] : cases) {
        Copies copies(QString::fromUtf16(html));
        const std::string page = QString::fromUtf16(html).mid(8, 60).toStdString();
        for (const QPoint& point : moves)
            copies.expectAlike(
                point, HitType::Move, page + " at " + std::to_string(point.x()) + "," + std::to_string(point.y()));
    }
}

TEST(HitTest, ElementsMadeActiveByTheKeyboardAreClearedByTheNextMove)
{
    Copies copies(u"<style>a:active { color: red }</style><body style='margin:0'>"
                  "<p style='margin-top:400px'><a href=x>far <b>below</b></a></p>"_s);
    for (const bool indexed : { true, false })
        copies.element(indexed, "a")->setActive(true);
    copies.expectAlike({ 5, 5 }, HitType::Move, "after the key");
    EXPECT_FALSE(copies.element(true, "a")->active());
}

TEST(HitTest, AMoveOnABigPageVisitsOnlyTheNodesNearThePoint)
{
    const auto visits = [](int paragraphs) {
        QString html = u"<body style='margin:0'>"_s;
        for (int i = 0; i < paragraphs; ++i)
            html += u"<p>Paragraph %1 with <a href=p%1>a link</a> and <b>some bold</b> words.</p>"_s.arg(i);
        const Page page(html);
        DocumentImpl& document = *page.document();
        hitTest(document, { 5, 5 }, HitType::Move, false);
        const uint64_t before = WalkCounter::steps();
        for (int y = 100; y < 600; y += 50)
            hitTest(document, { 40, y }, HitType::Move, false);
        return WalkCounter::steps() - before;
    };
    // Nodes visited, not time: the same few on a page eight times as long.
    const uint64_t nodesVisited = visits(500);
    EXPECT_LT(nodesVisited, 100u);
    EXPECT_EQ(visits(4000), nodesVisited);
}

// Each text of deeply nested elements takes the rows of the boxes around it from its element, which keeps them, and
// does not climb the whole chain again, on its first line or another.
TEST(HitTest, MovesOverTheTextsOfDeeplyNestedElementsMeasureEachBoxOnce)
{
    const auto measured = [](int texts) {
        const Page page(u"<style>b::first-line { padding: 2px }</style><body style='margin:0'><p>"_s
            + u"<b style='padding:1px'>x "_s.repeated(texts));
        DocumentImpl& document = *page.document();
        document.updateLayout();
        const uint64_t before = mirel::RenderFlow::boxRowsMeasured();
        for (int y = 0; y < 400; y += 20) {
            hitTest(document, { 5, y }, HitType::Move, false);
            hitTest(document, { 300, y }, HitType::Press, false);
        }
        return mirel::RenderFlow::boxRowsMeasured() - before;
    };
    // Four times the texts, each as deep as the one before it and one more: some four times the boxes measured, not
    // sixteen.
    EXPECT_LT(measured(1200), 6 * measured(300));
}

// The rows kept for the boxes around nested texts follow each change to those boxes, to the text and to the width
// that moves the end of the first line: the answers are those of the page loaded as it ends.
TEST(HitTest, TheRowsOfTheBoxesAroundNestedTextsFollowTheirChanges)
{
    const auto html = [](const QString& outer, const QString& text, const QString& sheet) {
        return u"<style>"_s + sheet + u"</style><body style='margin:0'><div style='height:60px'></div><p>"_s
            + u"<span id=o style='"_s + outer + u"'><b style='padding:1px'><i id=i>"_s + text
            + u"</i> more words here and there</b> tail</span> after"_s + u"<b>x "_s.repeated(30);
    };
    const struct {
        QString from, to, text, sheet;
        int fromWidth, toWidth;
    } cases[] = {
        { u""_s, u"padding:20px"_s, u"t"_s, u""_s, 800, 800 },
        { u"padding:20px"_s, u""_s, u"t"_s, u""_s, 800, 800 },
        { u""_s, u"border:25px solid"_s, u"t"_s, u""_s, 800, 800 },
        { u""_s, u"line-height:60px"_s, u"t"_s, u""_s, 800, 800 },
        { u""_s, u"vertical-align:super;padding:10px"_s, u"t"_s, u""_s, 800, 800 },
        { u"padding:5px"_s, u"padding:5px"_s, u"a much longer text than before"_s, u""_s, 800, 800 },
        { u""_s, u""_s, u"t"_s, u"span::first-line, p::first-line { font-size: 30px; padding: 15px }"_s, 800, 120 },
        { u""_s, u""_s, u"t"_s, u"span::first-line { padding: 15px }"_s, 60, 300 },
    };
    const auto show = [](Page& page, int width) {
        page.view()->resize(width, 600);
        page.document()->updateLayout();
    };
    for (const auto& [from, to, text, sheet, fromWidth, toWidth] : cases) {
        Page changed(html(from, u"t"_s, sheet));
        show(changed, fromWidth);
        for (int y = 0; y < 300; y += 7) {
            for (int x = 0; x < 800; x += 13)
                hitTest(*changed.document(), { x, y }, HitType::Move, false);
        }
        changed.element("o")->setAttribute("style", to);
        static_cast<TextImpl*>(changed.element("i")->firstChild())->setData(text);
        show(changed, toWidth);
        Page loaded(html(to, text, sheet));
        show(loaded, toWidth);
        int differing = 0;
        for (int y = 0; y < 300; y += 3) {
            for (int x = 0; x < 800; x += 5) {
                differing += hitTest(*changed.document(), { x, y }, HitType::Move, false)
                    != hitTest(*loaded.document(), { x, y }, HitType::Move, false);
            }
        }
        EXPECT_EQ(differing, 0) << to.toStdString() << " " << sheet.toStdString() << " at " << toWidth;
    }
}

namespace {

// Items 20 pixels high, each a link, and none to three comments after each: one long list of children.
QString longList(int items, const QString& style = {})
{
    QString html = u"<style>p { height: 20px; margin: 0 } %1</style><body style='margin:0'><div>"_s.arg(style);
    for (int i = 0; i < items; ++i)
        html += u"<p><a href=i%1>item %1</a></p>"_s.arg(i) + u"<!-- -->"_s.repeated(i % 4);
    return html + u"</div>"_s;
}

} // namespace

TEST(HitTest, PassingOverRunsOfALongListGivesTheAnswersAndStatesOfAWalkThroughEveryNode)
{
    const auto itemAt = [](int item) { return QPoint(15, 20 * item + 5); };
    // The states to clear lie in runs far from the point. The items are those of a list of 300, and of a longer one
    // in proportion.
    const struct {
        int item;
        HitType type;
    } steps[] = {
        { 3, HitType::Move },
        { 290, HitType::Move },
        { 5, HitType::Press },
        { 180, HitType::Move },
        { 181, HitType::Release },
        { 2, HitType::Move },
        { 299, HitType::Press },
        { 0, HitType::Release },
    };
    const auto expectAlikeOn = [&](int items, const QString& style, int yStep) {
        Copies copies(longList(items, style));
        const std::string page = std::to_string(items) + " items, " + style.toStdString();
        for (int y = 0; y < 20 * items; y += yStep)
            copies.expectAlike({ 15, y }, HitType::Move, page + " at y " + std::to_string(y));
        for (const auto& step : steps) {
            const int item = step.item * items / 300;
            copies.expectAlike(itemAt(item), step.type, page + " at item " + std::to_string(item));
        }
    };
    // Rules that only paint keep the layout and the runs from one move to the next; the padding makes a new layout.
    // 300 items and their comments make two levels of runs, 2000 three.
    for (const QString& style : { u"a:hover { color: red } a:active { color: blue }"_s, u"p:hover { padding: 4px }"_s })
        expectAlikeOn(300, style, 7);
    expectAlikeOn(2000, u"a:hover { color: red } a:active { color: blue }"_s, 263);

    // Nodes unlinked where runs begin and end, and one linked: nothing passes over them or through the runs they left.
    Copies copies(longList(300, u"a:hover { color: red }"_s));
    copies.expectAlike(itemAt(20), HitType::Move, "before the change");
    copies.change([](DocumentImpl& document) {
        NodeImpl* list = document.getElementsByTagName("div")->item(0);
        int exceptioncode = 0;
        for (NodeImpl* child = list->firstChild(); child;) {
            const Ref<NodeImpl> node(child);
            child = child->nextSibling();
            if (node->nodeType() == NodeType::Comment)
                list->removeChild(node.get(), exceptioncode);
        }
        list->insertBefore(document.createComment("new"), list->lastChild(), exceptioncode);
    });
    for (const int item : { 20, 150, 1, 299, 40, 41 })
        copies.expectAlike(itemAt(item), HitType::Move, "after the change, at item " + std::to_string(item));
}

TEST(HitTest, ListsAroundTheLengthThatIsKeptGiveTheAnswersOfAWalkAfterEachChange)
{
    // Paragraphs 20 pixels high, each with a link, and no other children: the list is exactly that long.
    const auto list = [](int items) {
        QString html = u"<style>a:hover { color: red } a:active { color: blue }</style><body style='margin:0'><div>"_s;
        for (int i = 0; i < items; ++i)
            html += u"<p style='height:20px;margin:0'><a href=i%1>item %1</a></p>"_s.arg(i);
        return html + u"</div>"_s;
    };
    const auto item = [](DocumentImpl& document, int at) {
        return static_cast<ElementImpl*>(document.getElementsByTagName("p")->item(at));
    };
    const auto styled = [&](int at, const char* style) {
        return [=](DocumentImpl& document) { item(document, at)->setAttribute("style", style); };
    };
    // Changes between moves that keep the tree and move boxes, and ones that link, unlink and reorder children.
    const auto changes = [&](int items) {
        const int last = items - 1;
        return std::vector<std::pair<std::string, std::function<void(DocumentImpl&)>>> {
            { "taller", styled(1, "height:60px;margin:0") },
            { "hidden", styled(2, "display:none") },
            { "shown", styled(2, "height:20px;margin:0") },
            { "moved up", styled(last, "height:20px;margin:0;position:relative;top:-700px;left:100px") },
            { "floated", styled(last - 1, "float:right;width:80px;height:30px;margin:0") },
            { "placed", styled(last - 2, "position:absolute;left:40px;top:15px;z-index:2;width:90px") },
            { "invisible", styled(0, "visibility:hidden;height:20px;margin:0") },
            { "inline", styled(5, "display:inline;font-size:30px") },
            { "removed",
                [&](DocumentImpl& document) {
                    int code = 0;
                    item(document, 3)->parentNode()->removeChild(item(document, 3), code);
                } },
            { "reordered",
                [&](DocumentImpl& document) {
                    int code = 0;
                    const Ref<NodeImpl> first(item(document, 0));
                    first->parentNode()->appendChild(first.get(), code);
                } },
            { "inserted",
                [&](DocumentImpl& document) {
                    int code = 0;
                    ElementImpl* p = item(document, 4);
                    p->parentNode()->insertBefore(document.createElement("p"), p, code);
                    p->parentNode()->insertBefore(document.createElement("p"), p, code);
                } },
        };
    };
    // Either side of the length at which the index keeps a list, and of a second level of runs.
    for (const int items : { 63, 64, 65, 256, 257 }) {
        Copies copies(list(items));
        copies.expectAlike({ 15, 25 }, HitType::Press, std::to_string(items) + " pressed");
        for (const auto& [name, change] : changes(items)) {
            copies.change(change);
            const std::string where = std::to_string(items) + " items, " + name;
            for (int y = 3; y < 20 * items + 40; y += 20 * items / 37)
                for (const int x : { 15, 60, 130 })
                    copies.expectAlike(
                        { x, y }, HitType::Move, where + " at " + std::to_string(x) + "," + std::to_string(y));
        }
        copies.expectAlike({ 15, 25 }, HitType::Release, std::to_string(items) + " released");
    }
}

TEST(HitTest, AMoveOverALongListLooksAtFewOfItsItems)
{
    const auto looks = [](int items) {
        const Page page(longList(items));
        DocumentImpl& document = *page.document();
        hitTest(document, { 5, 5 }, HitType::Move, false);
        const uint64_t before = WalkCounter::steps() + WalkCounter::passes();
        for (int item = 1; item < items; item += items / 10)
            hitTest(document, { 15, 20 * item + 5 }, HitType::Move, false);
        return WalkCounter::steps() + WalkCounter::passes() - before;
    };
    // Eight times the items: a few steps more, through one more run at each level, not eight times as many.
    const uint64_t few = looks(2000);
    EXPECT_LT(looks(16000), few * 3 / 2);
}

TEST(HitTest, AMoveOverALongListReadsNoneOfTheItemsThatItPassesOver)
{
    // The hovered and pressed items lie on the paths that each move enters; the others are passed over from the
    // index's own copy of their bounds, not from the nodes, which lie all over memory.
    const Page page(longList(2000, u"a:hover { color: red } a:active { color: blue }"_s));
    DocumentImpl& document = *page.document();
    hitTest(document, { 5, 5 }, HitType::Move, false);
    hitTest(document, { 15, 20 * 700 + 5 }, HitType::Press, false);
    uint64_t most = 0;
    for (const int item : { 3, 17, 255, 256, 1000, 1999, 700, 4 }) {
        const uint64_t before = WalkCounter::nodesPassed();
        hitTest(document, { 15, 20 * item + 5 }, HitType::Move, false);
        most = std::max(most, WalkCounter::nodesPassed() - before);
    }
    // Only the nodes of the short lists on the way are read: fewer than the members of one run, all of which a walk
    // over the nodes reads whenever the point lies in their run.
    EXPECT_LT(most, 16u);
}

TEST(HitTest, AHoverThatMovesBoxesMeasuresAgainOnlyWhatTheLayoutHasChanged)
{
    // The steps of the first hit test after a hover rule has laid out one paragraph of many, each of twelve spans.
    const auto stepsAfterAHover = [](int paragraphs) {
        QString html = u"<style>span:hover { font-weight: bold; padding: 0 3px }</style><body style='margin:0'>"_s;
        for (int i = 0; i < paragraphs; ++i)
            html += u"<p>"_s + u"<span>word</span> "_s.repeated(12) + u"</p>"_s;
        const Page page(html);
        DocumentImpl& document = *page.document();
        hitTest(document, { 5, 5 }, HitType::Move, false);
        EXPECT_EQ(hitTest(document, { 15, 15 }, HitType::Move, false).node, "0/1/0/0/0/");
        const int layouts = document.renderRoot()->layoutCount();
        const uint64_t before = WalkCounter::steps();
        hitTest(document, { 16, 15 }, HitType::Move, false);
        EXPECT_GT(document.renderRoot()->layoutCount(), layouts);
        return WalkCounter::steps() - before;
    };
    // A further paragraph takes a step, where measuring all of it again would take one for each of its 25 nodes.
    const uint64_t few = stepsAfterAHover(100);
    EXPECT_LT(stepsAfterAHover(800) - few, 700u * 2);
}

TEST(HitTest, AHoverDeepInATreeRestylesEachElementOnce)
{
    // Every block on the way to the point changes its state.
    const auto nest = [](const QString& style) {
        return u"<style>%1</style><body style='margin:0'>"_s.arg(style) + u"<div>"_s.repeated(40)
            + u"<p>x</p>"_s.repeated(20) + u"</div>"_s.repeated(40);
    };
    for (const QString& rule :
        { u"div:hover { color: red }"_s, u"div:hover { margin-left: 1px }"_s, u"div:hover { display: inline }"_s }) {
        const Page page(nest(rule));
        DocumentImpl& document = *page.document();
        hitTest(document, { 900, 5 }, HitType::Move, false);
        const uint64_t before = WalkCounter::styles();
        hitTest(document, { 5, 5 }, HitType::Move, false);
        const uint64_t styles = WalkCounter::styles() - before;
        // Styles computed, not time: a few for each of the 60 elements, where each level restyled all below it.
        EXPECT_LT(styles, 240u) << rule.toStdString();
        QString shown = rule;
        EXPECT_EQ(page.renderTree(), Page(nest(shown.remove(u":hover"_s))).renderTree()) << rule.toStdString();
        hitTest(document, { 900, 5 }, HitType::Move, false);
        EXPECT_LT(WalkCounter::styles() - before - styles, 240u) << rule.toStdString();
        EXPECT_EQ(page.renderTree(), Page(nest({})).renderTree()) << rule.toStdString();
    }
}

TEST(HitTest, AHoverRuleThatHidesALinkOrAPictureTakesAwayItsURL)
{
    // The picture and the link have their new styles when they give their URLs, though the walk goes on around them.
    const Page page(u"<style>img:hover { display: none } a:hover { visibility: hidden }</style><body style='margin:0'>"
                    "<img width=60 height=40 usemap=#m><map name=m><area shape=rect coords=0,0,60,40 href=left></map>"
                    "<div><a href=a>link</a></div>"_s);
    DocumentImpl& document = *page.document();
    for (const QPoint point : { QPoint(10, 5), QPoint(5, 45) }) {
        hitTest(document, { 900, 500 }, HitType::Move, false);
        EXPECT_EQ(hitTest(document, point, HitType::Move, false).url, "") << point.x() << "," << point.y();
    }
    EXPECT_TRUE(document.getElementsByTagName("a")->item(0)->mouseInside());
}

TEST(HitTest, TheNodesAfterAnElementThatAHoverRebuildsAreTestedWhereTheyAreShown)
{
    // The first move makes the blocks inline and lays the page out again: the link goes down a line, away from the
    // second point, whose move rebuilds the blocks once more before the walk comes to the link.
    const Page page(u"<style>div:hover { display: inline }</style><body style='margin:0'>"
                    "<span>in <div>block <div>deeper</div></div> after <a id=q href=q>q</a></span>"_s);
    DocumentImpl& document = *page.document();
    hitTest(document, { 55, 14 }, HitType::Move, false);
    const QRect link = page.box("q");
    ASSERT_FALSE(link.contains(66, 14));
    EXPECT_EQ(hitTest(document, { 66, 14 }, HitType::Move, false).url, "");
    EXPECT_FALSE(document.getElementsByTagName("a")->item(0)->mouseInside());
}

TEST(HitTest, OnlyTheTopmostBoxAndWhatHoldsItArePointedAt)
{
    // A menu over a link, two boxes of one z-index, the later over the earlier, and a picture with a map; the page is
    // walked whole and with its index.
    const std::u16string page
        = u"<style>a:hover, a:active, div:hover, img:hover { color: red }</style><body style='margin:0'>"
          "<p style='margin:0'><a id=under href=under>under the menu</a></p>"
          "<div id=menu style='position:absolute; left:0; top:0; width:50px; height:50px'>"
          "<span id=item>item</span></div>"
          "<div id=first style='position:absolute; left:100px; top:0; width:50px; height:50px'>"
          "</div><div id=second style='position:absolute; left:120px; top:0; width:50px; "
          "height:50px'></div><div id=pictured style='position:absolute; top:100px'><img id=picture width=60 "
          "height=40 usemap=#m></div><map name=m><area shape=rect coords=0,0,30,40 href=a></map>";
    const struct {
        QPoint point;
        HitType type;
        std::vector<const char*> pointedAt, notPointedAt;
    } cases[] = {
        { { 5, 5 }, HitType::Move, { "menu", "item" }, { "under" } },
        { { 5, 5 }, HitType::Press, { "menu", "item" }, { "under" } },
        { { 70, 5 }, HitType::Move, { "under" }, { "menu", "item" } },
        { { 125, 5 }, HitType::Move, { "second" }, { "first" } },
        { { 105, 5 }, HitType::Move, { "first" }, { "second" } },
        // Still under the point, but now under the later box too: its hover style goes with the state.
        { { 125, 5 }, HitType::Move, { "second" }, { "first" } },
        // The area of a map lies elsewhere in the tree, but on the picture.
        { { 10, 110 }, HitType::Move, { "picture", "pictured" }, { "first" } },
    };
    for (const bool indexed : { true, false }) {
        const Page loaded(QString::fromStdU16String(page));
        DocumentImpl& document = *loaded.document();
        for (const auto& c : cases) {
            hitTest(document, c.point, c.type, !indexed);
            const std::string where = std::to_string(c.point.x()) + (indexed ? " indexed" : " whole");
            for (const char* id : c.pointedAt)
                EXPECT_TRUE(loaded.element(id)->mouseInside()) << id << " at " << where;
            for (const char* id : c.notPointedAt) {
                EXPECT_FALSE(loaded.element(id)->mouseInside()) << id << " at " << where;
                EXPECT_FALSE(loaded.element(id)->active()) << id << " at " << where;
                EXPECT_NE(loaded.element(id)->renderer()->style()->color(), QColor(Qt::red)) << id << " at " << where;
            }
        }
    }
}

TEST(HitTest, AMoveDeepInATreeAllocatesNoMoreThanOneNearTheTop)
{
    // Every move is a hit test, and each element around the point is remembered as found under it: the memory for
    // that is taken at once, not again each time it has filled, and the ancestors of the inner node take none.
    const auto allocationsOfAMove = [](int depth) {
        const uint64_t beforePage = allocations;
        const Page page(u"<style>div:hover { color: red }</style><body style='margin:0'>"_s + u"<div>"_s.repeated(depth)
            + u"text"_s + u"</div>"_s.repeated(depth));
        // Building a page allocates: a count that missed what the library takes would find every move free.
        EXPECT_GT(allocations - beforePage, 0u);
        DocumentImpl& document = *page.document();
        // The first move restyles what it comes into; those after it, within the same text, change no state.
        hitTest(document, { 4, 5 }, HitType::Move, false);
        uint64_t most = 0;
        for (int x = 0; x < 6; ++x) {
            NodeImpl::MouseEvent event(Qt::NoButton, HitType::Move);
            const uint64_t before = allocations;
            document.prepareMouseEvent(5 + x, 5, 0, 0, &event);
            most = std::max(most, allocations - before);
            EXPECT_TRUE(event.innerNode && event.innerNode->isTextNode());
            EXPECT_EQ(event.innerNode ? event.innerNode->depth() : 0, depth + 3);
        }
        return most;
    };
    const uint64_t shallow = allocationsOfAMove(2);
    EXPECT_LE(allocationsOfAMove(90), shallow);
}

TEST(HitTest, AMoveThatNobodyListensToTakesMemoryOnlyForItsPath)
{
    // Each move sends "mousemove" to the node under the pointer, through the elements around it.
    const uint64_t beforePage = allocations;
    const Page page(u"<body style='margin:0'>"_s + u"<div>"_s.repeated(20) + u"text"_s + u"</div>"_s.repeated(20));
    EXPECT_GT(allocations - beforePage, 0u);
    DocumentImpl& document = *page.document();
    NodeImpl::MouseEvent hit(Qt::NoButton, HitType::Move);
    document.prepareMouseEvent(5, 5, 0, 0, &hit);
    ASSERT_TRUE(hit.innerNode);
    MouseState state;
    state.button = MouseState::NoButton;
    hit.innerNode->dispatchMouseEvent(EventId::MouseMove, state, 0);
    constexpr uint64_t moves = 20;
    const uint64_t before = allocations;
    for (uint64_t move = 0; move < moves; ++move) {
        state.client = { 5 + int(move), 5 };
        hit.innerNode->dispatchMouseEvent(EventId::MouseMove, state, 0);
    }
    // The path, and where the event objects bypass their pool (under a sanitizer) the event itself.
    const uint64_t perMove = ObjectPool::enabled ? 1 : 2;
    EXPECT_LE(allocations - before, moves * perMove);
}
