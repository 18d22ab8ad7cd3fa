#include "dropin/gui/vaction.h"
#include "dropin/gui/viconloader.h"
#include "dropin/gui/vmessagebox.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/limits.h"
#include "mirel/mirel_image.h"
#include "mirel/mirel_pagecache.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/renderwidget.h"
#include "tests/support/host.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

struct ChildParts : testing::Test {
    ChildParts()
    {
        server.onOther([](const HttpExchange& exchange) { exchange.reply(exchange.request.path); });
        server.serve("/", "<frameset cols=*,*><frame name=a src=a><frame name=outer src=inner></frameset>");
        server.serve("/inner", "<frameset rows=*,*><frame name=b src=b><frame src=c></frameset>");
    }
    void open(const char* path) { page.open(server.url(QString::fromLatin1(path)).url()); }
    MirelPart* frameB() const { return part->findFrame(u"outer"_s)->findFrame(u"b"_s); }
    bool waitForB(const char* path)
    {
        return waitUntil([&] { return part->isComplete() && frameB()->url().path() == QLatin1StringView(path); });
    }

    HttpServer server;
    Page page;
    MirelPart* part = page.part();
    Host host { part };
};

TEST_F(ChildParts, AFramesetCompletesOnceWhateverBecomesOfItsFrames)
{
    writeFile(u"a.html"_s, "a");
    writeFile(u"refresh.html"_s, "<meta http-equiv=refresh content=999>");
    page.open(writeFile(u"set.html"_s,
        "<frameset cols=*,*,*,*,*><frame name=a src=a.html><frame><frame src=missing><frame src=set.html#x>"
        "<frame src=refresh.html></frameset>"));
    runEventLoopTurn();
    EXPECT_EQ(host.takeEvents(), "started completed");
    EXPECT_EQ(part->frameNames().first(3), (QStringList { u"a"_s, u"<!--frame 1-->"_s, u"<!--frame 2-->"_s }));
    EXPECT_FALSE(part->frames()[3]);
    EXPECT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(part->actionCollection()->action("saveFrame")->isEnabled());
}

// A name that another frame has, or that the part would make up itself, must not take that frame's page.
TEST_F(ChildParts, FramesOfOneNameEachShowTheirOwnPage)
{
    for (const QString& file : { u"a.html"_s, u"b.html"_s, u"c.html"_s, u"d.html"_s })
        writeFile(file, file.toLatin1());
    const struct {
        const char* page;
        QStringList shown;
    } cases[] = {
        { "<iframe name=x src=a.html></iframe><iframe name=x src=b.html></iframe><iframe src=c.html></iframe>"
          "<iframe name='<!--frame 1-->' src=d.html></iframe>",
            { u"a.html"_s, u"b.html"_s, u"c.html"_s, u"d.html"_s } },
        { "<frameset cols=*,*,*><frame name='<!--frame 1-->' src=a.html><frame src=b.html><frame name=a src=c.html>"
          "</frameset>",
            { u"a.html"_s, u"b.html"_s, u"c.html"_s } },
    };
    const auto shownFiles = [&] {
        QStringList urls;
        for (const Segmal::ReadOnlyPart* frame : part->frames())
            urls << (frame ? frame->url().fileName() : QString());
        return urls;
    };
    for (int index = 0; const auto& [markup, shown] : cases) {
        page.open(writeFile(u"names%1.html"_s.arg(index++), markup));
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); })) << markup;
        EXPECT_EQ(shownFiles(), shown) << markup;
        const QStringList names = part->frameNames();
        EXPECT_EQ(QSet(names.begin(), names.end()).size(), shown.size()) << markup;
    }

    // A frame without a source has no page, and another may take its name before it gets one.
    page.open(writeFile(u"late.html"_s, "<iframe id=late name=x></iframe><iframe name=x src=b.html></iframe>"));
    page.element("late")->setAttribute(DOM::AttrId::Src, "a.html");
    page.document()->updateRendering();
    EXPECT_TRUE(waitUntil([&] {
        return part->isComplete() && shownFiles() == QStringList { u"b.html"_s, u"a.html"_s };
    })) << shownFiles().join(u' ').toStdString();
    EXPECT_EQ(part->findFrame(u"x"_s)->url().fileName(), u"b.html"_s);
}

TEST_F(ChildParts, ALinkLoadsOnceInTheFrameThatItNamesAndMakesAHistoryEntry)
{
    open("/");
    host.takeEvents();
    part->findFrame(u"a"_s)->urlSelected(u"x"_s, Qt::LeftButton, {}, u"b"_s);
    ASSERT_TRUE(waitForB("/x"));
    EXPECT_EQ(host.takeEvents(), "notify started completed");
    EXPECT_EQ(server.requestsFor("/x").size(), 1);
    EXPECT_TRUE(host.requests.isEmpty());

    for (const QString& target : { u"_TOP"_s, u"nowhere"_s }) {
        frameB()->urlSelected(u"y"_s, Qt::LeftButton, {}, target);
        ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
        EXPECT_EQ(host.requests.takeFirst().args.frameName, target);
    }
}

TEST_F(ChildParts, TheHistoryRestoresEachFrameWithoutFetching)
{
    server.serve("/x", "/x", "text/html", { "Cache-Control: no-store" });
    open("/");
    const QByteArray atB = host.saveState();
    frameB()->urlSelected(u"x"_s);
    ASSERT_TRUE(waitForB("/x"));
    const QByteArray atX = host.saveState();

    host.restoreState(atB);
    EXPECT_TRUE(waitForB("/b"));
    open("/elsewhere");
    const qsizetype requestCount = server.requests().size();
    host.restoreState(atX);
    ASSERT_TRUE(waitForB("/x"));
    EXPECT_EQ(server.requests().size(), requestCount);
    page.document()->updateLayout();
    EXPECT_TRUE(waitUntil([&] { return frameB()->view()->isVisible(); }));

    // A frame left before the page that it was restoring came keeps that page in the history.
    for (size_t index = 0; index <= MirelPageCache::maxEntries; ++index)
        open(QByteArray("/push").append(QByteArray::number(index))); // Out of the page cache.
    server.hold("/x");
    host.restoreState(atX);
    ASSERT_TRUE(waitUntil([&] { return !server.held().isEmpty() && part->findFrame(u"outer"_s)->docImpl(); }));
    part->closeURL();
    const QByteArray leftEarly = host.saveState();
    // So does the entry that a link into that frame then leaves.
    QByteArray leftByLink;
    const QMetaObject::Connection saveOnNotify = QObject::connect(part->browserExtension(),
        &Segmal::BrowserExtension::openURLNotify, &host, [&] { leftByLink = host.saveState(); });
    // Frame a may have been stopped before its own page came, so the link names its page in full.
    part->findFrame(u"a"_s)->urlSelected(server.url(u"/y"_s).url(), Qt::LeftButton, {}, u"b"_s);
    ASSERT_TRUE(waitForB("/y"));
    QObject::disconnect(saveOnNotify);
    server.serve("/x", "/x", "text/html", { "Cache-Control: no-store" });
    for (const QByteArray& state : { leftEarly, leftByLink }) {
        host.restoreState(state);
        EXPECT_TRUE(waitForB("/x"));
        open("/elsewhere");
    }

    // Frames that were restored for a page that is then not shown go with it.
    open("/elsewhere");
    host.restoreState(atX);
    open("/third");
    EXPECT_TRUE(part->frames().isEmpty());
}

// A page that comes back from the network may no longer hold a frame that the history restored for it, as when its
// script names a frame anew at each load. That frame is not in the page, nor in what the history next keeps of it,
// and the page's new frame takes its place in the order of the page.
TEST_F(ChildParts, AFrameThatThePageNoLongerHoldsGoesWhenItComesBack)
{
    const struct {
        const char* before;
        const char* after;
        QStringList frames;
    } cases[] = {
        { "<iframe name=kept src=a></iframe><iframe name=first src=b></iframe>",
            "<iframe name=kept src=a></iframe><iframe name=second src=b></iframe>", { u"kept"_s, u"second"_s } },
        { "<iframe name=first src=b></iframe><iframe name=kept src=a></iframe>",
            "<iframe name=second src=b></iframe><iframe name=kept src=a></iframe>", { u"second"_s, u"kept"_s } },
    };
    const QByteArrayList noStore { "Cache-Control: no-store" };
    for (const auto& each : cases) {
        const QStringList& frames = each.frames;
        SCOPED_TRACE(each.after);
        server.serve("/changing", each.before, "text/html", noStore);
        open("/changing");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        const QByteArray state = host.saveState();
        server.serve("/changing", each.after, "text/html", noStore);
        for (size_t index = 0; index <= MirelPageCache::maxEntries; ++index)
            open(QByteArray("/push").append(QByteArray::number(index))); // Out of the page cache.

        host.restoreState(state);
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && part->frameNames() == frames; }))
            << part->frameNames().join(u' ').toStdString();
        // The page as it is shown comes back with what its frames showed.
        const auto kept = [&] { return qobject_cast<MirelPart*>(part->frames().value(frames.indexOf(u"kept"_s))); };
        kept()->urlSelected(u"x"_s);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && kept()->url().path() == u"/x"; }));
        const QByteArray again = host.saveState();
        kept()->urlSelected(u"y"_s);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && kept()->url().path() == u"/y"; }));
        host.restoreState(again);
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && kept()->url().path() == u"/x"; }))
            << kept()->url().path().toStdString();
        EXPECT_EQ(part->frameNames(), frames);
        open("/elsewhere");
        host.restoreState(again);
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && part->frameNames() == frames; }))
            << part->frameNames().join(u' ').toStdString();
        EXPECT_FALSE(part->findFrame(u"first"_s)); // Nor was it brought back again.
    }
}

// A sheet that comes after a frame gives the frame's element a new box. Brought back by the history, the frame keeps
// the page and the form contents that the history restored in it, and fetches nothing, also when the user had gone
// to another page in the frame.
TEST_F(ChildParts, AFrameRestyledAsItsPageComesBackKeepsWhatTheHistoryRestored)
{
    server.serve("/typed", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve("/next", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    const char* const restyled[] = {
        "<div>x<iframe name=f src=typed></iframe></div><style>div { display: table }</style>",
        "<iframe name=f src=typed></iframe><style>iframe { display: block }</style>",
        "<img align=left><style>body { display: table }</style><iframe name=f src=typed></iframe>",
    };
    for (const char* markup : restyled) {
        for (const char* framePath : { "/typed", "/next" }) {
            SCOPED_TRACE((QByteArray(markup) + " showing " + framePath).constData());
            server.serve("/restyled", markup);
            open("/restyled");
            ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
            MirelPart* frame = part->findFrame(u"f"_s);
            frame->openURL(server.url(QString::fromLatin1(framePath)));
            ASSERT_TRUE(
                waitUntil([&] { return frame->isComplete() && frame->url().path() == QLatin1StringView(framePath); }));
            ASSERT_TRUE(frame->xmlDocImpl());
            frame->xmlDocImpl()->getElementById(u"i"_s)->setAttribute(DOM::AttrId::Value, "typed");
            const QStringList formState = frame->xmlDocImpl()->state();
            const QByteArray state = host.saveState();

            open("/elsewhere");
            const qsizetype requestCount = server.requests().size();
            host.restoreState(state);
            ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findFrame(u"f"_s); }));
            frame = part->findFrame(u"f"_s);
            ASSERT_TRUE(frame->xmlDocImpl());
            EXPECT_EQ(frame->url().path(), QLatin1StringView(framePath));
            EXPECT_EQ(frame->xmlDocImpl()->state(), formState);
            EXPECT_EQ(server.requests().size(), requestCount);
        }
    }
}

// Brought back by the history, a frame may begin its page before the element that shows it is read again, as the
// page cache hands out a long page in pieces. The frame's page still gets the margins that the element asks for, and
// a sheet of that page still has the last word.
TEST_F(ChildParts, AFrameThatComesBackBeforeItsElementKeepsTheElementsMargins)
{
    server.serve("/framed", "<p>text");
    server.serve("/sheeted", "<style>body { margin: 7px }</style><p>text");
    const std::pair<const char*, QPoint> frames[] = {
        { "<iframe name=f src=framed marginwidth=3 marginheight=5>", QPoint(3, 5) },
        { "<iframe name=f src=framed>", QPoint(0, 0) },
        { "<iframe name=f src=sheeted marginwidth=3 marginheight=5>", QPoint(7, 7) },
    };
    const auto bodyPosition = [&] {
        auto* document = dynamic_cast<DOM::HTMLDocumentImpl*>(part->findFrame(u"f"_s)->xmlDocImpl());
        document->updateLayout();
        const mirel::RenderObject* body = document->body()->renderer();
        return QPoint(body->xPos(), body->yPos());
    };
    for (int index = 0; const auto& [frame, position] : frames) {
        SCOPED_TRACE(frame);
        const QByteArray path = "/long" + QByteArray::number(index++);
        server.serve(path, "<p>" + QByteArray(30000, 'x') + frame);
        open(path.constData());
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        EXPECT_EQ(bodyPosition(), position);
        const QByteArray state = host.saveState();

        open("/elsewhere");
        host.restoreState(state);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findFrame(u"f"_s); }));
        EXPECT_EQ(bodyPosition(), position);
    }
}

// Changes that the page makes to a frame's element, and whether the frame loads its source again after each.
struct FrameElementChange {
    std::function<void(Page&)> change;
    bool loadsAgain;
};

std::vector<FrameElementChange> frameElementChanges()
{
    return {
        { [](Page& page) {
             int code = 0;
             const DOM::Ref<DOM::NodeImpl> frame = page.element("f");
             page.element("d")->removeChild(frame.get(), code);
             page.element("d")->appendChild(frame.get(), code);
         },
            true },
        { [](Page& page) { page.element("f")->setAttribute(DOM::AttrId::Src, "typed"); }, true },
        { [](Page& page) { page.element("f")->setAttribute(DOM::AttrId::Style, "display: block"); }, false },
        { [](Page& page) {
             page.element("f")->setAttribute(DOM::AttrId::Style, "display: none");
             page.document()->updateLayout();
             page.element("f")->setAttribute(DOM::AttrId::Style, "");
         },
            false },
        { [](Page& page) {
             page.element("d")->setAttribute(DOM::AttrId::Style, "display: none");
             page.document()->updateLayout();
             page.element("d")->setAttribute(DOM::AttrId::Style, "display: block");
         },
            false },
    };
}

// Once the page that came back has completed, a frame whose element is moved or pointed at its page again loads that
// page again, and one that is restyled or hidden and shown keeps it, as on a page loaded afresh.
TEST_F(ChildParts, AFrameChangedAfterItsPageCameBackLoadsAgainOnlyWhenMoved)
{
    server.serve("/typed", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve(
        "/framing", "<div id=d><iframe id=f name=f src=typed></iframe></div><style>div { display: table }</style>");
    for (int index = 0; const FrameElementChange& item : frameElementChanges()) {
        SCOPED_TRACE(index++);
        const bool loadsAgain = item.loadsAgain;
        open("/framing");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        part->findFrame(u"f"_s)->xmlDocImpl()->getElementById(u"i"_s)->setAttribute(DOM::AttrId::Value, "typed");
        const QByteArray state = host.saveState();
        open("/elsewhere");
        host.restoreState(state);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findFrame(u"f"_s); }));
        const QStringList formState = part->findFrame(u"f"_s)->xmlDocImpl()->state();

        const qsizetype requestCount = server.requests().size();
        item.change(page);
        page.document()->updateLayout();
        if (loadsAgain) {
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requestCount && part->isComplete(); }));
        }
        const auto frame = [&] { return part->findFrame(u"f"_s); };
        ASSERT_TRUE(waitUntil([&] {
            const auto* box = dynamic_cast<mirel::RenderWidget*>(page.element("f")->renderer());
            return part->isComplete() && frame() && frame()->isComplete() && frame()->xmlDocImpl() && box
                && box->widget() == frame()->view();
        }));
        runEventLoopTurn();
        EXPECT_EQ(frame()->xmlDocImpl()->state(), loadsAgain ? QStringList { u"text:0:default."_s } : formState);
        EXPECT_EQ(server.requests().size(), requestCount + (loadsAgain ? 1 : 0));
    }
}

// A frame whose element a script restyles, or hides and shows again, still shows the page that the user went to in
// it, with what was typed there; one that is moved loads its source again.
TEST_F(ChildParts, AFrameRestyledByTheHostPageKeepsThePageTheUserWentTo)
{
    server.serve("/typed", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve("/next", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve("/framing", "<div id=d><iframe id=f name=f src=typed></iframe></div>");
    for (int index = 0; const FrameElementChange& item : frameElementChanges()) {
        SCOPED_TRACE(index++);
        const bool loadsAgain = item.loadsAgain;
        open("/framing");
        const auto frame = [&] { return part->findFrame(u"f"_s); };
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && frame(); }));
        const QPointer<MirelPart> before = frame();
        before->urlSelected(u"next"_s);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && before->url().path() == u"/next"_s; }));
        before->xmlDocImpl()->getElementById(u"i"_s)->setAttribute(DOM::AttrId::Value, "typed");
        const QStringList formState = before->xmlDocImpl()->state();

        const qsizetype requestCount = server.requests().size();
        item.change(page);
        page.document()->updateLayout();
        const QString shown = loadsAgain ? u"/typed"_s : u"/next"_s;
        ASSERT_TRUE(waitUntil([&] {
            const auto* box = dynamic_cast<mirel::RenderWidget*>(page.element("f")->renderer());
            return part->isComplete() && frame() && frame()->isComplete() && frame()->url().path() == shown
                && frame()->xmlDocImpl() && box && box->widget() == frame()->view();
        }));
        runEventLoopTurn();
        ASSERT_TRUE(frame());
        if (!loadsAgain) {
            EXPECT_EQ(frame(), before.data());
            EXPECT_EQ(frame()->xmlDocImpl()->state(), formState);
            EXPECT_EQ(server.requests().size(), requestCount);
        }
    }
}

// A frame that the page's sheets hide stays hidden while the page runs on, as when the user shows it again later.
// It keeps the page that the user went to in it, however often it is hidden and shown, and leaves nothing behind;
// a source set while it is hidden or as its box is rebuilt loads as ever.
TEST_F(ChildParts, AFrameHiddenWhileThePageRunsOnKeepsItsPage)
{
    server.serve("/typed", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve("/next", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve("/other", "<input id=i value=other>", "text/html", { "Cache-Control: no-store" });
    server.serve("/hiding",
        "<style>.h { display: none } .d iframe { display: none } .b iframe { display: block }</style>"
        "<div id=d><iframe id=f name=f src=typed></iframe></div>");
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    const auto shownPath = [&] {
        const auto* box = dynamic_cast<mirel::RenderWidget*>(page.element("f")->renderer());
        return frame() && box && box->widget() == frame()->view() ? frame()->url().path() : QString();
    };
    const auto settle = [&] {
        page.document()->updateLayout();
        for (int turn = 0; turn < 3; ++turn)
            runEventLoopTurn();
    };
    const struct {
        const char* id;
        DOM::AttrId attr;
        const char* hidden;
        const char* shown;
        const char* source; // Set while hidden, or with the change that shows the frame.
    } cases[] = {
        { "f", DOM::AttrId::Class, "h", "", nullptr },
        { "d", DOM::AttrId::Class, "d", "", nullptr },
        { "d", DOM::AttrId::Style, "display: none", "display: table", nullptr },
        { "f", DOM::AttrId::Style, "display: none", "float: left", nullptr },
        { "f", DOM::AttrId::Class, "h", "", "other" },
        { "d", DOM::AttrId::Class, "", "b", "other" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.id) + ' ' + item.hidden + " / " + item.shown);
        open("/hiding");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && frame(); }));
        const QPointer<MirelPart> before = frame();
        before->urlSelected(u"next"_s);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && before && before->url().path() == u"/next"_s; }));
        before->xmlDocImpl()->getElementById(u"i"_s)->setAttribute(DOM::AttrId::Value, "typed");
        const qsizetype requestCount = server.requests().size();
        const qsizetype objectCount = part->findChildren<QObject*>().size();

        for (int cycle = 0; cycle < 3; ++cycle) {
            page.element(item.id)->setAttribute(item.attr, item.hidden);
            settle();
            page.element(item.id)->setAttribute(item.attr, item.shown);
            settle();
            page.element(item.id)->setAttribute(item.attr, "");
            settle();
        }
        ASSERT_TRUE(before);
        ASSERT_EQ(frame(), before.data());
        EXPECT_EQ(shownPath(), u"/next"_s);
        EXPECT_EQ(frame()->xmlDocImpl()->state(), QStringList { u"text:0:typed."_s });
        EXPECT_EQ(server.requests().size(), requestCount);
        EXPECT_EQ(part->findChildren<QObject*>().size(), objectCount);
        EXPECT_EQ(part->frameNames(), QStringList { u"f"_s });

        if (item.source) {
            page.element(item.id)->setAttribute(item.attr, item.hidden);
            settle();
            page.element("f")->setAttribute(DOM::AttrId::Src, item.source);
            page.element(item.id)->setAttribute(item.attr, item.shown);
            settle();
            EXPECT_TRUE(waitUntil([&] { return shownPath() == u"/other"_s && frame()->isComplete(); }));
        }
    }
}

// An inline frame loads its page while it is hidden. Shown at last, it keeps that page and what was typed in it, and
// fetches nothing more, whether its source came with the page or from a script while it was hidden.
TEST_F(ChildParts, AHiddenFrameShownKeepsThePageItLoaded)
{
    server.serve("/typed", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    const struct {
        const char* markup;
        const char* shown; // The element whose style shows the frame.
        const char* style;
        bool sourceLater;
    } cases[] = {
        { "<iframe id=f name=f src=typed style=display:none></iframe>", "f", "display: block", false },
        { "<iframe id=f name=f style=display:none></iframe>", "f", "display: inline", true },
        { "<div id=d style=display:none><iframe id=f name=f></iframe></div>", "d", "display: block", true },
        { "<div id=d style=display:none><iframe id=f name=f src=typed></iframe></div>", "d", "", false },
        { "<iframe id=f name=f style=visibility:hidden></iframe>", "f", "visibility: visible", true },
    };
    for (int index = 0; const auto& [markup, shown, style, sourceLater] : cases) {
        SCOPED_TRACE(markup);
        const QByteArray path = "/hidden" + QByteArray::number(index++);
        server.serve(path, markup);
        open(path.constData());
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        if (sourceLater)
            page.element("f")->setAttribute(DOM::AttrId::Src, "typed");
        page.document()->updateLayout();
        const auto frame = [&] { return part->findFrame(u"f"_s); };
        ASSERT_TRUE(waitUntil([&] { return frame() && frame()->isComplete() && frame()->xmlDocImpl(); }));
        DOM::ElementImpl* input = frame()->xmlDocImpl()->getElementById(u"i"_s);
        ASSERT_TRUE(input) << frame()->url().url().toStdString();
        input->setAttribute(DOM::AttrId::Value, "typed");
        const QStringList formState = frame()->xmlDocImpl()->state();
        const qsizetype requestCount = server.requests().size();

        page.element(shown)->setAttribute(DOM::AttrId::Style, style);
        page.document()->updateLayout();
        ASSERT_TRUE(waitUntil([&] {
            const auto* box = dynamic_cast<mirel::RenderWidget*>(page.element("f")->renderer());
            return part->isComplete() && frame() && frame()->isComplete() && frame()->xmlDocImpl() && box
                && box->widget() == frame()->view();
        }));
        runEventLoopTurn();
        EXPECT_EQ(frame()->xmlDocImpl()->state(), formState);
        EXPECT_EQ(server.requests().size(), requestCount);
    }
}

// A new inline frame that takes the name of a hidden one just removed shows a page of its own, as it would in place of
// a shown one.
TEST_F(ChildParts, AFrameInPlaceOfARemovedHiddenOneLoadsItsOwnPage)
{
    server.serve("/typed", "<input id=i value=default>", "text/html", { "Cache-Control: no-store" });
    server.serve("/replaced", "<div id=d><iframe id=f name=f src=typed style=display:none></iframe></div>");
    open("/replaced");
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && frame() && frame()->isComplete(); }));
    frame()->xmlDocImpl()->getElementById(u"i"_s)->setAttribute(DOM::AttrId::Value, "typed");

    int code = 0;
    const DOM::Ref<DOM::NodeImpl> hidden = page.element("f");
    page.element("d")->removeChild(hidden.get(), code);
    const DOM::Ref<DOM::ElementImpl> replacement = page.document()->createElement(u"iframe"_s);
    replacement->setAttribute(DOM::AttrId::Name, "f");
    replacement->setAttribute(DOM::AttrId::Src, "typed");
    page.element("d")->appendChild(replacement.get(), code);
    page.document()->updateLayout();
    ASSERT_TRUE(waitUntil([&] {
        const auto* box = dynamic_cast<mirel::RenderWidget*>(replacement->renderer());
        return part->isComplete() && frame() && frame()->isComplete() && box && box->widget() == frame()->view();
    }));
    EXPECT_EQ(frame()->xmlDocImpl()->state(), QStringList { u"text:0:default."_s });
    EXPECT_EQ(server.requestsFor("/typed").size(), 2);
}

// A hidden inline frame that is shown while its page is still on its way waits for that page: it is fetched once.
TEST_F(ChildParts, AFrameShownBeforeItsPageCameFetchesItOnce)
{
    server.hold("/slow");
    server.serve("/waiting", "<iframe id=f name=f style=display:none></iframe>");
    open("/waiting");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    page.element("f")->setAttribute(DOM::AttrId::Src, "slow");
    page.document()->updateLayout();
    ASSERT_TRUE(waitUntil([&] { return server.held().size() == 1; }));

    page.element("f")->setAttribute(DOM::AttrId::Style, "display: block");
    page.document()->updateLayout();
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    qsizetype answered = 0;
    ASSERT_TRUE(waitUntil([&] {
        while (answered < server.held().size())
            server.held()[answered++].reply("<p>slow");
        const auto* box = dynamic_cast<mirel::RenderWidget*>(page.element("f")->renderer());
        return part->isComplete() && frame() && frame()->isComplete() && box && box->widget() == frame()->view();
    }));
    EXPECT_EQ(frame()->url().path(), u"/slow"_s);
    EXPECT_EQ(server.requestsFor("/slow").size(), 1);
}

// The page's own fetch for an object or inline frame that fails before any of it has come leaves the object empty in
// its place, whether the page gave its type or not, as often as the page has them. What fails after its first data,
// a frame of a frameset and the page itself still tell the user.
TEST_F(ChildParts, AnObjectWhoseSourceFailsAtOnceShowsNoBox)
{
    const QByteArray picture = plainImage(60, 60, Qt::red);
    server.on("/gone", [](const HttpExchange& exchange) { exchange.reset(); });
    const auto cutAfter = [&](const QByteArray& type, const QByteArray& beginning) {
        return [=](const HttpExchange& exchange) {
            exchange.write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: 9999\r\n\r\n" + beginning);
            QTimer::singleShot(50, [exchange] { exchange.reset(); });
        };
    };
    server.on("/cut", cutAfter("text/html", "<p>the beginning"));
    server.on("/cut.png", cutAfter("image/png", picture.first(40)));
    const QString local = writeFile(u"objects.html"_s,
        "<p>x<object type=text/html data=nothing-here.html width=60 height=60></object>"
        "<embed type=image/png src=none.png width=60 height=60>");
    const struct {
        const char* markup; // Null: the page itself is the one that fails.
        qsizetype boxes;
        bool local = false;
    } cases[] = {
        { "<p><object type=text/html data=gone></object><object type=text/html data=gone></object>", 0 },
        { "<p><embed type=image/png src=gone><embed type=image/png src=gone><object type=image/png data=gone></object>",
            0 },
        { nullptr, 0, true },
        { "<p><object data=gone width=60 height=60></object><iframe src=gone></iframe><embed src=gone width=60 "
          "height=60>",
            0 },
        { "<p><object type=text/html data=cut></object>", 1 },
        { "<p><iframe src=cut></iframe>", 1 },
        { "<p><embed type=image/png src=cut.png>", 1 },
        { "<p><img src=cut.png><embed type=image/png src=cut.png>", 1 },
        { "<frameset cols=*,*><frame src=a><frame src=gone></frameset>", 1 },
        { nullptr, 1 },
    };
    for (int index = 0; const auto& item : cases) {
        SCOPED_TRACE(item.markup ? item.markup : item.local ? "local" : "page");
        const QByteArray path = "/failing" + QByteArray::number(index++);
        if (item.markup)
            server.serve(path, item.markup);
        host.boxes.clear();
        if (item.local)
            page.open(local);
        else
            open(item.markup ? path.constData() : "/gone");
        ASSERT_TRUE(waitUntil([&] {
            const QList<MirelPart*> children = part->findChildren<MirelPart*>();
            return part->isComplete() && std::ranges::all_of(children, &MirelPart::isComplete)
                && host.boxes.size() >= item.boxes;
        }));
        runEventLoopTurn();
        EXPECT_EQ(host.boxes.size(), item.boxes) << host.boxes.join(u' ').toStdString();
    }
}

// Only the page's own first fetch for a typed object is quiet: the object's later loads tell of their failures.
TEST_F(ChildParts, AnObjectsLaterFailedLoadsShowTheirBoxes)
{
    server.on("/gone", [](const HttpExchange& exchange) { exchange.reset(); });
    server.on("/cut", [](const HttpExchange& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9999\r\n\r\n<p>the beginning");
        QTimer::singleShot(50, [exchange] { exchange.reset(); });
    });
    server.serve("/inside", "<a href=cut>away</a>");
    server.serve("/page", "<p><object type=text/html data=inside width=200 height=100></object>");
    open("/page");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findChild<MirelPart*>(); }));
    QPointer object = part->findChild<MirelPart*>();
    ASSERT_TRUE(object && object->url().path() == u"/inside"_s);
    EXPECT_TRUE(host.boxes.isEmpty());

    object->urlSelected(u"cut"_s, Qt::LeftButton, {}, {}); // Fails after its first data.
    EXPECT_TRUE(waitUntil([&] { return host.boxes.size() == 1; }));
    ASSERT_TRUE(object);
    object->openURL(server.url(u"/gone"_s)); // Its own load, before any data.
    EXPECT_TRUE(waitUntil([&] { return host.boxes.size() == 2; }));
    runEventLoopTurn();
    EXPECT_EQ(host.boxes.size(), 2);
}

// An inline frame whose source is set again to the page it shows loads it under the type that it has, without finding
// it out; that fetch, failing before any of it has come, leaves the frame in its place as a fresh source would. One
// that breaks off after its first data still tells the user.
TEST_F(ChildParts, AnInlineFrameLoadedAgainThatFailsAtOnceShowsNoBox)
{
    const auto failsLater = [](const QByteArray& secondly) {
        return [secondly, count = std::make_shared<int>(0)](const HttpExchange& exchange) {
            if ((*count)++ == 0) {
                exchange.reply("<p>first", "text/html", { "Cache-Control: no-store" });
            } else if (secondly.isEmpty()) {
                exchange.reset();
            } else {
                exchange.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9999\r\n\r\n" + secondly);
                QTimer::singleShot(50, [exchange] { exchange.reset(); });
            }
        };
    };
    const struct {
        QByteArray secondly; // Empty: reset before any data.
        qsizetype boxes;
    } cases[] = { { {}, 0 }, { "<p>the beginning", 1 } };
    for (int index = 0; const auto& item : cases) {
        SCOPED_TRACE(item.secondly.toStdString());
        const QByteArray path = "/again" + QByteArray::number(index++);
        server.on(path, failsLater(item.secondly));
        server.serve("/host" + path, "<p><iframe id=f src=" + path + "></iframe>");
        host.boxes.clear();
        open(("/host" + path).constData());
        const auto frame = [&] { return part->findChild<MirelPart*>(); };
        ASSERT_TRUE(waitUntil([&] {
            return part->isComplete() && frame() && frame()->isComplete()
                && frame()->url().path() == QLatin1StringView(path);
        }));
        ASSERT_TRUE(host.boxes.isEmpty());
        page.element("f")->setAttribute(DOM::AttrId::Src, path.constData());
        page.document()->updateLayout();
        EXPECT_TRUE(waitUntil([&] {
            return server.requestsFor(path).size() >= 2 && part->isComplete() && frame() && frame()->isComplete()
                && host.boxes.size() >= item.boxes;
        }));
        runEventLoopTurn();
        EXPECT_EQ(host.boxes.size(), item.boxes) << host.boxes.join(u' ').toStdString();
    }
}

TEST_F(ChildParts, BackEmptiesAFrameThatHadNoPage)
{
    server.serve("/empty", "<frameset cols=*,*><frame name=a src=a><frame name=e></frameset>");
    open("/empty");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    const QByteArray atEmpty = host.saveState();
    part->findFrame(u"a"_s)->urlSelected(u"x"_s, Qt::LeftButton, {}, u"e"_s);
    MirelPart* frameE = part->findFrame(u"e"_s);
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && frameE->url().path() == "/x"_L1; }));

    host.restoreState(atEmpty);
    EXPECT_TRUE(waitUntil([&] { return part->isComplete(); }));
    EXPECT_EQ(part->findFrame(u"e"_s), frameE);
    EXPECT_TRUE(frameE->url().isEmpty());
    EXPECT_FALSE(frameE->docImpl() && frameE->docImpl()->body() && frameE->docImpl()->body()->firstChild());
    EXPECT_NE(frameE->view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// A frame whose source is "about:blank" is an empty page, as one without a source is: no box, and what the other
// frames send to it arrives.
TEST_F(ChildParts, AnAboutBlankFrameIsAnEmptyPage)
{
    int round = 0;
    for (const char* source : { "about:blank", "ABOUT:Blank", "about:blank#x", "about:blank?x", " about:blank " }) {
        // A page of its own for each spelling, so that no frame of an earlier round stands in for this one.
        const QByteArray page = "/blank" + QByteArray::number(++round);
        const QByteArray inlinePage = "/inline" + QByteArray::number(round);
        server.serve(page,
            "<frameset cols=*,*,*><frame name=a src=a><frame name=e src='"_qba + source
                + "'><frame name=i src=" + inlinePage.mid(1) + "></frameset>");
        server.serve(inlinePage, "<iframe name=f src='"_qba + source + "'></iframe>");
        host.boxes.clear();
        open(page.constData());
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); })) << source;
        EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join(u' ').toStdString();
        MirelPart* frameE = part->findFrame(u"e"_s);
        ASSERT_TRUE(frameE) << source;
        EXPECT_TRUE(frameE->url().isEmpty());
        MirelPart* inlineFrame = part->findFrame(u"i"_s)->findFrame(u"f"_s);
        ASSERT_TRUE(inlineFrame) << source;
        EXPECT_GT(inlineFrame->view()->width(), 0);

        part->findFrame(u"a"_s)->submitForm("post", u"x"_s, "q=1", u"e"_s);
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && frameE->url().path() == "/x"_L1; })) << source;
    }
}

// A link into a frame, or a new source of an inline frame, that is "about:blank" takes the page that the frame showed
// away, with no box, and the frame's history goes back to that page.
TEST_F(ChildParts, ALinkOrASourceOfAboutBlankEmptiesTheFrame)
{
    const auto isEmptied = [](const MirelPart* frame) {
        const DOM::HTMLElementImpl* body = frame->docImpl() ? frame->docImpl()->body() : nullptr;
        return frame->isComplete() && frame->url().isEmpty() && body && !body->firstChild();
    };
    open("/");
    for (const QString& source : { u"about:blank"_s, u"ABOUT:Blank#x"_s, u"about:blank?y"_s }) {
        part->findFrame(u"a"_s)->urlSelected(u"x"_s, Qt::LeftButton, {}, u"b"_s);
        ASSERT_TRUE(waitForB("/x")) << source.toStdString();
        const QByteArray atX = host.saveState();
        host.takeEvents();
        part->findFrame(u"a"_s)->urlSelected(source, Qt::LeftButton, {}, u"b"_s);
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && isEmptied(frameB()); })) << source.toStdString();
        EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join(u' ').toStdString();
        EXPECT_TRUE(host.takeEvents().startsWith(u"notify"_s)) << source.toStdString();
        // It is empty again when the page comes back from another one, and not showing its own source.
        const QByteArray atBlank = host.saveState();
        open("/y");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->url().path() == "/y"_L1; }));
        host.restoreState(atBlank);
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && frameB() && isEmptied(frameB()); }))
            << source.toStdString();
        EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join(u' ').toStdString();
        host.restoreState(atX);
        EXPECT_TRUE(waitForB("/x")) << source.toStdString();
    }

    server.serve("/inline", "<iframe id=f name=f src=x></iframe>");
    open("/inline");
    MirelPart* inlineFrame = part->findFrame(u"f"_s);
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && inlineFrame->url().path() == "/x"_L1; }));
    page.element("f")->setAttribute(DOM::AttrId::Src, "about:blank");
    page.document()->updateRendering();
    EXPECT_TRUE(waitUntil([&] { return part->isComplete() && isEmptied(inlineFrame); }));
    EXPECT_EQ(part->findFrame(u"f"_s), inlineFrame);
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join(u' ').toStdString();

    // An object of that data shows the same empty page, whether or not it gives a type.
    for (const char* markup :
        { "<p><object id=o data=about:blank></object>", "<p><object id=o data=about:blank type=image/png>" }) {
        server.serve("/object", markup);
        open("/object");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); })) << markup;
        const auto* box = dynamic_cast<mirel::RenderWidget*>(page.element("o")->renderer());
        const auto* view = box ? qobject_cast<MirelView*>(box->widget()) : nullptr;
        ASSERT_TRUE(view && view->part()) << markup;
        EXPECT_TRUE(isEmptied(view->part())) << markup;
        EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join(u' ').toStdString();
    }
}

TEST_F(ChildParts, FramesThatMultiplyAreBounded)
{
    server.onOther([](const HttpExchange& exchange) {
        const QByteArray path = exchange.request.path;
        exchange.reply("<iframe src=" + path + "0></iframe><iframe src=" + path + "1></iframe>");
    });
    open("/n");
    EXPECT_EQ(server.requests().size(), mirel::maxChildParts + 1);
}

TEST_F(ChildParts, ARemovedOrStoppedFrameEndsItsFetch)
{
    server.serve("/p", "<iframe id=f src=slow></iframe>");
    server.hold("/slow");
    for (const qsizetype round : { 1, 2 }) {
        part->openURL(server.url(u"/p"_s));
        ASSERT_TRUE(waitUntil([&] { return server.held().size() == round; }));
        int code = 0;
        if (round == 1)
            page.element("f")->parentNode()->removeChild(page.element("f"), code);
        else
            part->closeURL();
        EXPECT_TRUE(waitUntil([&] { return part->isComplete() && !server.held().last().isOpen(); }));
    }
}

// A page that keeps replacing its inline frames holds only those that it has now, named or not.
TEST_F(ChildParts, ARemovedFrameIsNoLongerOneOfThePagesFrames)
{
    server.serve("/p", "<div id=d><iframe name=kept src=a></iframe></div>");
    open("/p");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->frames().size() == 1; }));
    int code = 0;
    for (const char* name : { "", "named", "", "named" }) {
        const DOM::Ref<DOM::ElementImpl> frame = page.document()->createElement(u"iframe"_s);
        frame->setAttribute(DOM::AttrId::Name, name);
        frame->setAttribute(DOM::AttrId::Src, "b");
        page.element("d")->appendChild(frame.get(), code);
        page.document()->updateLayout();
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->frames().size() == 2; })) << name;
        page.element("d")->removeChild(frame.get(), code);
        EXPECT_TRUE(waitUntil([&] { return part->frames().size() == 1; })) << name;
    }
    EXPECT_EQ(part->frameNames(), QStringList { u"kept"_s });
}

// Back to an entry of the page that is still shown puts each frame that it still holds where it was, whatever became
// of the frames before it; one that has gone stays gone, and a link that names it is the browser's to open.
TEST_F(ChildParts, BackInAPageRestoresTheFramesThatItStillHolds)
{
    server.serve("/p", "<div id=d><iframe name=gone src=b></iframe></div><iframe name=kept src=a></iframe>");
    open("/p");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->frames().size() == 2; }));
    const QByteArray atA = host.saveState();
    const auto kept = [&] { return part->findFrame(u"kept"_s); };
    kept()->urlSelected(u"x"_s);
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && kept()->url().path() == u"/x"; }));
    int code = 0;
    page.element("d")->removeChild(page.element("d")->firstChild(), code);
    ASSERT_TRUE(waitUntil([&] { return part->frames().size() == 1; }));

    host.restoreState(atA);
    EXPECT_TRUE(waitUntil([&] { return part->isComplete() && kept() && kept()->url().path() == u"/a"; }));
    EXPECT_EQ(part->frameNames(), QStringList { u"kept"_s });
    host.requests.clear();
    kept()->urlSelected(u"y"_s, Qt::LeftButton, {}, u"gone"_s);
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    EXPECT_EQ(host.requests.first().url.path(), u"/y");
    EXPECT_EQ(part->frameNames(), QStringList { u"kept"_s });
    EXPECT_EQ(kept()->url().path(), u"/a");
}

TEST_F(ChildParts, AFrameWithoutAUrlIsAsRemoteAsItsParent)
{
    server.serve("/p", "<frameset rows=*><frame name=f></frameset>");
    open("/p");
    MirelPart* frame = part->findFrame(u"f"_s);
    frame->begin();
    EXPECT_FALSE(frame->checkLinkSecurity(VURL("file:/etc/passwd")));
}

// The first bytes make an image, whatever the type says; the frame stays a frame, with its name and its history.
TEST_F(ChildParts, AFrameOfAnImageShowsThePicture)
{
    server.serve("/red.png", plainImage(60, 60, Qt::red), "image/png");
    server.serve("/plain.png", plainImage(60, 60, Qt::red), "text/plain");
    server.serve("/iframe", "<body style='margin:0'><iframe name=f src=red.png width=200 height=200></iframe>");
    server.serve("/plain", "<body style='margin:0'><iframe name=f src=plain.png width=200 height=200></iframe>");
    server.serve("/frameset", "<frameset cols=200,*><frame name=f src=red.png><frame name=g src=a></frameset>");
    for (const char* path : { "/iframe", "/plain", "/frameset" }) {
        open(path);
        ASSERT_TRUE(part->isComplete()) << path;
        ASSERT_EQ(part->frames().size(), path == "/frameset"_ba ? 2 : 1) << path;
        EXPECT_EQ(part->frameNames().first(), u"f"_s) << path;
        EXPECT_TRUE(qobject_cast<MirelImage*>(part->frames().first())) << path;
        EXPECT_EQ(part->frames().first()->widget()->focusPolicy(), Qt::ClickFocus) << "a click activates the frame";
        EXPECT_TRUE(waitUntil([&] { return page.pixel(40, 40) == u"#ff0000"_s; })) << path;
        if (path != "/frameset"_ba) {
            EXPECT_EQ(page.pixel(5, 5), u"#ff0000"_s) << path << ": the frame's border and margins, not a page's";
        }
    }

    // A link aimed at the frame replaces the picture with a page, and the history brings the picture back.
    const QByteArray atImage = host.saveState();
    part->findFrame(u"g"_s)->urlSelected(u"b"_s, Qt::LeftButton, {}, u"f"_s);
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findFrame(u"f"_s); }));
    EXPECT_EQ(part->findFrame(u"f"_s)->url().path(), u"/b"_s);
    host.restoreState(atImage);
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && qobject_cast<MirelImage*>(part->frames().first()); }));
    EXPECT_TRUE(waitUntil([&] { return page.pixel(40, 40) == u"#ff0000"_s; }));
}

TEST_F(ChildParts, AFrameOfABrokenImageShowsTheIconAndCompletes)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    VIconLoader::self()->registerIcon(u"file_broken"_s, icon);
    const QByteArray beginning = plainImage(60, 60, Qt::red).first(40);
    server.serve("/broken.png", beginning + QByteArray(200, 'x'), "image/png");
    server.on("/cut.png", [&](const HttpExchange& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 999\r\n\r\n" + beginning);
        QTimer::singleShot(50, [exchange] { exchange.reset(); });
    });
    const VMessageBox::Responder quiet([](const VMessageBox::Box&) { return VMessageBox::Ok; });
    for (const char* image : { "broken.png", "cut.png" }) {
        server.serve("/page", "<body style='margin:0'><iframe src=" + QByteArray(image) + " width=200 height=200>");
        open("/page");
        ASSERT_TRUE(part->isComplete()) << image;
        const auto* frame = qobject_cast<MirelImage*>(part->frames().value(0));
        ASSERT_TRUE(frame) << image;
        const auto* document = dynamic_cast<DOM::HTMLDocumentImpl*>(frame->htmlPart()->xmlDocImpl());
        ASSERT_TRUE(document && document->body()) << image;
        EXPECT_EQ(document->body()->firstChild()->nodeName(), u"IMG"_s) << image;
        EXPECT_EQ(document->body()->innerText(), QString()) << image;
        EXPECT_TRUE(waitUntil([&] { return page.pixel(14, 14) == u"#0000ff"_s; })) << image;
    }
}

// The page has started the fetch that the frame's image part finds, and the fetch fails.
TEST_F(ChildParts, AFrameCompletesWhenTheImageFetchThatItSharesFails)
{
    const QByteArray beginning = plainImage(60, 60, Qt::red).first(40);
    server.on("/cut.png", [&](const HttpExchange& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 999\r\n\r\n" + beginning);
        QTimer::singleShot(200, [exchange] { exchange.reset(); });
    });
    const VMessageBox::Responder quiet([](const VMessageBox::Box&) { return VMessageBox::Ok; });
    server.serve("/page", "<body style='margin:0'><img src=cut.png><iframe src=cut.png width=200 height=200>");
    open("/page");
    EXPECT_TRUE(part->isComplete());
    EXPECT_TRUE(qobject_cast<MirelImage*>(part->frames().value(0)));
}

} // namespace
