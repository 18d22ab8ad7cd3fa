#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/dom-api/document.h"
#include "mirel/dom-api/event.h"
#include "mirel/html/htmlobjectelements.h"
#include "mirel/rendering/renderpart.h"
#include "tests/support/handles.h"
#include "tests/support/host.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace Test;
using DOM::AttrId;
using DOM::EventId;

namespace {

// "x,y,width,height" of each frame's widget.
QString frameGeometry(const Page& page)
{
    page.document()->updateLayout();
    runEventLoopTurn(); // A layout that painting has asked for places its widgets afterwards.
    QStringList boxes;
    for (Segmal::ReadOnlyPart* frame : page.part()->frames()) {
        const QRect box = frame->widget()->geometry();
        boxes << (box.isEmpty() ? u"-"_s
                                : u"%1,%2,%3,%4"_s.arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()));
    }
    return boxes.join(u' ');
}

void drag(Page& page, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(page.view()->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(page.view()->viewport(), Qt::LeftButton, {}, to);
}

// Counts the cursor changes of a widget.
class CursorChanges : public QObject {
public:
    explicit CursorChanges(QWidget* widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::CursorChange;
        return false;
    }

    int count = 0;
};

TEST(FrameSet, DividesTheView)
{
    const struct {
        const char* attributes;
        int frames;
        int viewWidth;
        const char* expected;
    } cases[] = {
        { "cols='30%,*,2*' border=0", 3, 900, "0,0,270,600 270,0,210,600 480,0,420,600" },
        { "rows='100,*'", 2, 2560, "0,0,2560,100 0,104,2560,496" },
        { "rows='100,200'", 2, 800, "0,0,800,199 0,203,800,397" },
        { "cols='10,*' frameborder=no", 2, 800, "0,0,14,600 14,0,786,600" },
        { "rows='*,*' cols='*,*' frameborder=yes", 5, 804,
            "0,0,400,298 404,0,400,298 0,302,400,298 404,302,400,298 -" },
        { "rows='999999999,*,50%' border=0", 3, 800, "0,0,800,600 - -" },
        { "rows='0*,0*' cols='' border=0", 2, 800, "0,0,800,300 0,300,800,300" },
        { "border=0", 2, 800, "0,0,800,300 0,300,800,300" },
        // The page's own list gets one entry for each frame it holds.
        { "rows='*,*,*' border=0", 2, 800, "0,0,800,300 0,300,800,300" },
        { "cols='100,200,300' border=0", 2, 800, "0,0,268,600 268,0,532,600" },
        { "rows='20%,*,40%'", 1, 800, "0,0,800,600" },
    };
    for (const auto& [attributes, frames, viewWidth, expected] : cases) {
        Page page;
        page.view()->resize(viewWidth, 600);
        page.load(u"<frameset %1>%2</frameset>"_s.arg(QLatin1StringView(attributes), u"<frame>"_s.repeated(frames)));
        EXPECT_EQ(frameGeometry(page), expected) << attributes;
    }
}

// A list that a script sets after the page is parsed keeps all its tracks, also those that no frame fills.
TEST(FrameSet, FollowsNewListsAndIgnoresOtherChildren)
{
    Page page(u"<frameset id=s rows='*,*' border=0><frame><noframes>text</noframes><frame></frameset>"_s);
    page.element("s")->setAttribute(AttrId::Rows, "*,0*,*");
    EXPECT_EQ(frameGeometry(page), "0,0,800,300 -");
    page.element("s")->setAttribute(AttrId::Cols, "*,3*");
    EXPECT_EQ(frameGeometry(page), "0,0,200,300 200,0,600,300");
    page.picture();
}

TEST(FrameSet, BordersAreDraggedWithinBoundsUnlessAFrameForbidsIt)
{
    Page page(u"<frameset cols='100,*'><frame noresize><frameset cols='100,*'><frame><frame></frameset></frameset>"_s);
    drag(page, { 102, 50 }, { 150, 50 });
    page.moveMouse({ 206, 50 });
    EXPECT_EQ(page.view()->viewport()->cursor().shape(), Qt::SplitHCursor);
    drag(page, { 206, 50 }, { 226, 50 });
    EXPECT_EQ(frameGeometry(page), "0,0,100,600 104,0,120,600 228,0,572,600");
    drag(page, { 226, 50 }, { 1, 50 });
    EXPECT_EQ(frameGeometry(page), "0,0,100,600 - 108,0,692,600");
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// A held left button is also a right click, for those with one button: the drag goes on through it.
TEST(FrameSet, KeepsADragThroughARightClick)
{
    const QString html = u"<frameset cols='*,*'><frame><frame></frameset>"_s;
    Page plain(html);
    const QString undragged = frameGeometry(plain);
    drag(plain, { 400, 50 }, { 300, 50 });
    ASSERT_NE(frameGeometry(plain), undragged);
    Page paused(html);
    QWidget* viewport = paused.view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, { 400, 50 });
    QTest::mousePress(viewport, Qt::RightButton, {}, { 400, 50 });
    QTest::mouseRelease(viewport, Qt::RightButton, {}, { 400, 50 });
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, { 300, 50 });
    EXPECT_EQ(frameGeometry(paused), frameGeometry(plain));
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // The right button's own click on a border is over with its release, and moves nothing.
    const QString dragged = frameGeometry(paused);
    QTest::mouseClick(viewport, Qt::RightButton, {}, { 300, 50 });
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    drag(paused, { 250, 50 }, { 200, 50 });
    EXPECT_EQ(frameGeometry(paused), dragged);
}

// The view may be laid out again while the button is held, as when the status bar below it hides: the release still
// moves the border that the press took, if that is still one, by the distance that the pointer went, from where that
// layout put it.
TEST(FrameSet, KeepsADragThroughALayoutOfTheView)
{
    const auto growView = [](Page&) {};
    const struct {
        const char* html;
        QPoint press;
        void (*change)(Page&);
        const char* expected;
    } cases[] = {
        { "<frameset rows='*,*'><frame><frame></frameset>", { 50, 299 }, growView, "0,0,820,388 0,392,820,228" },
        { "<frameset cols='*,*'><frame><frame></frameset>", { 400, 50 }, growView, "0,0,488,620 492,0,328,620" },
        // The outer layout moves the inner frameset down.
        { "<frameset rows='*,*'><frame><frameset rows='*,*'><frame><frame></frameset></frameset>", { 50, 451 },
            growView, "0,0,820,308 0,312,820,232 0,548,820,72" },
        { "<frameset rows='*,*'><frame><frameset cols='*,*'><frame><frame></frameset></frameset>", { 50, 300 },
            growView, "0,0,820,388 0,392,408,228 412,392,408,228" },
        { "<frameset rows='*,*'><frame id=f><frame></frameset>", { 50, 299 },
            [](Page& page) { page.element("f")->setAttribute(AttrId::NoResize, ""); }, "0,0,820,308 0,312,820,308" },
        // The border below the second row goes with the third frame.
        { "<frameset rows='*,*,*'><frame><frame><frame id=f></frameset>", { 50, 400 },
            [](Page& page) {
                int ignored = 0;
                DOM::ElementImpl* frame = page.element("f");
                frame->parentNode()->removeChild(frame, ignored);
            },
            "0,0,820,308 0,312,820,308" },
    };
    for (const auto& [html, press, change, expected] : cases) {
        Page page(QString::fromLatin1(html));
        frameGeometry(page);
        QTest::mousePress(page.view()->viewport(), Qt::LeftButton, {}, press);
        change(page);
        page.view()->resize(820, 620);
        frameGeometry(page);
        QTest::mouseRelease(page.view()->viewport(), Qt::LeftButton, {}, press + QPoint(80, 80));
        EXPECT_EQ(frameGeometry(page), expected) << html;
        EXPECT_FALSE(QGuiApplication::overrideCursor());
    }
}

// Each move along a border asks for its cursor; the viewport changes it only when it is another.
TEST(FrameSet, ChangesTheCursorOnlyFromOneBorderToAnother)
{
    Page page(u"<frameset rows='100,*' cols='100,*'><frame><frame><frame><frame></frameset>"_s);
    frameGeometry(page);
    QWidget* viewport = page.view()->viewport();
    const CursorChanges changes(viewport);
    const struct {
        QPoint point;
        Qt::CursorShape shape;
        int changes;
    } cases[] = {
        { { 102, 50 }, Qt::SplitHCursor, 1 },
        { { 102, 60 }, Qt::SplitHCursor, 1 },
        { { 101, 70 }, Qt::SplitHCursor, 1 },
        { { 102, 102 }, Qt::SizeAllCursor, 2 },
        { { 101, 101 }, Qt::SizeAllCursor, 2 },
        { { 50, 102 }, Qt::SplitVCursor, 3 },
        { { 60, 101 }, Qt::SplitVCursor, 3 },
        { { 102, 300 }, Qt::SplitHCursor, 4 },
    };
    for (const auto& [point, shape, count] : cases) {
        page.moveMouse(point);
        EXPECT_EQ(viewport->cursor().shape(), shape) << point.x() << ',' << point.y();
        EXPECT_EQ(changes.count, count) << point.x() << ',' << point.y();
    }
}

// A press with no button down (one whose button came up while a listener held the program in a dialog, or one that a
// script sends) starts no drag, whose resize cursor would stay over the whole program with no release to end it. A
// press that is held still drags.
TEST(FrameSet, StartsNoDragFromAPressWithNoButtonDown)
{
    Page page(u"<frameset id=s cols='100,*'><frame><frame></frameset>"_s);
    frameGeometry(page);
    QWidget* viewport = page.view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const auto inWindow = [&](const QPoint& point) { return viewport->mapTo(viewport->window(), point); };
    bool releaseInListener = true;
    page.element("s")->addEventListener(EventId::MouseDown, makeListener([&](const DOM::Event&) {
        if (releaseInListener)
            QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow({ 102, 50 }));
    }),
        false);

    QTest::mousePress(window, Qt::LeftButton, {}, inWindow({ 102, 50 }));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    releaseInListener = false;
    DOM::MouseEvent press = DOM::Document(page.document()).createEvent("MouseEvents");
    press.initMouseEvent("mousedown", true, true, {}, 1, 0, 0, 102, 50, false, false, false, false, 0, {});
    DOM::Node(page.element("s")).dispatchEvent(press);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_EQ(frameGeometry(page), "0,0,100,600 104,0,696,600");

    QTest::mousePress(window, Qt::LeftButton, {}, inWindow({ 102, 50 }));
    EXPECT_TRUE(QGuiApplication::overrideCursor());
    QTest::mouseMove(window, inWindow({ 150, 50 }));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow({ 150, 50 }));
    EXPECT_EQ(frameGeometry(page), "0,0,148,600 152,0,648,600");
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(Frame, GivesItsDocumentItsMarginsAndScrollBars)
{
    writeFile(u"a.html"_s, "<body style='background: red'><div style='height: 900px; background: blue'></div>");
    Page page(u"<frameset cols='*,*' border=0><frame name=a src=a.html marginwidth=20 marginheight=30 scrolling=No>"
              "<frame name=a src=a.html></frameset>"_s);
    runEventLoopTurn();
    EXPECT_EQ(page.pixel(19, 30) + page.pixel(20, 29) + page.pixel(20, 30), "#ff0000#ff0000#0000ff");
    EXPECT_EQ(page.part()->findFrame(u"a"_s)->view()->visibleWidth(), 400);
    EXPECT_LT(page.part()->findFrame(u"<!--frame 1-->"_s)->view()->visibleWidth(), 400);
}

TEST(Frame, InheritsItsBorderUnlessItSetsItsOwn)
{
    Page page(u"<frameset cols='*,*' frameborder=0><frame name=a frameborder=1>"
              "<frameset rows='*,*'><frame name=b><frame name=c frameborder=yes></frameset></frameset>"_s);
    for (const auto& [name, framed] : { std::pair(u"a"_s, true), { u"b"_s, false }, { u"c"_s, true } })
        EXPECT_EQ(page.part()->findFrame(name)->view()->frameShape() != QFrame::NoFrame, framed) << qPrintable(name);
}

// The room between frames shows the window's colour wherever a frameset has a frame border, also an inner one.
TEST(FrameSet, PaintsTheBordersOfAnInnerFrameSet)
{
    const struct {
        const char* outer;
        const char* inner;
        bool painted;
    } cases[] = {
        { "frameborder=0", "frameborder=1 border=10", true },
        { "border=6", "border=10", true },
        { "frameborder=0", "border=10", false },
    };
    for (const auto& [outer, inner, painted] : cases) {
        Page page(
            u"<frameset cols='100,*' %1><frame><frameset rows='100,*' %2><frame><frame></frameset></frameset>"_s.arg(
                QLatin1StringView(outer), QLatin1StringView(inner)));
        const QString window = page.view()->palette().window().color().name();
        EXPECT_EQ(page.pixel(400, 105) == window, painted) << outer << " " << inner;
    }
}

TEST(IFrame, FollowsItsSourceAndSizeAndLoadsWhenHidden)
{
    writeFile(u"red.html"_s, "<body bgcolor=red>");
    writeFile(u"blue.html"_s, "<body bgcolor=blue>");
    Page page(u"<body style=margin:0><iframe name=hidden src=red.html style=display:none></iframe>"
              "<div id=d style=height:200px><iframe id=f name=f src=red.html width=50 height=50% "
              "style='padding: 5px'></iframe></div>"_s);
    EXPECT_TRUE(waitUntil([&] { return page.pixel(10, 10) == u"#ff0000"; }));
    EXPECT_EQ(page.part()->findFrame(u"f"_s)->view()->geometry(), QRect(5, 5, 50, 100));
    MirelPart* hidden = page.part()->findFrame(u"hidden"_s);
    EXPECT_TRUE(hidden->xmlDocImpl() && !hidden->view()->isVisible());

    page.element("d")->setAttribute(AttrId::Style, "height: 100px");
    page.element("f")->setAttribute(AttrId::Src, "blue.html");
    EXPECT_TRUE(waitUntil([&] { return page.pixel(10, 10) == u"#0000ff"; }));
    EXPECT_EQ(page.part()->findFrame(u"f"_s)->view()->height(), 50);
}

// The frame lies over the page's viewport, which the pointer never leaves for it, and the frame hears that it was left
// only after the page has taken the pointer back.
TEST(IFrame, ThePointerLeavesThePageForAFrameInItAndComesBack)
{
    writeFile(u"inner.html"_s, "<body style=margin:0><a href=in style='display:block;height:50px'>in</a>");
    Page page(u"<body style=margin:0><a id=l href=out style='display:block;height:20px'>out</a>"
              "<iframe name=f src=inner.html width=100 height=60 frameborder=0></iframe>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    ASSERT_TRUE(waitUntil([&] { return frame->xmlDocImpl() && frame->xmlDocImpl()->renderer(); }));
    QStringList log;
    page.element("l")->addEventListener(
        EventId::MouseOut, makeListener([&](DOM::Event&) { log << u"out@l"_s; }), false);
    for (MirelPart* part : { page.part(), frame }) {
        const QString name = part == frame ? u"frame:"_s : u"page:"_s;
        QObject::connect(part, &MirelPart::onURL, [&log, name](const QString& url) { log << name + url; });
    }
    const auto move = [](MirelView* view) {
        const QPoint point(5, 5);
        QMouseEvent event(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point), Qt::NoButton, {}, {});
        QApplication::sendEvent(view->viewport(), &event);
    };

    move(page.view());
    move(frame->view());
    move(page.view());
    EXPECT_EQ(log.join(u' '), "page:out out@l page: frame:in frame: page:out");
}

// The page that the pointer leaves may take away the frame that the pointer has moved onto, or the frame the page.
TEST(IFrame, ThePageThatThePointerLeavesMayRemoveTheFrame)
{
    writeFile(u"inner.html"_s, "<body style=margin:0><a id=i href=in style='display:block;height:50px'>in</a>");
    for (const bool fromPage : { true, false }) {
        Page page(u"<body style=margin:0><a id=l href=out style='display:block;height:20px'>out</a>"
                  "<iframe id=f name=f src=inner.html width=100 height=60 frameborder=0></iframe>"_s);
        MirelPart* frame = page.part()->findFrame(u"f"_s);
        ASSERT_TRUE(waitUntil([&] { return frame->xmlDocImpl() && frame->xmlDocImpl()->renderer(); }));
        const QPointer<MirelView> frameView = frame->view();
        DOM::ElementImpl* left = fromPage ? page.element("l") : frame->xmlDocImpl()->getElementById("i");
        left->addEventListener(EventId::MouseOut, makeListener([&](DOM::Event&) {
            DOM::ElementImpl* iframe = page.element("f");
            int ignored = 0;
            iframe->parentNode()->removeChild(iframe, ignored);
        }),
            false);
        const auto move = [](QWidget* viewport) {
            const QPoint point(5, 5);
            QMouseEvent event(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, {}, {});
            QApplication::sendEvent(viewport, &event);
        };
        move(fromPage ? page.view()->viewport() : frameView->viewport());
        move(fromPage ? frameView->viewport() : page.view()->viewport());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page.element("f")) << fromPage;
    }
}

// The frame that the pointer leaves for the one beside it hears so only once the event is over, after the other frame
// has shown its link.
TEST(FrameSet, ThePointerLeavesAFrameBeforeTheNextShowsItsLink)
{
    writeFile(u"a.html"_s, "<body style=margin:0><a href=in-a style='display:block;height:50px'>a</a>");
    writeFile(u"b.html"_s, "<body style=margin:0><a href=in-b style='display:block;height:50px'>b</a>");
    Page page(u"<frameset cols='50%,50%'><frame name=a src=a.html><frame name=b src=b.html></frameset>"_s);
    MirelPart* frames[] = { page.part()->findFrame(u"a"_s), page.part()->findFrame(u"b"_s) };
    for (MirelPart* frame : frames)
        ASSERT_TRUE(waitUntil([&] { return frame->xmlDocImpl() && frame->xmlDocImpl()->renderer(); }));
    QString status;
    QStringList log;
    for (MirelPart* frame : frames) {
        QObject::connect(frame, &MirelPart::onURL, [&status, &log](const QString& url) {
            status = url;
            log << url.section(u'/', -1);
        });
    }
    // As the window does it: the frame left hears of it before the frame entered gets the move.
    const auto move = [](MirelView* from, MirelView* to) {
        if (from) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(from->viewport(), &leave);
        }
        const QPoint point(5, 5);
        QMouseEvent event(QEvent::MouseMove, point, to->viewport()->mapToGlobal(point), Qt::NoButton, {}, {});
        QApplication::sendEvent(to->viewport(), &event);
        QCoreApplication::sendPostedEvents();
    };

    move(nullptr, frames[0]->view());
    move(frames[0]->view(), frames[1]->view());
    EXPECT_TRUE(status.endsWith(u"in-b")) << log.join(u' ').toStdString();
    move(frames[1]->view(), frames[0]->view());
    EXPECT_TRUE(status.endsWith(u"in-a")) << log.join(u' ').toStdString();
}

// A frame's page may come after the frame has been laid out, and is read, and its scripts run, at the frame's size.
// A side that the style leaves to the page follows the default size, and a frame with no size starts at that size.
TEST(IFrame, GivesAWidgetThatComesLaterTheRoomThatItHas)
{
    const struct {
        const char* html;
        QSize size;
    } cases[] = {
        { "<frameset cols='300,*' frameborder=0><frame id=f><frame></frameset>", { 300, 600 } },
        { "<body style=margin:0><iframe id=f width=250 height=120></iframe>", { 250, 120 } },
        { "<body style=margin:0><iframe id=f width=50% height=100></iframe>", { 400, 100 } },
        { "<body style=margin:0><iframe id=f width=250></iframe>", { 250, 125 } },
        { "<body style=margin:0><iframe id=f height=90></iframe>", { 180, 90 } },
        { "<body style=margin:0><iframe id=f style='width:200px;height:80px;border:7px solid;padding:5px'></iframe>",
            { 200, 80 } },
        { "<body style=margin:0><object id=f type=text/html width=333 height=111></object>", { 333, 111 } },
        { "<body style=margin:0><embed id=f type=text/html height=75>", { 150, 75 } },
        { "<frameset rows='30%,*' frameborder=0><frame><frameset cols='50%,50%'><frame><frame id=f></frameset>"
          "</frameset>",
            { 398, 420 } },
        { "<body style=margin:0><iframe id=f></iframe>", { 300, 150 } },
        { "<body style=margin:0><iframe id=f width=0 height=0></iframe>", { 300, 150 } },
    };
    for (const auto& [html, size] : cases) {
        Page page(QString::fromLatin1(html));
        page.document()->updateLayout();
        auto* frame = dynamic_cast<mirel::RenderPart*>(page.element("f")->renderer());
        ASSERT_TRUE(frame) << html;
        auto* widget = new QWidget(page.view()->viewport());
        frame->setWidget(widget);
        EXPECT_EQ(widget->size(), size) << html;
    }
}

TEST(IFrame, KeepsItsProportionsThroughResizing)
{
    writeFile(u"a.html"_s, "a");
    Page page(u"<body style=margin:0><iframe id=f src=a.html width=200></iframe>"_s);
    for (const char* width : { "199", "198", "0", "200" }) {
        page.element("f")->setAttribute(AttrId::Width, width);
        page.document()->updateLayout();
    }
    EXPECT_EQ(page.box("f").height(), 100);
}

TEST(Object, DescribesItsComponent)
{
    const std::pair<const char*, const char*> cases[] = {
        { "<object id=o data=a type='Application/X-Foo; x=y'>", "a application/x-foo" },
        { "<object id=o data=a type=' Image/PNG '>", "a image/png" },
        { "<object id=o data=a type='\timage/png ; x=y'>", "a image/png" },
        { "<object id=o data=a><embed src=e type=' t\n'></embed>", "e t SRC=\"e\" TYPE=\" t\"" },
        { "<object id=o classid=clsid:D27CDB6E-AE6D-11cf-96B8-444553540000><param name=movie value=m>",
            "dummy application/x-shockwave-flash movie=\"m\"" },
        { "<object id=o classid=other>", "dummy application/x-activex-handler" },
        { "<object id=o classid=other type=' \t'>", "dummy application/x-activex-handler" },
        { "<object id=o><param name=SRC value=p>", "p  SRC=\"p\"" },
        { "<object id=o data=a><embed src=e type=t></embed>", "e t SRC=\"e\" TYPE=\"t\"" },
    };
    for (const auto& [html, expected] : cases) {
        Page page;
        page.part()->setPluginsEnabled(false);
        page.load(QString::fromLatin1(html));
        const DOM::EmbedRequest request = static_cast<DOM::HTMLObjectElementImpl*>(page.element("o"))->embedRequest();
        const QStringList own = request.params.first(request.params.size() - 4);
        EXPECT_EQ((QStringList { request.url, request.serviceType } + own).join(u' '), expected) << html;
    }
}

TEST(Object, ShowsAPageOrWithoutPluginsItsContent)
{
    writeFile(u"red.html"_s, "<body bgcolor=red><object data=index.html width=9 height=9></object>");
    const QString html = u"<body style=margin:0><object data=red.html width=50 height=50>"
                         "<span style=color:blue>x</span></object>"_s;
    writeFile(u"index.html"_s, html.toUtf8());
    Page page(html);
    EXPECT_TRUE(waitUntil([&] { return page.pixel(40, 40) == u"#ff0000"; }));
    EXPECT_EQ(page.part()->findChildren<MirelPart*>().size(), 1);

    page.part()->setPluginsEnabled(false);
    page.load(html);
    EXPECT_EQ(page.pixel(5, 5) + page.pixel(40, 40), "#0000ff#ffffff");
}

// The page of a picture is laid out at the size of the object's box, and so needs no bars for a picture that fits it,
// whether or not the type was given and the picture is at hand.
TEST(Object, ShowsAPictureThatFitsItsBoxWithoutBars)
{
    writeFile(u"a.png"_s, plainImage(100, 50, Qt::red));
    const char* objects[] = {
        "<object id=o data=a.png width=100 height=50></object>",
        "<object id=o data=a.png type=image/png width=100 height=50></object>",
        "<embed id=o src=a.png width=100 height=50>",
    };
    for (const char* object : objects) {
        for (const char* before : { "", "<img src=a.png>" }) {
            const QString html = u"<body style=margin:0>"_s + QString::fromLatin1(before) + QString::fromLatin1(object);
            Page page(html);
            const auto* box = dynamic_cast<mirel::RenderPart*>(page.element("o")->renderer());
            ASSERT_TRUE(box) << html;
            ASSERT_TRUE(waitUntil([box] {
                const MirelView* view = box->childView();
                const auto* shown = view && view->part() ? view->part()->xmlDocImpl() : nullptr;
                return shown && shown->findElement(DOM::TagId::Img) && view->contentsWidth() == 100;
            })) << html;
            for (int i = 0; i < 10; ++i)
                runEventLoopTurn();
            const MirelView* view = box->childView();
            EXPECT_EQ(view->size(), QSize(100, 50)) << html;
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible() || view->verticalScrollBar()->isVisible()) << html;
        }
    }
}

// Asked for again, an object shows what it was asked for even when that is what it showed before it went elsewhere.
TEST(Object, SettingItsDataAgainBringsBackItsPage)
{
    writeFile(u"red.html"_s, "<body bgcolor=red>");
    writeFile(u"blue.html"_s, "<body bgcolor=blue>");
    for (const AttrId changed : { AttrId::Data, AttrId::Type }) {
        Page page(u"<body style=margin:0><object id=o data=red.html type=text/html width=50 height=50></object>"_s);
        ASSERT_TRUE(waitUntil([&] { return page.pixel(10, 10) == u"#ff0000"; }));
        MirelPart* inner = page.part()->findChildren<MirelPart*>().first();
        inner->openURL(inner->completeURL(u"blue.html"_s));
        ASSERT_TRUE(waitUntil([&] { return page.pixel(10, 10) == u"#0000ff"; }));

        page.element("o")->setAttribute(changed, changed == AttrId::Data ? "red.html" : "text/html");
        EXPECT_TRUE(waitUntil([&] { return page.pixel(10, 10) == u"#ff0000"; })) << int(changed);
    }
}

// The user's new settings reach every page that the view shows, the pages of objects as well as those of frames.
TEST(Object, ItsPageTakesNewSettingsAsAFrameDoes)
{
    writeFile(u"inner.html"_s, "inner");
    auto configure = [](bool scripts, bool images) {
        VGlobal::config()->setGroup(u"Java/JavaScript Settings"_s);
        VGlobal::config()->writeEntry(u"EnableJavaScript"_s, scripts);
        VGlobal::config()->setGroup(u"HTML Settings"_s);
        VGlobal::config()->writeEntry(u"AutoLoadImages"_s, images);
    };
    configure(true, true);
    Page page;
    page.part()->reparseConfiguration();
    page.load(u"<iframe src=inner.html></iframe><object data=inner.html type=text/html></object>"
              "<embed src=inner.html type=text/html>"_s);
    auto children = [&] { return page.part()->findChildren<MirelPart*>(); };
    ASSERT_TRUE(waitUntil([&] {
        return children().size() == 3 && std::ranges::all_of(children(), [](MirelPart* child) {
            return child->xmlDocImpl() && child->jScriptEnabled() && child->autoloadImages();
        });
    }));

    configure(false, false);
    page.part()->reparseConfiguration();
    for (const MirelPart* child : children()) {
        EXPECT_FALSE(child->jScriptEnabled()) << child->url().url().toStdString();
        EXPECT_FALSE(child->autoloadImages()) << child->url().url().toStdString();
    }
    configure(false, true);
    page.part()->reparseConfiguration();
}

// The size of an object without a type waits for the answer that tells what it holds; what it then loads does not.
TEST(Object, ThePageCompletesOnceEachObjectKnowsItsTypeOrHasFailed)
{
    for (const bool fails : { false, true }) {
        HttpServer server;
        server.serve("/page.html", "<style>object { width: 100% }</style><body><object id=o data=a.svg></object>");
        server.hold("/a.svg");
        Page page;
        MirelPart* part = page.part();
        part->openURL(server.url(u"/page.html"_s));
        ASSERT_TRUE(waitUntil([&] { return !server.held().isEmpty(); })) << fails;
        runEventLoopTurn();
        EXPECT_FALSE(part->isComplete()) << fails;
        if (fails)
            server.held().first().reset();
        else
            server.held().first().reply("<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml");
        EXPECT_TRUE(waitUntil([&] { return part->isComplete(); })) << fails;
        if (!fails) {
            EXPECT_EQ(page.box("o").size(), QSize(784, 392));
        }
    }
}

TEST(Object, TakesNoRoomWithDisplayNone)
{
    Page page(u"<body style=margin:0><style>.h { display: none; width: 50px; height: 50px }</style>"
              "<object class=h data=a type=t></object><embed class=h src=a type=t></embed>"
              "<applet class=h code=A></applet><div id=d>x</div>"_s);
    EXPECT_EQ(page.box("d").top(), 0);
    EXPECT_TRUE(page.view()->viewport()->findChildren<QWidget*>().isEmpty());
}

TEST(Embed, OpensAtMostOnePluginPage)
{
    struct NoComponents : MirelPart {
        ReadOnlyPart* createPart(QWidget*, const char*, QObject*, const char*, const QString&, QString&, QStringList&,
            const QStringList&) override
        {
            return nullptr;
        }
    } part;
    QList<Host::Request> windows;
    QObject::connect(part.browserExtension(),
        qOverload<const VURL&, const Segmal::URLArgs&>(&Segmal::BrowserExtension::createNewWindow),
        [&](const VURL& url, const Segmal::URLArgs& args) {
            windows << Host::Request { url, args };
        });
    const auto load = [&] {
        part.begin(VURL("http://h/"));
        part.write(u"<body>"_s + u"<embed src=a type=t pluginspage=get></embed>"_s.repeated(3));
        part.end();
    };
    load();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].url.url(), "http://h/get");
    part.browserExtension()->setURLArgs(windows[0].args);
    load();
    EXPECT_EQ(windows.size(), 1);
}

TEST(Applet, IsAPlaceholderOfItsSize)
{
    for (const bool java : { false, true }) {
        Page page;
        page.part()->setJavaEnabled(java);
        page.load(u"<applet id=a code=A width=200 height=100><param name=n value=v></applet><applet id=b></applet>"_s);
        EXPECT_EQ(page.box("a").size(), QSize(200, 100));
        EXPECT_STREQ(page.element("a")->renderer()->renderName(), java ? "RenderApplet" : "RenderEmptyApplet");
        EXPECT_FALSE(page.element("b")->renderer());
    }
}

// Content of a flow that has no room is not shown; a widget that was placed while the flow still had room goes out of
// sight with it, whichever box took the room away: the flow's own margin, or the padding or width of a box around it,
// which leave it no width at all rather than the width it had before. A relatively positioned box in that content is
// hidden too. With the room back, the widget is back at its place.
TEST(IFrame, HidesItsWidgetWhenItsFlowLosesItsRoom)
{
    const struct {
        const char* content;
        const char* id;
        const char* style;
    } cases[] = {
        { "<iframe id=w src=a.html width=200 height=100></iframe>", "l", "margin-left: 17px" },
        { "<iframe id=w src=a.html width=200 height=100></iframe>", "u", "padding-left: 60px" },
        { "<iframe id=w src=a.html width=200 height=100></iframe>", "d", "float: left; width: 30px" },
        { "<input id=w>", "l", "margin-left: 17px" },
        { "<span style=position:relative><iframe id=w src=a.html width=20 height=10></iframe></span>", "l",
            "margin-left: 17px" },
        { "<div style=position:relative><p><input id=w></div>", "u", "padding-left: 60px" },
    };
    writeFile(u"a.html"_s, "<body bgcolor=red>");
    for (const auto& c : cases) {
        Page page(u"<body style=margin:0><div id=d style='float:left;width:57px'><ul id=u><li id=l>%1</ul></div>"_s.arg(
            QString::fromUtf8(c.content)));
        const auto widgetGeometry = [&page] {
            page.document()->updateLayout();
            runEventLoopTurn();
            const QWidget* widget = static_cast<mirel::RenderWidget*>(page.element("w")->renderer())->widget();
            return widget->isHidden() ? QRect() : widget->geometry();
        };
        const QRect shown = widgetGeometry();
        EXPECT_FALSE(shown.isNull()) << c.content << c.id;
        const QString style = page.element(c.id)->getAttribute(AttrId::Style).string();
        page.element(c.id)->setAttribute(AttrId::Style, c.style);
        EXPECT_TRUE(widgetGeometry().isNull()) << c.content << c.id;
        EXPECT_EQ(page.box("l").width(), 0) << c.content << c.id;
        page.element(c.id)->setAttribute(AttrId::Style, style);
        EXPECT_EQ(widgetGeometry(), shown) << c.content << c.id;
    }
}

} // namespace
