/*
 * Tests what content elements make of their attributes and of the mouse: presentation hints, list
 * numbers, links, images, image maps and the parts of a table. Tests of hints, map names and table
 * structure mostly work on a document from parse(), which has no view, and compare trees written
 * out as text. Tests that need positions or pixels lay out a Page, where a character of plain text
 * takes 10 by 10 pixels, so coordinates can be worked out from the markup. The pointer is tested
 * in two ways: linkAt() asks the document what lies at a point, while the LinkClick fixture sends
 * real clicks and reads back the requests that reached its Host. Attributes are changed in place
 * in many tests, so the expectations of one step build on the state that the step before it left.
 */
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlelementfactory.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/html/htmltableelementimpl.h"
#include "mirel/rendering/renderlistitem.h"
#include "mirel/rendering/renderwidget.h"
#include "tests/support/host.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/tree.h"
#include "tests/support/wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// The cast is unchecked, so Element has to be a class that the element with this tag really has;
// the default serves callers that need no more than HTMLElementImpl.
template<typename Element = HTMLElementImpl>
Element* find(DocumentImpl* document, TagId tag)
{
    return static_cast<Element*>(document->findElement(tag));
}

QString linkAt(const Page& page, QPoint point)
{
    NodeImpl::MouseEvent event(Qt::NoButton, NodeImpl::MouseEventType::Move);
    page.document()->prepareMouseEvent(point.x(), point.y(), 0, 0, &event);
    return event.url.string();
}

} // namespace

TEST(ContentElements, TurnAttributesIntoHintsUntilTheyAreRemoved)
{
    // HR shows how a size is split: 5px becomes a top border of 3px and a bottom border of 2px,
    // which add up to 5. FONT sizes with a sign count from medium, so +1 is large and -2 is
    // x-small. The value +2147483647 is the largest 32-bit int, to which no base can be added
    // without overflow, and has to end at the largest keyword here instead of wrapping round.
    const struct {
        TagId tag;
        AttrId attribute;
        const char* value;
        CSSProperty property;
        // An empty hint means that the attribute has to leave the property unset: "square" is a
        // type for LI but not for OL, and an IMG border takes " 2" and "+2" but neither "2px" nor
        // "-1".
        const char* hint;
    } cases[] = {
        { TagId::Br, AttrId::Clear, "ALL", CSSProperty::Clear, "both" },
        { TagId::Br, AttrId::Clear, "", CSSProperty::Clear, "both" },
        { TagId::Font, AttrId::Size, "+1", CSSProperty::FontSize, "large" },
        { TagId::Font, AttrId::Size, "-2", CSSProperty::FontSize, "x-small" },
        { TagId::Font, AttrId::Size, "+2147483647", CSSProperty::FontSize, "xx-large" },
        { TagId::Font, AttrId::Size, "abc", CSSProperty::FontSize, "xx-small" },
        { TagId::Ol, AttrId::Type, "A", CSSProperty::ListStyleType, "upper-alpha" },
        { TagId::Ol, AttrId::Type, "square", CSSProperty::ListStyleType, "" },
        { TagId::Li, AttrId::Type, "square", CSSProperty::ListStyleType, "square" },
        { TagId::Div, AttrId::Align, "CENTER", CSSProperty::TextAlign, "-wand-center" },
        { TagId::Hr, AttrId::Align, "left", CSSProperty::MarginLeft, "1px" },
        { TagId::Hr, AttrId::Align, "left", CSSProperty::MarginRight, "auto" },
        { TagId::Hr, AttrId::Size, "5px", CSSProperty::BorderTopWidth, "3px" },
        { TagId::Hr, AttrId::Size, "5px", CSSProperty::BorderBottomWidth, "2px" },
        { TagId::Hr, AttrId::Width, "0", CSSProperty::Width, "1px" },
        { TagId::Hr, AttrId::NoShade, "", CSSProperty::BorderLeftStyle, "solid" },
        { TagId::Img, AttrId::Border, "2", CSSProperty::BorderLeftWidth, "2px" },
        { TagId::Img, AttrId::Border, "2px", CSSProperty::BorderLeftStyle, "" },
        { TagId::Img, AttrId::Border, " 2", CSSProperty::BorderLeftWidth, "2px" },
        { TagId::Img, AttrId::Border, "+2", CSSProperty::BorderTopWidth, "2px" },
        { TagId::Img, AttrId::Border, "-1", CSSProperty::BorderLeftStyle, "" },
        { TagId::Img, AttrId::VSpace, "5", CSSProperty::MarginBottom, "5px" },
        { TagId::Table, AttrId::CellPadding, "4", CSSProperty::PaddingRight, "4px" },
        { TagId::Table, AttrId::BorderColor, "red", CSSProperty::BorderTopStyle, "solid" },
        { TagId::Table, AttrId::Align, "right", CSSProperty::Float, "right" },
        { TagId::Caption, AttrId::Align, "bottom", CSSProperty::CaptionSide, "bottom" },
        { TagId::Caption, AttrId::BgColor, "red", CSSProperty::BackgroundColor, "" },
    };
    const Ref document = parse(u"<body>"_s);
    for (const auto& [tag, attribute, value, property, hint] : cases) {
        SCOPED_TRACE(u"%1 %2"_s.arg(tagName(tag), attrName(attribute)));
        // A new element for each row keeps the hints of one case out of the next. It is not put
        // into the tree, so the hint has to come from setAttribute() alone, and the Ref is what
        // keeps the element alive.
        const Ref element = createHTMLElement(document->docPtr(), tag);
        element->setAttribute(attribute, value);
        EXPECT_EQ(element->getCSSProperty(property).string(), hint);
        element->removeAttribute(attribute);
        // Holds for the rows with an empty hint as well: removing an attribute that set nothing
        // must not bring a hint in.
        EXPECT_EQ(element->getCSSProperty(property).string(), "");
    }
}

// Also in a document without a view, which has no part to run handlers or load what an attribute names.
TEST(ContentElements, LeaveNoHintBehindWhenAnAttributeGoes)
{
    const Page page(u"<form><div id=d></div></form>"_s);
    const Ref bare = parse(u"<form><div></div></form>"_s);
    // The cast gives both entries the same type, which a braced list in a range-based for needs.
    for (DocumentImpl* document : { page.document(), static_cast<DocumentImpl*>(bare.get()) }) {
        NodeImpl* holder = document->findElement(TagId::Div);
        // Tries the tags from 1 up to TagId::Text with the attributes from 1 up to the first
        // number without a name. A new tag below Text or a new named attribute is thus covered
        // without a change here, as long as the numbers have no gap.
        for (int tag = 1; tag < int(TagId::Text); ++tag) {
            for (int attribute = 1; !attrName(AttrId(attribute)).isEmpty(); ++attribute) {
                // An empty value, a plain number, and one below the range of a 32-bit int, whose
                // smallest value is -2147483648.
                for (const char* value : { "", "5", "-9999999999" }) {
                    const Ref element = createHTMLElement(document->docPtr(), TagId(tag));
                    // SPAN stands for all the elements without a class of their own.
                    if (!element || (dynamic_cast<HTMLGenericElementImpl*>(element.get()) && tag != int(TagId::Span)))
                        continue;
                    // Counts declarations and does not look at their values; an element that has
                    // no inline style yet counts as 0.
                    const auto hints
                        = [&element] { return element->inlineStyle() ? element->inlineStyle()->length() : 0; };
                    int exceptioncode = 0;
                    holder->appendChild(element, exceptioncode);
                    // Counted after the insertion, so that hints which the element has from its
                    // creation or from entering the tree are not blamed on the attribute.
                    const uint32_t before = hints();
                    element->setAttribute(AttrId(attribute), value);
                    // The layouts before and after the removal make the element go through
                    // rendering with the attribute and again without it, in the document that has
                    // a view.
                    document->updateLayout();
                    element->removeAttribute(AttrId(attribute));
                    document->updateLayout();
                    // A removed BORDER means a border of 0.
                    if (tag != int(TagId::Table) || AttrId(attribute) != AttrId::Border) {
                        EXPECT_EQ(hints(), before)
                            << tagName(TagId(tag)).data() << ' ' << attrName(AttrId(attribute)).data();
                    }
                    // The holder is emptied again, so that the next combination does not meet the
                    // element of this one.
                    holder->removeChild(element, exceptioncode);
                }
            }
        }
    }
}

TEST(ContentElements, TakeNoRoomWithoutDisplay)
{
    const Page page(u"<style>body { margin: 0 } br, img { display: none }</style>"
                    "<div id=d style='float:left'>a<br>b<img width=50 height=50></div>"_s);
    // The float shrinks to its content, which is "ab" on one line: 2 characters of 10 pixels by a
    // height of 10. A BR that still broke the line would give 10 by 20, and the image would add
    // its 50 pixels.
    EXPECT_EQ(page.box("d").size(), QSize(20, 10));
}

TEST(ListElements, NumberTheirItems)
{
    const Page page(u"<ol start=5th> <li id=a>a<li id=b>b<li id=c value=10>c<li id=d>d</ol>"_s);
    // The layout comes first because the numbers are read from the renderers, which have to match
    // the changed attributes. The cast requires that the four elements are rendered as list items.
    const auto numbers = [&page] {
        page.document()->updateLayout();
        std::vector<int64_t> values;
        for (const char* id : { "a", "b", "c", "d" })
            values.push_back(static_cast<mirel::RenderListItem*>(page.element(id)->renderer())->value());
        return values;
    };
    // The start "5th" counts as 5, so a and b get 5 and 6; c sets 10 itself and d goes on from
    // there with 11.
    EXPECT_EQ(numbers(), (std::vector<int64_t> { 5, 6, 10, 11 }));
    page.element("a")->setAttribute(AttrId::Value, "2");
    page.element("c")->removeAttribute(AttrId::Value);
    // The value of a now beats the start of the list, and c, without a value of its own, goes on
    // counting from b: 2, 3, 4, 5.
    EXPECT_EQ(numbers(), (std::vector<int64_t> { 2, 3, 4, 5 }));
}

TEST(Anchor, RecordsTheInnermostVisibleLink)
{
    // Three lines of 10 pixels: "ab" from y = 0, "c" from 10 and "d" from 20. The blanks around
    // a.html are not part of the address, so they must not show in the recorded form.
    const Page page(
        u"<body style='margin:0'><a href=' a.html ' target=main>a</a><a href=outer>b<div><a href=inner>c</a>"
        "</div></a><a href=h style='visibility:hidden'><b style='visibility:visible'>d</b></a>"_s);
    // "b" shares the first line with "a"; the block that splits the outer link holds the inner one.
    EXPECT_EQ(linkAt(page, { 5, 5 }), "target://main/#a.html");
    EXPECT_EQ(linkAt(page, { 15, 5 }), "outer");
    EXPECT_EQ(linkAt(page, { 5, 15 }), "inner");
    // The B is visible and lies under the pointer, but the link around it is hidden and so is not
    // recorded.
    EXPECT_EQ(linkAt(page, { 5, 25 }), "");
}

// The pointer's every move asks the link under it for its recorded form, which copies an address that may be megabytes
// long: it is made once, and anew when the link or its target changes.
TEST(Anchor, RecordsItsLinkOnceUntilItChanges)
{
    const Page page(u"<body style='margin:0'><a id=a href=a.html target=main>a</a>"_s);
    ElementImpl* anchor = page.element("a");
    const struct {
        std::optional<AttrId> change;
        const char* value;
        const char* recorded;
    } cases[] = { { {}, nullptr, "target://main/#a.html" }, { AttrId::Target, "s#1", "target://s%231/#a.html" },
        { AttrId::Href, "target://x", "target://s%231/#target://x" },
        { AttrId::Target, nullptr, "target:///#target://x" }, { AttrId::Href, "b.html", "b.html" } };
    for (const auto& c : cases) {
        if (c.change && c.value)
            anchor->setAttribute(*c.change, c.value);
        else if (c.change)
            anchor->removeAttribute(*c.change);
        // The counter is compared with its value just before the moves, so what earlier steps or
        // tests added does not matter. Three moves at x = 2, 3 and 4 stay on the one letter and
        // may add 1 in total: the first makes the recorded form and the other two reuse it.
        const uint64_t before = WalkCounter::recordedLinks();
        for (int move = 0; move < 3; ++move)
            EXPECT_EQ(linkAt(page, { 2 + move, 5 }), c.recorded);
        EXPECT_EQ(WalkCounter::recordedLinks() - before, 1U) << c.recorded;
    }
}

// Loads markup into a page, clicks in it and gives the requests that result as one string, so that
// a test can compare target, address and number of requests at once. An empty string means that
// nothing was opened.
class LinkClick : public testing::Test {
protected:
    void show(const QString& body) { page.load(u"<body style='margin:0'>"_s + body, u"http://h/p"_s); }

    // Every request that the click makes, as "url|target".
    QString click(QPoint point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        page.click(point, button, modifiers);
        return requests();
    }
    // A control with a widget of its own is clicked on the widget.
    QString clickWidget(const char* id)
    {
        // The cast requires that the element is rendered by a widget. The event goes straight to
        // that widget, at its centre, since QTest clicks there when it is given no position.
        QTest::mouseClick(static_cast<mirel::RenderWidget*>(page.element(id)->renderer())->widget(), Qt::LeftButton);
        return requests();
    }
    QString requests()
    {
        // A turn of the event loop lets requests that were queued by the click arrive before the
        // list is read.
        runEventLoopTurn();
        QStringList requests;
        for (const auto& [url, args] : std::exchange(host.requests, {}))
            requests << url.url() + u'|' + args.frameName;
        return requests.join(u' ');
    }

    // The page has to stand before the host: members are set up in the order of their declaration,
    // and the host is built from the page's part.
    Page page;
    Host host { page.part() };
};

TEST_F(LinkClick, OpensTheLinkByButtonAndModifiers)
{
    show(u"<a id=a href=a target=f>a</a><a href=''>b</a><a name=n>c</a>"_s);
    // The right button opens nothing but still moves the focus to the link, which the next line
    // checks.
    EXPECT_EQ(click({ 5, 5 }, Qt::RightButton), "");
    EXPECT_EQ(page.document()->focusNode(), page.element("a"));
    // The point is on "c", the third letter, whose A has a name but no address.
    EXPECT_EQ(click({ 25, 5 }, Qt::LeftButton), "");
    EXPECT_EQ(click({ 5, 5 }, Qt::LeftButton), "http://h/a|f");
    // The middle button asks for a new window, which overrides the link's own target f.
    EXPECT_EQ(click({ 5, 5 }, Qt::MiddleButton), "http://h/a|_blank");

    QString newWindow;
    // The signal is overloaded, so the one with four arguments has to be picked by its full
    // signature; the lambda may take just the first of them. With Shift the middle click arrives
    // through this signal and not as a request, which is why click() returns an empty string
    // below. The host is the context object, so the connection ends with it.
    QObject::connect(page.part()->browserExtension(),
        qOverload<const VURL&, const Segmal::URLArgs&, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*&>(
            &Segmal::BrowserExtension::createNewWindow),
        &host, [&newWindow](const VURL& url) { newWindow = url.url(); });
    EXPECT_EQ(click({ 5, 5 }, Qt::MiddleButton, Qt::ShiftModifier), "");
    EXPECT_EQ(newWindow, "http://h/a");
}

TEST_F(LinkClick, OpensOnlyTheInnermostLink)
{
    show(u"<a id=o href=outer></a><div id=d><a href=inner>a</a><a name=n>b</a>"
         "<div><img usemap=#m width=50 height=50><map name=m><area shape=default href=area></map></div></div>"_s);
    int exceptioncode = 0;
    // The DIV is moved into the outer link after loading, so that the nesting does not depend on
    // what the parser does with a link inside a link.
    ASSERT_TRUE(page.element("o")->appendChild(page.element("d"), exceptioncode));
    EXPECT_EQ(click({ 5, 5 }), "http://h/inner|");
    // The "b" is in an A that has only a name, which does not count as a link, so the click goes
    // on to the outer one.
    EXPECT_EQ(click({ 15, 5 }), "http://h/outer|");
    // The image starts below the line of text, at y = 10, and the default area covers it. The area
    // wins over the outer link, and the string would show a second request if both answered.
    EXPECT_EQ(click({ 25, 35 }), "http://h/area|");
    EXPECT_EQ(linkAt(page, { 5, 5 }), "inner");
}

// A button in a link that submits or resets its form takes the click for itself; one that does nothing leaves the click
// to the link, and so do the other mouse buttons. The pointer over either is still over the link.
TEST_F(LinkClick, LeavesAClickOnAFormButtonToTheButton)
{
    const QString size = u"style='display:block;width:40px;height:20px'"_s;
    show(u"<form action=f><a href=l1><button id=b1 name=b value=v %1><b>x</b></button></a>"
         "<a href=l2><input id=i type=image name=i %1></a><a href=l3><button id=b3 type=button %1>x</button></a>"
         "<a href=l4><input id=s type=submit name=s value=w></a><a href=l6><input id=r type=reset></a>"
         "<input id=t value=d></form><a href=l5><button id=b5 %1>x</button></a>"_s.arg(size));
    // The query names the button that was clicked and nothing else: the other buttons are left
    // out, and the text field t has no name. The two points lie near the corner and in the middle
    // of the button, and both have to submit.
    EXPECT_EQ(click(page.box("b1").topLeft() + QPoint(10, 10)), "http://h/f?b=v|");
    EXPECT_EQ(click(page.box("b1").center()), "http://h/f?b=v|");
    // An image button sends the place of the click within itself, here 12 right of and 14 below
    // its corner.
    EXPECT_EQ(click(page.box("i").topLeft() + QPoint(12, 14)), "http://h/f?i.x=12&i.y=14|");
    // A middle click on a link opens it, not the address on the clipboard.
    QGuiApplication::clipboard()->setText(u"http://h/pasted"_s, QClipboard::Selection);
    QGuiApplication::clipboard()->setText(u"http://h/pasted"_s);
    EXPECT_EQ(click(page.box("b1").center(), Qt::MiddleButton), "http://h/l1|_blank");
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QGuiApplication::clipboard()->clear();
    // Two buttons that do nothing for a form: b3 is of type button, and b5 stands outside the
    // form. Their links open.
    EXPECT_EQ(click(page.box("b3").center()), "http://h/l3|");
    EXPECT_EQ(click(page.box("b5").center()), "http://h/l5|");
    EXPECT_EQ(clickWidget("s"), "http://h/f?s=w|");
    auto* field = static_cast<HTMLInputElementImpl*>(page.element("t"));
    // The field gets a value other than its default, so that the "d" read below proves that the
    // reset took place although its link stayed shut.
    field->setValue(u"typed"_s);
    EXPECT_EQ(clickWidget("r"), "");
    EXPECT_EQ(field->value(), "d");
    EXPECT_EQ(linkAt(page, page.box("b1").center()), "l1");
    EXPECT_EQ(linkAt(page, page.box("s").center()), "l4");
}

// Attribute values keep their line breaks, but an address is what lies between them.
TEST_F(LinkClick, AnAddressOnALineOfItsOwnLeadsThere)
{
    // The breaks at both ends fall away, while the blank inside "a b" belongs to the address and
    // is sent as %20. The image map is reached through a USEMAP that ends in a break, too.
    show(u"<a href='\r\na b\r\n\r\n'>a</a><br><img usemap='#m\r\n' width=50 height=50>"
         "<map name=m><area shape=default href='\n\tarea\n'></map>"_s);
    EXPECT_EQ(click({ 5, 5 }), "http://h/a%20b|");
    EXPECT_EQ(click({ 25, 35 }), "http://h/area|");

    for (const TagId tag : { TagId::Body, TagId::Td }) {
        const Ref element = createHTMLElement(page.document()->docPtr(), tag);
        element->setAttribute(AttrId::Background, "\r\nb.png\r\n");
        EXPECT_EQ(element->getCSSProperty(CSSProperty::BackgroundImage).string(), "http://h/b.png") << tagName(tag);
    }
}

// On an image that shows a map only the areas with a link lead anywhere, as the status line and the cursor tell, also
// when the image is in a link. A map without areas leads nowhere; an image whose map is missing is a plain one.
TEST_F(LinkClick, FollowsOnlyTheAreasOfAMap)
{
    // The areas cover the upper half of the first image: x = 0 to 50 leads to x, and 50 to 100 has
    // NOHREF. Below y = 30 no area is left, and there the link around the image must not step in.
    show(u"<a href=around><img usemap=#m width=100 height=60><map name=m><area shape=rect coords=0,0,50,30 href=x>"
         "<area shape=rect coords=50,0,100,30 nohref></map></a><br>"
         "<a href=plain><img usemap=#none width=100 height=60></a><br>"
         "<a href=empty><img id=e usemap=#e width=100 height=60></a><map name=e></map>"_s);
    EXPECT_EQ(click({ 10, 10 }), "http://h/x|");
    EXPECT_EQ(click({ 60, 10 }), "");
    EXPECT_EQ(click({ 80, 50 }), "");
    EXPECT_EQ(click({ 80, 50 }, Qt::MiddleButton), "");
    EXPECT_EQ(linkAt(page, { 80, 50 }), "");
    EXPECT_EQ(click({ 80, 110 }), "http://h/plain|");
    EXPECT_EQ(linkAt(page, page.box("e").center()), "");
    // A click takes a point of the visible view, while box() and linkAt() count from the top of
    // the contents, so the point is converted here.
    EXPECT_EQ(click(page.view()->contentsToViewport(page.box("e").center())), "");
}

// The point is in the picture: a border or padding around it moves the picture, not the point. One on the border
// or padding is on the picture's edge, on either side.
TEST_F(LinkClick, TellsAServerSideMapThePointInTheImage)
{
    show(u"<div style='height:2000px;padding-top:1000px'><a href=m><img ismap width=50 height=50></a>"
         "<br><a href=f><img id=f ismap border=3 width=50 height=50 style='padding:2px 4px'></a></div>"_s);
    // The first image starts at 1000 in the contents, which is 10 in the view after scrolling to
    // 990. A click at y = 44 is therefore at 34 in the image.
    page.view()->setContentsPos(0, 990);
    EXPECT_EQ(click({ 12, 44 }), "http://h/m?12,34|");
    // The picture begins inside the border of 3 and the padding, which is 4 at the sides and 2 at
    // the top.
    const QPoint picture = page.view()->contentsToViewport(page.box("f").topLeft()) + QPoint(3 + 4, 3 + 2);
    EXPECT_EQ(click(picture + QPoint(12, 34)), "http://h/f?12,34|");
    // These three points lie outside the picture and are moved to its nearest edge. Six pixels to
    // the left is the border, giving 0; x = 56 is the border on the right and y = 51 the padding
    // below, giving 49, the last of 50 pixels.
    EXPECT_EQ(click(picture - QPoint(6, 1)), "http://h/f?0,0|");
    EXPECT_EQ(click(picture + QPoint(50 + 4 + 2, 12)), "http://h/f?49,12|");
    EXPECT_EQ(click(picture + QPoint(3, 50 + 1)), "http://h/f?3,49|");

    // The point is a query, which goes before a fragment.
    show(u"<a href=m#top><img ismap width=50 height=50></a><a href='q?a=1#x#y'><img ismap width=50 height=50></a>"_s);
    EXPECT_EQ(click({ 12, 34 }), "http://h/m?12,34#top|");
    // The second image starts at x = 50, so 62 is its 12. The point goes in before the first "#",
    // and after a query that is already there it is added with a "?" of its own.
    EXPECT_EQ(click({ 62, 34 }), "http://h/q?a=1?12,34#x#y|");
}

TEST(Image, LoadsItsSourceAndANewOne)
{
    writeFile(u"a.png"_s, plainImage(20, 30, Qt::red));
    writeFile(u"b.png"_s, plainImage(40, 10, Qt::blue));
    Page page(u"<body style='margin:0'><img id=i src=a.png>"_s);
    auto* image = static_cast<HTMLImageElementImpl*>(page.element("i"));
    EXPECT_EQ(page.pixel(15, 25), "#ff0000");

    image->setAttribute(AttrId::Src, "b.png");
    page.document()->updateRendering();
    // The new file arrives while the event loop runs, so the size can be checked only once the
    // image has changed. Without width and height attributes the box takes the picture's own 40 by
    // 10.
    ASSERT_TRUE(waitUntil([image] { return image->currentImage().width() == 40; }));
    EXPECT_EQ(page.box("i").size(), QSize(40, 10));
}

// A script's change of the source or the alternative text leaves the page as a load of the changed markup shows it.
TEST(Image, ShowsAChangedSourceOrTextAsAFreshLoad)
{
    writeFile(u"a.png"_s, plainImage(20, 30, Qt::red));
    const struct {
        // The markup that is loaded and then changed, and the markup that the change should amount
        // to.
        const char *before, *after;
        AttrId attribute;
        const char* value; // Null removes the attribute.
    } cases[] = {
        { "<img id=i src=none.png alt=Old>", "<img id=i src=none.png alt='A longer text'>", AttrId::Alt,
            "A longer text" },
        { "<img id=i alt='A longer text'>", "<img id=i alt=New>", AttrId::Alt, "New" },
        { "<img id=i alt=Old>", "<img id=i>", AttrId::Alt, nullptr },
        { "<img id=i src=a.png alt=Alt>", "<img id=i src='' alt=Alt>", AttrId::Src, "" },
        { "<img id=i src=a.png alt=Alt>", "<img id=i alt=Alt>", AttrId::Src, nullptr },
        { "<img id=i src=a.png width=40>", "<img id=i width=40>", AttrId::Src, nullptr },
        { "<input type=image id=i src=a.png>", "<input type=image id=i>", AttrId::Src, nullptr },
    };
    for (const auto& change : cases) {
        const QString prefix = u"<body style='margin:0'>"_s;
        Page page(prefix + QString::fromLatin1(change.before));
        ElementImpl* image = page.element("i");
        if (change.value)
            image->setAttribute(change.attribute, change.value);
        else
            image->removeAttribute(change.attribute);
        // Both a load and a failure to load may come in after the attribute has changed, so the
        // page is compared only when it has settled.
        page.waitUntilSettled();
        const Page fresh(prefix + QString::fromLatin1(change.after));
        EXPECT_EQ(page.box("i"), fresh.box("i")) << change.after;
        // The box can agree while the content differs, for instance where a width is given, so the
        // pixels are compared as well.
        EXPECT_EQ(page.picture(), fresh.picture()) << change.after;
    }
}

TEST(ImageMap, AreasCoverTheirShapes)
{
    const struct {
        // Without a shape the number of coordinates decides: three make a circle and six a
        // triangle. For the circle at 50,50 with radius 10, the point 58,58 is about 11.3 away and
        // misses, though it is inside the square around it. In the triangle 20 + 20 is below 50
        // and hits, while 30 + 30 is above and misses. A rectangle may name its corners in either
        // order.
        const char *shape, *coords;
        // Counted from the corner of the image, which measures 200 by 100. The circle in percent
        // has its centre at 100,50 and a radius of 10, taken from the height: 106,56 is about 8.5
        // away and hits, 112,50 is 12 away and misses. A radius taken from the width would be 20
        // and would hit both.
        QPoint point;
        // Where the area is missed the expected link is empty and not "around", since the image
        // shows a map. A polygon of two points covers the whole image, and a rectangle without
        // coordinates covers nothing.
        bool hit;
    } cases[] = {
        { "rect", "10,20,30,40", { 15, 25 }, true },
        { "rect", "10,20,30,40", { 35, 25 }, false },
        { "RECT", "30,40,10,20", { 15, 25 }, true },
        { "circle", "50%,50%,10%", { 106, 56 }, true },
        { "circle", "50%,50%,10%", { 112, 50 }, false },
        { nullptr, "50,50,10", { 58, 58 }, false },
        { nullptr, "0,0,50,0,0,50", { 20, 20 }, true },
        { nullptr, "0,0,50,0,0,50", { 30, 30 }, false },
        { "poly", "0,0,999999999,0,0,999999999", { 30, 30 }, true },
        { "poly", "1,2,3,4", { 150, 90 }, true },
        { "default", nullptr, { 150, 90 }, true },
        { "rect", nullptr, { 150, 90 }, false },
    };
    // USEMAP names a page before its "#" and the map's own name begins with "#"; both still have
    // to meet at the name m. The margin of 7 is added to the points below.
    const Page page(u"<body style='margin:7px'><a href=around><img usemap=p.html#m width=200 height=100></a>"
                    "<map name=#m><area id=a href=area></map>"_s);
    for (const auto& [shape, coords, point, hit] : cases) {
        page.element("a")->setAttribute(AttrId::Shape, shape);
        page.element("a")->setAttribute(AttrId::Coords, coords);
        EXPECT_EQ(linkAt(page, point + QPoint(7, 7)), hit ? "area" : "") << coords;
    }

    page.element("a")->setAttribute(AttrId::Coords, "30,40,5%,20");
    // The shape is still the "rect" of the last case. Of 200 by 100 pixels 5% in the third place
    // is 10, so the corners are 30,40 and 10,20, which once sorted give a region at 10,20 of 20 by
    // 20.
    EXPECT_EQ(static_cast<HTMLAreaElementImpl*>(page.element("a"))->getRegion(200, 100), QRegion(10, 20, 20, 20));

    page.element("a")->setAttribute(AttrId::Shape, "default");
    page.element("a")->setAttribute(AttrId::NoHref, "");
    page.element("a")->removeAttribute(AttrId::Href);
    EXPECT_EQ(linkAt(page, { 20, 20 }), "");
}

TEST(ImageMap, AreasLieOnThePictureWithinItsBorderAndPadding)
{
    // The picture is drawn from 7 + 4 + 6 = 17 on; the left area covers its left half and the right area, in percent,
    // its right half, of the picture's 100 by 60 pixels.
    const Page page(u"<body style='margin:7px'><img usemap=#m width=100 height=60 border=4 style='padding:6px'>"
                    "<map name=m><area shape=rect coords=0,0,50,60 href=left>"
                    "<area shape=rect coords=50%,0,100%,100% href=right></map>"_s);
    // Less the 17 in front of the picture, x = 66 is column 49, the last of the left half, and 68
    // is column 51. The point 116,76 is column 99 and row 59, the last pixel of the picture. The
    // points at x = 12, x = 119 and y = 80 are in the padding, where no area answers.
    const struct {
        int x, y;
        const char* link;
    } cases[] = { { 12, 30, "" }, { 18, 30, "left" }, { 66, 18, "left" }, { 68, 30, "right" }, { 116, 76, "right" },
        { 119, 30, "" }, { 40, 80, "" } };
    for (const auto& [x, y, link] : cases)
        EXPECT_EQ(linkAt(page, { x, y }), link) << x << "," << y;
}

TEST(ImageMap, IsFoundOnlyByItsPresentName)
{
    const Ref document = parse(u"<body><map name=m></map><map name=m></map>"_s);
    auto* first = find<HTMLMapElementImpl>(document, TagId::Map);
    // Of two maps with one name the later answers, and once that is removed the earlier one has to
    // be found again.
    EXPECT_EQ(document->getMap("#m"), first->nextSibling());
    int exceptioncode = 0;
    document->body()->removeChild(first->nextSibling(), exceptioncode);
    EXPECT_EQ(document->getMap("#m"), first);

    first->setAttribute(AttrId::Name, "n");
    EXPECT_EQ(document->getMap("#m"), nullptr);
    EXPECT_EQ(document->getMap("#n"), first);
    // The tree lets go of the map here, so the pointer to it is not used again and the name alone
    // is looked up.
    document->body()->removeChildren();
    EXPECT_EQ(document->getMap("#n"), nullptr);
}

TEST(TableElement, OrdersItsPartsAndKeepsSecondOnes)
{
    const Ref document
        = parse(u"<table><col><tbody></tbody><tfoot id=1></tfoot><thead id=1></thead><thead id=2></thead>"
                "<caption id=1></caption><caption id=2></caption></table>"_s);
    auto* table = find<HTMLTableElementImpl>(document, TagId::Table);
    // The parser puts the first of each part in its place, whatever the order of the markup, and
    // leaves a second THEAD or CAPTION behind the rest.
    EXPECT_EQ(contentOf(table), "CAPTION(id=1) COL() THEAD(id=1) TFOOT(id=1) TBODY() THEAD(id=2) CAPTION(id=2)");
    EXPECT_EQ(treeOf(table->createTHead()), "THEAD(id=1)");

    table->deleteTHead();
    table->deleteCaption();
    table->setTFoot(makeRef<HTMLTableSectionElementImpl>(document->docPtr(), TagId::TFoot));
    // The deletions did not promote the second THEAD or CAPTION, so the table counts as having no
    // head, and a new one is made and placed after the COL, before the new foot.
    table->createTHead();
    EXPECT_EQ(contentOf(table), "COL() THEAD() TFOOT() TBODY() THEAD(id=2) CAPTION(id=2)");

    table->removeChildren();
    // Removing the children by way of the tree also has to clear what the table remembers as its
    // parts, or the calls below would return elements that are no longer in it.
    EXPECT_EQ(table->tFoot(), nullptr);
    table->createTFoot();
    table->createTHead();
    table->createCaption();
    EXPECT_EQ(contentOf(table), "CAPTION() THEAD() TFOOT()");
}

// A copy of a table, or one that a script builds with the tree's own operations, has the parts that it holds: the first
// of each kind that comes in while there is none.
TEST(TableElement, TakesThePartsThatOtherInsertionsPutIn)
{
    const Ref document = parse(
        u"<table id=t><caption id=c></caption><thead id=h></thead><tfoot id=f></tfoot><tbody></tbody></table>"_s);
    auto* original = find<HTMLTableElementImpl>(document, TagId::Table);
    int exceptioncode = 0;
    const auto parts = [](const HTMLTableElementImpl& table) {
        return treeOf(table.caption()) + treeOf(table.tHead()) + treeOf(table.tFoot());
    };
    const Ref copy = original->cloneNode(true, exceptioncode);
    auto& table = static_cast<HTMLTableElementImpl&>(*copy);
    // The ids are those of the original, but the deletions that follow act on the copy's own
    // parts, as the tree of the copy shows.
    EXPECT_EQ(parts(table), "CAPTION(id=c)THEAD(id=h)TFOOT(id=f)");
    table.deleteTHead();
    table.deleteCaption();
    EXPECT_EQ(contentOf(&table), "TFOOT(id=f) TBODY()");

    const auto element = [&](const char* tag) { return document->createElement(QString::fromLatin1(tag)); };
    const Ref fragment = document->createDocumentFragment();
    fragment->appendChild(element("caption"), exceptioncode);
    fragment->appendChild(element("thead"), exceptioncode);
    table.insertBefore(fragment.get(), table.firstChild(), exceptioncode);
    EXPECT_EQ(parts(table), "CAPTION()THEAD()TFOOT(id=f)");
    // The new THEAD takes the place of the foot. It does not become the head, since there is one
    // already, and the table is left without a foot.
    table.replaceChild(element("thead"), table.tFoot(), exceptioncode);
    EXPECT_EQ(treeOf(table.tFoot()), "null");
    const Ref foot = element("tfoot");
    table.appendChild(foot.get(), exceptioncode);
    // The appended TFOOT has become the table's foot although it stands behind the body, so
    // createTFoot() returns it and neither makes nor moves anything.
    EXPECT_EQ(table.createTFoot().get(), foot.get());
    EXPECT_EQ(contentOf(&table), "CAPTION() THEAD() THEAD() TBODY() TFOOT()");

    // A table built from nothing places what it makes among what it was given.
    const Ref built = element("table");
    auto& empty = static_cast<HTMLTableElementImpl&>(*built);
    empty.appendChild(element("tbody"), exceptioncode);
    empty.appendChild(element("thead"), exceptioncode);
    // The appended THEAD had become the head and is deleted as such; the one made next goes before
    // the body, and the caption before that.
    empty.deleteTHead();
    empty.createTHead();
    empty.createCaption();
    EXPECT_EQ(contentOf(&empty), "CAPTION() THEAD() TBODY()");
}

// The head and the foot that a table makes go before its first body, whichever insertion or removal made it first.
TEST(TableElement, PlacesWhatItMakesBeforeItsFirstBody)
{
    const Ref document = parse(u"<table><tbody id=1></tbody><tbody id=2></tbody></table>"_s);
    auto* table = find<HTMLTableElementImpl>(document, TagId::Table);
    int exceptioncode = 0;
    // With the first body gone the second is the first one, and the new head has to find its place
    // before it.
    table->removeChild(table->firstChild(), exceptioncode);
    table->createTHead();
    EXPECT_EQ(contentOf(table), "THEAD() TBODY(id=2)");

    table->removeChildren();
    // Without a body there is nothing to go before. Going through the parent of the foot shows
    // that it really was put into the table.
    EXPECT_EQ(contentOf(table->createTFoot()->parentNode()), "TFOOT()");

    const Ref other = parse(u"<table><tbody id=2></tbody></table>"_s);
    table = find<HTMLTableElementImpl>(other, TagId::Table);
    // This body is put before the one from the markup and becomes the first, while the one
    // appended later does not; the foot and then the head go before the first.
    table->insertBefore(other->createElement(u"tbody"_s), table->firstChild(), exceptioncode);
    table->createTFoot();
    table->appendChild(other->createElement(u"tbody"_s), exceptioncode);
    table->createTHead();
    EXPECT_EQ(contentOf(table), "THEAD() TFOOT() TBODY() TBODY(id=2) TBODY()");
}

TEST(TableElement, InsertsDeletesAndCountsRows)
{
    const Ref document
        = parse(u"<table><thead><tr id=h></thead><tfoot></tfoot><tr id=b><th colspan=5000 rowspan=3x>"_s);
    auto* table = find<HTMLTableElementImpl>(document, TagId::Table);
    const auto* cell = find<HTMLTableCellElementImpl>(document, TagId::Th);
    // The row span "3x" counts as 3, and a column span of 5000 is not taken and falls back to 1.
    EXPECT_EQ(std::pair(cell->rowSpan(), cell->colSpan()), std::pair(3, 1));
    auto* row = static_cast<HTMLTableRowElementImpl*>(cell->parentNode());
    EXPECT_EQ(row->insertCell(-1)->cellIndex(), 1);
    EXPECT_EQ(row->insertCell(-2)->cellIndex(), 0);
    // The row has three cells here, so 3 is already past the end. After the list it is empty, as
    // TR(id=b) in the tree below shows.
    for (const int index : { -1, 3, 1, 0, 0 })
        row->deleteCell(index);

    int exceptioncode = 0;
    // Before this there are two rows, h in the head and b in the body. Inserting at 1 puts a row
    // before b, -1 appends one as number 3, and 4, now equal to the number of rows, appends again.
    for (const auto& [index, rowIndex] : { std::pair(1, 1), { -1, 3 }, { 4, 4 } })
        EXPECT_EQ(table->insertRow(index, exceptioncode)->rowIndex(), rowIndex);
    EXPECT_EQ(row->sectionRowIndex(), 1);
    table->deleteRow(-1, exceptioncode);
    table->deleteRow(0, exceptioncode);
    EXPECT_EQ(contentOf(table), "THEAD() TFOOT() TBODY(TR() TR(id=b) TR())");

    // Three rows are left, so the indexes from -1 to 3 are valid, and these are the first ones
    // outside on either side. No row is returned, and the error goes into the exception code.
    for (const int index : { -2, 4 }) {
        EXPECT_FALSE(table->insertRow(index, exceptioncode));
        EXPECT_EQ(exceptioncode, DOMException::INDEX_SIZE_ERR);
    }
    table->removeChildren();
    // A table without any section gets a TBODY to hold the row.
    table->insertRow(0, exceptioncode);
    EXPECT_EQ(contentOf(table), "TBODY(TR())");
}

TEST(TableElement, TakesTheBodysColourUnlessThePageIsStrict)
{
    const QString body = u"<body><div style='color:blue'><table id=t></table></div>"_s;
    Page page;
    page.open(u"file:"_s + writeFile(u"quirks.html"_s, body.toUtf8()));
    // The colour is set after loading, and the rendering has to be updated before the style of the
    // table is read. Opened this way the table skips the blue of the DIV around it and takes the
    // red of the body.
    page.document()->findElement(TagId::Body)->setAttribute(AttrId::Style, "color:red");
    page.document()->updateRendering();
    EXPECT_EQ(page.element("t")->style()->color(), Qt::red);
    page.load(body);
    // The same markup through load() has the table inherit from its parent like other elements.
    EXPECT_EQ(page.element("t")->style()->color(), Qt::blue);
}
