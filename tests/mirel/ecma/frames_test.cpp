// What a page's scripts may do with its frames, and what becomes of the things that they keep.
#include "mirel/loader/cache.h"
#include "mirel/mirel_image.h"
#include "tests/mirel/ecma/browser.h"
#include "tests/support/environment.h"
#include "tests/support/images.h"

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

class ScriptFrames : public Browser {
protected:
    void SetUp() override
    {
        for (HttpServer* server : { &home, &abroad }) {
            server->onOther([](const HttpExchange& exchange) {
                exchange.reply("<p id=p>text</p><script>var v = 1; w = 2</script>");
            });
        }
    }

    MirelPart* frame() const { return page.part()->findFrame(u"f"_s); }
    QString inFrame(const char* code) const { return ScriptedPage::evalIn(frame(), QString::fromLatin1(code)); }

    void navigateFrame(const VURL& url)
    {
        page.eval(u"f.location = '%1'"_s.arg(url.url()));
        ASSERT_TRUE(waitUntil([&] { return frame()->url() == url && frame()->isComplete(); }));
    }
};

} // namespace

TEST_F(ScriptFrames, AreFoundByNameAndIndex)
{
    show(u"<p id=f></p><iframe name=f src=a></iframe><iframe src=b></iframe>"_s);
    page.expect({
        { "[length, frames.length, f.v, f.w, f.name]", "2,2,1,2,f" },
        { "frames.f === f && frames[0] === f && frames[1.5] === frames[1] && f.parent === self && f.top === self",
            "true" },
        { "[frames[2], frames[-1], frames.other, frames[NaN], frames[1e99]].join('')", "" },
        { "open('', 'f') === f && f.opener === null", "true" },
    });
}

TEST_F(ScriptFrames, ARemovedFrameLeavesTheListAtOnce)
{
    show(u"<iframe id=a name=f src=a></iframe><iframe id=b name=g src=b></iframe><iframe id=c src=a></iframe>"_s);
    page.expect({
        { "a.parentNode.removeChild(a); [length, frames.length, frames[0] === g, typeof frames.f]",
            "2,2,true,undefined" },
        { "b.parentNode.removeChild(b); c.parentNode.removeChild(c); [length, frames.length, frames[0]]", "0,0," },
    });
}

// A frame of a frameset goes with its element as an inline frame does.
TEST_F(ScriptFrames, AFrameOfAFramesetLeavesTheListWithItsElement)
{
    home.serve("/frames", "<frameset cols='50%,50%'><frame id=x name=a src=c><frame name=b src=c></frameset>");
    show(u"<iframe name=f src=frames></iframe>"_s);
    ASSERT_TRUE(waitUntil([&] { return frame()->isComplete() && frame()->frames().size() == 2; }));
    EXPECT_EQ(inFrame("var x = document.getElementById('x'); x.parentNode.removeChild(x);"
                      " [length, typeof frames.a, frames[0] === b]"),
        u"1,undefined,true");
}

TEST_F(ScriptFrames, AWindowKeptFromAnEarlierPageIsTheSameWindow)
{
    show(u"<iframe id=box name=f src=a></iframe><iframe name=g src=a></iframe>"_s);
    page.eval("var kept = f");
    navigateFrame(home.url(u"/b"_s));
    page.expect({
        { "[kept === f, f === kept, kept == frames[0], kept.v, kept.location.pathname]", "true,true,true,1,/b" },
        { "[kept === g, kept == self, kept != f, kept !== f]", "false,false,false,false" },
    });

    page.eval("var later = f");
    navigateFrame(abroad.url(u"/c"_s));
    page.expect({ { "var s = 'other'; switch (f) { case kept: s = 'kept' } [s, kept === later, later == f, kept.v]",
        "kept,true,true," } });
    page.eval("box.parentNode.removeChild(box)");
    ASSERT_TRUE(becomesTrue("kept.closed"));
    page.expect({ { "[kept === later, later == kept, kept === g, kept == null]", "true,true,false,false" } });
}

TEST_F(ScriptFrames, AnotherOriginShowsOnlyItsOutside)
{
    show(u"<iframe name=f src=ABROAD/a></iframe>"_s);
    inFrame("history.secret = frames.secret = screen.secret = Object.prototype.shared = 1");
    page.expect({
        { "with (f) [document, location, v, w, p, eval, Option, Image, setTimeout, clearInterval].join('')", "" },
        { "[f.Function, f.Object, f.Array, f.constructor, f.valueOf, f.toString].join('')", "" },
        { "var names = ''; for (var key in f) names += key; names", "" },
        { "[f.history.secret, f.frames.secret, f.screen.shared, f.navigator.shared, f.alert.shared].join('')", "" },
        { "f.name = 'mine'; f.onload = function () {}; [f.name, f.length, f.closed, typeof f.alert]",
            "f,0,false,function" },
        { "var made = f.open(''); made.mine = 1; made.mine", "1" },
    });
    for (const char* attack : { "f.location = 'javascript:hit = 1'", "f.location = 'JavaScript:hit = 1'",
             "open('javascript:hit = 1', 'f')", "f.open('javascript:hit = 1', '_self')",
             "f.location = '  javascript:hit = 1'", "open('\\n\\tjavascript:hit = 1 ', 'f')",
             "f.open(' javascript:hit = 1', '_self')", "f.location = 'java\\nscript:hit = 1'",
             "f.open('\\tjava\\tscript:hit = 1', '_self')", "open('java\\r\\nscript:hit = 1', 'f')" }) {
        page.eval(attack);
        settle();
        EXPECT_EQ(inFrame("typeof hit"), u"undefined") << attack;
    }
    navigateFrame(home.url(u"/b"_s));
    page.eval("f.location = 'javascript:hit = 1'");
    EXPECT_TRUE(becomesTrue("f.v == 1 && f.hit == 1"));
    page.eval("f.location = 'java\\nscript:hit = 2'");
    EXPECT_TRUE(becomesTrue("f.v == 1 && f.hit == 2"));
}

// A frame that shows a picture has a window as any other frame has, and a page can take the picture's place.
TEST_F(ScriptFrames, AFrameOfAnImageHasAWindow)
{
    for (HttpServer* server : { &home, &abroad })
        server->serve("/red.png", plainImage(20, 20, Qt::red), "image/png");
    for (const char* move : { "frames[0].location = 'b'", "f.location.href = 'b'" }) {
        show(u"<iframe name=f src=red.png></iframe><iframe name=g src=a></iframe>"_s);
        ASSERT_TRUE(qobject_cast<MirelImage*>(page.part()->frames().value(0)));
        page.expect({
            { "[length, frames.length, typeof frames[0], typeof frames.f, typeof f, typeof g]",
                "2,2,object,object,object,object" },
            { "frames.f === frames[0] && f === frames[0] && frames[1] === g", "true" },
            { "[f.parent === window, f.top === top, f.parent.parent === window, g.parent === window]",
                "true,true,true,true" },
            { "[f.length, f.document.images.length]", "0,1" },
        });
        page.eval(QString::fromLatin1(move));
        ASSERT_TRUE(waitUntil([&] {
            const auto* frame = qobject_cast<MirelPart*>(page.part()->frames().value(0));
            return frame && frame->url() == home.url(u"/b"_s) && frame->isComplete();
        })) << move;
        page.expect({ { "[frames.length, f.v, f.parent === window]", "2,1,true" } });
    }

    show(u"<iframe name=f src=ABROAD/red.png></iframe>"_s);
    ASSERT_TRUE(qobject_cast<MirelImage*>(page.part()->frames().value(0)));
    page.expect({ { "[typeof f, f.parent === window, f.document, f.location].join()", "object,true,," } });
}

TEST_F(ScriptFrames, AFrameOfAnImageHasItsOwnName)
{
    home.serve("/red.png", plainImage(20, 20, Qt::red), "image/png");
    const struct {
        const char *markup, *move;
    } cases[] = {
        { "<iframe name=left src=red.png></iframe>", nullptr },
        { "<frameset cols='50%,50%'><frame name=left src=red.png><frame name=right src=a></frameset>", nullptr },
        { "<iframe name=left src=a></iframe>", "frames[0].location = 'red.png'" },
    };
    for (const auto& [markup, move] : cases) {
        SCOPED_TRACE(move ? move : markup);
        show(QString::fromLatin1(markup));
        if (move) {
            page.eval(QString::fromLatin1(move));
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<MirelImage*>(page.part()->frames().value(0)); }));
        }
        ASSERT_TRUE(qobject_cast<MirelImage*>(page.part()->frames().value(0)));
        page.expect({
            { "[frames[0].name, frames.left.name, left.name]", "left,left,left" },
            { "frames[0].name = 'mine'; [frames[0].name, frames.left === frames[0]]", "mine,true" },
        });
    }
}

// Each time that such a URL is resolved against an "http:" base it loses one "http:".
TEST_F(ScriptFrames, ANestedSchemeSmugglesNoScript)
{
    show(u"<iframe name=f src=ABROAD/a></iframe>"_s);
    for (QString url = u"http:javascript:hit=1"_s; url.count(u"http:") <= 4; url.prepend(u"http:")) {
        page.eval(u"f.location = '%1'"_s.arg(url));
        settle();
        ASSERT_EQ(inFrame("typeof hit"), u"undefined") << url;
    }
}

// A page of frames that is left unloads its frames in their places: each frame's handler still finds itself and
// the frames that have not gone yet, through its parent's frames and by name.
TEST_F(ScriptFrames, FramesUnloadInTheirPlaces)
{
    home.serve("/frames", "<frameset cols='50%,50%'><frame name=a src=unloads><frame name=b src=unloads></frameset>");
    home.serve("/unloads",
        "<body onunload=\"top.seen.push([name, parent.frames.length, typeof parent.frames.a, typeof parent.b])\">");
    show(u"<iframe name=f src=frames></iframe><script>var seen = []</script>"_s);
    ASSERT_TRUE(waitUntil([&] { return frame()->isComplete() && frame()->frames().size() == 2; }));
    navigateFrame(home.url(u"/b"_s));
    EXPECT_EQ(page.eval("seen.join(' ')"), u"a,2,object,object b,2,undefined,object");
}

// A frame that a script removed does not come back among the frames that stay in their places while the page
// unloads.
TEST_F(ScriptFrames, AFrameRemovedEarlierIsNotBackWhileThePageUnloads)
{
    home.serve("/frames", "<div id=d><iframe id=x name=a src=c></iframe><iframe name=b src=unloads></iframe></div>");
    home.serve("/unloads", "<body onunload=\"top.seen.push([name, parent.frames.length, typeof parent.frames.a])\">");
    show(u"<iframe name=f src=frames></iframe><script>var seen = []</script>"_s);
    ASSERT_TRUE(waitUntil([&] { return frame()->isComplete() && frame()->frames().size() == 2; }));
    inFrame("var x = document.getElementById('x'); x.parentNode.removeChild(x)");
    settle();
    EXPECT_EQ(inFrame("frames.length"), u"1");
    navigateFrame(home.url(u"/b"_s));
    EXPECT_EQ(page.eval("seen.join(' ')"), u"b,1,undefined");
}

// The page around them is still whole while its frames unload: their handlers reach its functions, its variables and
// its document. The next page starts without them, and without the timers that they set.
TEST_F(ScriptFrames, FramesUnloadWhileThePageAroundThemIsThere)
{
    home.serve("/frames",
        "<head><title>outer</title><script>var gone = []; function left(name) { gone.push(name); "
        "top.seen.push(name + ' ' + gone.length + ' ' + document.title); setTimeout('top.seen.push(1)', 0) }"
        "</script></head>"
        "<frameset cols='50%,50%'><frame name=a src=leaves><frame name=b src=leaves></frameset>");
    home.serve("/leaves", "<body onunload=\"parent.left(name)\">");
    show(u"<iframe name=f src=frames></iframe><script>var seen = []</script>"_s);
    ASSERT_TRUE(waitUntil([&] { return frame()->isComplete() && frame()->frames().size() == 2; }));
    navigateFrame(home.url(u"/b"_s));
    settle();
    EXPECT_EQ(page.eval("seen.join()"), u"a 1 outer,b 2 outer");
    EXPECT_EQ(inFrame("[typeof gone, typeof left, v].join()"), u"undefined,undefined,1");
}

// The frames beside one that unloads are still found, but they are going: nothing more loads into them or into the
// page that is left, whether that holds a frameset or inline frames.
TEST_F(ScriptFrames, AnUnloadingFrameLoadsNothingBesideIt)
{
    home.serve("/frames", "<frameset cols='50%,50%'><frame name=a src=one><frame name=b src=two></frameset>");
    home.serve("/inline", "<body><iframe name=a src=one></iframe><iframe name=b src=two></iframe>");
    home.serve("/two", "<body onunload=\"top.seen.push(name)\">");
    for (const char* attack : { "parent.b.location = 'late'", "parent.frames[1].location.href = 'late'",
             "parent.b.location.reload()", "parent.b.history.back()", "location = 'late'",
             "parent.b.document.body.innerHTML = '<iframe src=late></iframe>'", "parent.location = 'late'",
             "parent.b.document.open(); parent.b.document.write('<frameset><frame src=late></frameset>')",
             "alert(); parent.b.location = 'late'",
             "parent.document.body.appendChild(parent.document.createElement('frame')).src = 'late'",
             "parent.document.body.appendChild(parent.document.createElement('iframe')).src = 'late'",
             "parent.document.body.innerHTML = '<frame src=late>'",
             "parent.document.body.innerHTML = '<iframe src=late></iframe><object data=late></object>'",
             "parent.document.documentElement.removeChild(parent.document.body)",
             "parent.document.open(); parent.document.write('<frameset><frame src=late></frameset>'); "
             "parent.document.close()",
             "parent.setTimeout('location = \\'late\\'', 0)" }) {
        home.serve("/one", "<body onunload=\""_qba + attack + "\">", "text/html", { "Cache-Control: no-cache" });
        for (const QString& holder : { u"frames"_s, u"inline"_s }) {
            show(u"<iframe name=f src=%1></iframe><script>var seen = []</script>"_s.arg(holder));
            ASSERT_TRUE(waitUntil([&] { return frame()->isComplete() && frame()->frames().size() == 2; }));
            navigateFrame(home.url(u"/b"_s));
            settle();
            EXPECT_EQ(page.eval("seen.join()"), u"b") << attack << ' ' << holder.toStdString();
            EXPECT_TRUE(frame()->frames().isEmpty()) << attack << ' ' << holder.toStdString();
        }
    }
    EXPECT_TRUE(home.requestsFor("/late").isEmpty());
}

TEST_F(ScriptFrames, ALeavingPageRunsNothingInTheNext)
{
    for (const char* attack : { "click(a)", "click(b)", "document.f.submit()", "location = a.href",
             "document.location = b.href", "open(b.href, '_self')" }) {
        home.serve("/trap", "<body onunload=\""_qba + attack + R"(">
            <a id=a href='javascript:hit=1'>a</a><a id=b href='http:javascript:hit=1'>b</a>
            <form name=f action='http:javascript:hit=1'></form>
            <script>function click(link) {
                var e = document.createEvent('MouseEvents');
                e.initMouseEvent('click', true, true, null, 1, 0, 0, 0, 0, false, false, false, false, 0, null);
                link.dispatchEvent(e)
            }</script>)",
            "text/html", { "Cache-Control: no-cache" });
        show(u"<iframe name=f src=trap></iframe>"_s);
        navigateFrame(abroad.url(u"/a"_s));
        settle();
        EXPECT_EQ(inFrame("v + typeof hit"), u"1undefined") << attack;
    }
}

TEST_F(ScriptFrames, AKeptDocumentRunsNothingInTheNextSite)
{
    home.serve("/kept", "<p id=p onreset='hit = 1'></p><form name=f action='javascript:hit=1'></form>");
    show(u"<iframe name=f src=kept></iframe>"_s);
    page.eval("var d = f.document");
    navigateFrame(abroad.url(u"/a"_s));
    inFrame("document.implementation.secret = 1");
    page.expect({
        { "var e = d.createEvent('HTMLEvents'); e.initEvent('reset'); d.p.dispatchEvent(e); d.f.submit();"
          "d.location = 'javascript:hit = 1'; d.write('<script>hit = 1</script>');"
          "d.p.innerHTML = '<iframe src=\"javascript:hit=1\"></iframe>'; typeof d.location",
            "undefined" },
        { "typeof document.implementation.secret + typeof d.implementation.secret", "undefinedundefined" },
    });
    settle();
    EXPECT_EQ(inFrame("typeof hit"), u"undefined");
}

// A frame whose markup the page's script gives has no address of its own, but its links and pictures are the page's:
// they resolve against the page that wrote it, unless the markup has a BASE of its own, which is read from there too.
TEST_F(ScriptFrames, AFrameThatAScriptWritesResolvesAgainstItsPage)
{
    home.serve("/dir/frames",
        "<head><script>function menu(head) { return (head || '') + \"<a href=next>next</a><img src=pic>\" }</script>"
        "</head>"
        "<frameset cols='50%,50%'><frame name=a src='javascript:menu()'>"
        "<frame name=b src=\"javascript:menu('<base href="
            + home.url(u"/other/"_s).url().toUtf8()
            + ">')\">"
              "<frame name=c src=\"javascript:menu('<base href=../near/>')\">"
              "<frame name=d src=\"javascript:menu('<base href=one/><base href=two/>')\"></frameset>");
    show(u"<iframe name=f src=dir/frames></iframe>"_s);
    ASSERT_TRUE(waitUntil([&] { return frame()->isComplete() && frame()->frames().size() == 4; }));
    MirelPart* written = frame()->findFrame(u"a"_s);
    MirelPart* based = frame()->findFrame(u"b"_s);
    MirelPart* near = frame()->findFrame(u"c"_s);
    MirelPart* twice = frame()->findFrame(u"d"_s);
    ASSERT_TRUE(written && based && near && twice);
    EXPECT_EQ(written->completeURL(u"next"_s).url(), home.url(u"/dir/next"_s).url());
    EXPECT_EQ(based->completeURL(u"next"_s).url(), home.url(u"/other/next"_s).url());
    EXPECT_EQ(near->completeURL(u"next"_s).url(), home.url(u"/near/next"_s).url());
    // As in a page with an address, each BASE is read from the page's base, and the last one holds.
    EXPECT_EQ(twice->completeURL(u"next"_s).url(), home.url(u"/dir/two/next"_s).url());
    // A BASE that comes later reads from the page's base as it was when the frame was written, not as it is now.
    frame()->setBaseURL(home.url(u"/moved/"_s));
    inFrame("var d = frames.d.document, b = d.createElement('base'); b.href = 'late/';"
            "d.getElementsByTagName('HEAD')[0].appendChild(b)");
    EXPECT_EQ(twice->completeURL(u"next"_s).url(), home.url(u"/dir/late/next"_s).url());
    EXPECT_TRUE(written->url().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !home.requestsFor("/dir/pic").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !home.requestsFor("/other/pic").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !home.requestsFor("/near/pic").isEmpty(); }));
}

// Pages test for the empty page by its address, though the frame writes it itself.
TEST_F(ScriptFrames, AnEmptyFrameReadsItsAddressAsAboutBlank)
{
    show(u"<iframe name=f src=about:blank></iframe>"_s);
    ASSERT_TRUE(waitUntil([&] { return frame() && frame()->isComplete(); }));
    page.expect({
        { "[f.location.href, String(f.location), f.location.protocol, f.location.pathname]",
            "about:blank,about:blank,about:,blank" },
    });
    EXPECT_EQ(inFrame("location.href"), u"about:blank"_s);
}

// A place in an empty frame is sought in what the page's scripts built there, and an empty place is its top; the same
// address without a place is a new empty page.
TEST_F(ScriptFrames, APlaceInAnEmptyFrameKeepsWhatScriptsBuiltThere)
{
    const char* build
        = "var d = f.document, a = d.createElement('a'); a.name = 'x'; a.appendChild(d.createTextNode('X'));"
          "d.body.appendChild(d.createElement('div')).style.height = '2000px'; d.body.appendChild(a); 1";
    for (const char* move : { "f.location.hash = 'x'", "f.location = 'about:blank#x'", "fe.src = 'about:blank#x'" }) {
        show(u"<iframe id=fe name=f src=about:blank width=200 height=100></iframe>"_s);
        ASSERT_TRUE(waitUntil([&] { return frame() && frame()->isComplete(); }));
        MirelPart* shown = frame();
        page.eval(QString::fromLatin1(build));
        page.eval(QString::fromLatin1(move));
        page.document()->updateRendering();
        settle();
        EXPECT_EQ(frame(), shown) << move;
        EXPECT_EQ(inFrame("document.body.lastChild.innerHTML + ' ' + location.href"), u"X about:blank"_s) << move;
        EXPECT_GT(frame()->view()->contentsY(), 1000) << move;
    }
    page.eval(u"fe.src = 'about:blank#'"_s);
    settle();
    EXPECT_EQ(inFrame("document.body.lastChild.innerHTML"), u"X"_s);
    EXPECT_EQ(frame()->view()->contentsY(), 0);
    page.eval(u"f.location = 'about:blank'"_s);
    EXPECT_TRUE(waitUntil([&] { return frame()->isComplete() && inFrame("document.body.innerHTML").isEmpty(); }));
}

// However a script spells it, an empty place in the empty page leads to its top.
TEST_F(ScriptFrames, AnEmptyPlaceInAnEmptyFrameIsItsTop)
{
    const char* build
        = "var d = f.document, a = d.createElement('a'); a.name = 'x'; a.appendChild(d.createTextNode('X'));"
          "d.body.appendChild(d.createElement('div')).style.height = '2000px'; d.body.appendChild(a); 1";
    for (const char* move : { "f.location = 'about:blank#'", "f.location.href = 'about:blank#'",
             "f.location.replace('about:blank#')", "open('about:blank#', 'f')", "fe.src = 'about:blank#'" }) {
        show(u"<iframe id=fe name=f src=about:blank width=200 height=100></iframe>"_s);
        ASSERT_TRUE(waitUntil([&] { return frame() && frame()->isComplete(); }));
        MirelPart* shown = frame();
        page.eval(QString::fromLatin1(build));
        page.eval(u"f.location.hash = 'x'"_s);
        page.document()->updateRendering();
        settle();
        ASSERT_GT(frame()->view()->contentsY(), 1000) << move;
        page.eval(QString::fromLatin1(move));
        settle();
        EXPECT_EQ(frame(), shown) << move;
        EXPECT_EQ(inFrame("document.body.lastChild.innerHTML"), u"X"_s) << move;
        EXPECT_EQ(frame()->view()->contentsY(), 0) << move;
    }
}

// A page's own button that reloads it is meant to show what is new, as the browser's Reload does; a copy kept in
// the cache would show nothing. Being sent to the address it already has may still be answered from the cache.
TEST_F(ScriptFrames, ReloadingTheLocationFetchesThePageAnew)
{
    home.serve("/news", "<script>parent.loads = (parent.loads || 0) + 1</script>news");
    const struct {
        const char* move;
        bool inFrame;
        bool fetchedAgain;
    } cases[] = {
        { "f.location.reload()", false, true },
        { "location.reload()", true, true },
        { "location.reload(); location.reload()", true, true },
        { "f.location.href = f.location.href", false, false },
    };
    for (const auto& c : cases) {
        show(u"<iframe name=f src=news></iframe>"_s);
        ASSERT_TRUE(waitUntil([&] { return frame() && frame()->isComplete(); })) << c.move;
        const qsizetype before = home.requestsFor("/news").size();
        page.eval(u"loads = 0"_s);
        if (c.inFrame)
            inFrame(c.move);
        else
            page.eval(QString::fromLatin1(c.move));
        ASSERT_TRUE(becomesTrue("loads == 1")) << c.move;
        EXPECT_EQ(home.requestsFor("/news").size() - before, c.fetchedAgain ? 1 : 0) << c.move;
        // The reload's own load uses up its fetching anew: the frame's next move to the address is a plain link.
        page.eval(u"f.location.href = f.location.href"_s);
        ASSERT_TRUE(becomesTrue("loads == 2")) << c.move;
        EXPECT_EQ(home.requestsFor("/news").size() - before, c.fetchedAgain ? 1 : 0) << c.move;
    }
}

TEST_F(ScriptFrames, ARedirectionLendsNoOrigin)
{
    const QByteArray script = "<script>parent.hit=1</script>";
    for (const QByteArray& target :
        { "javascript:"_qba + script, "about:blank"_qba, home.url(u"/b"_s).url().toUtf8() }) {
        abroad.serveRawAndClose(
            "/moved", "HTTP/1.0 302 Found\r\nContent-Type: text/html\r\nLocation: " + target + "\r\n\r\n" + script);
        show(u"<iframe name=f src=ABROAD/moved></iframe>"_s);
        settle();
        EXPECT_EQ(page.eval("typeof hit"), u"undefined") << target.constData();
    }
}

TEST_F(ScriptFrames, ARemoteFrameAsksBeforeSendingALocalPageToAFile)
{
    const VURL local(writeFile(u"local.html"_s, "<script>v = 3</script>"));
    page.load(u"<iframe name=f src='%1'></iframe>"_s.arg(abroad.url().url()), u"file:/outer.html"_s);
    const QString attack = u"top.location = '%1'"_s.arg(local.url());
    ScriptedPage::evalIn(frame(), attack);
    settle();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(page.part()->url().url(), u"file:/outer.html");

    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    ScriptedPage::evalIn(frame(), attack);
    EXPECT_TRUE(becomesTrue("v == 3"));
    EXPECT_EQ(boxes.size(), 2);
}

TEST_F(ScriptFrames, AScriptWhosePageHasGoneLeavesTheNextOneWhereItIs)
{
    show(u"x"_s);
    answer = [&](const VMessageBox::Box&) {
        show(u"next"_s);
        return VMessageBox::No;
    };
    page.eval("alert(); location = 'a'; document.location = 'javascript:hit = 1'");
    settle();
    page.expect({ { "[document.body.innerText, typeof hit]", "next,undefined" } });
    EXPECT_EQ(page.part()->url().url(), home.url().url());
}

TEST_F(ScriptFrames, KeptObjectsDoNotReachTheNextSite)
{
    show(u"<iframe name=f src=a></iframe>"_s);
    page.eval("var loc = f.location, replace = loc.replace, later = f.setTimeout");
    navigateFrame(home.url(u"/b"_s));
    page.expect({ { "later('hit = 1', 0); loc.pathname", "/b" } });
    EXPECT_TRUE(becomesTrue("f.hit == 1"));

    const VURL secret = abroad.url(u"/secret"_s);
    navigateFrame(secret);
    page.expect({ { "[typeof loc.href, '' + loc, typeof later('hit = 1', 0)]", "undefined,,undefined" } });
    page.eval("replace('javascript:hit = 1'); loc.href = 'javascript:hit = 1'; loc.port = location.port");
    settle();
    EXPECT_EQ(inFrame("typeof hit"), u"undefined");
    EXPECT_TRUE(frame()->isComplete() && page.part()->isComplete());
    EXPECT_EQ(frame()->url().url(), secret.url());
}

TEST_F(ScriptFrames, KeptNodesStylesAndViewsSurviveNavigation)
{
    show(u"<iframe name=f src=a></iframe>"_s);
    page.eval("var node = f.p, style = node.style, view = f.document.defaultView");
    navigateFrame(home.url(u"/b"_s));
    navigateFrame(abroad.url(u"/c"_s));
    page.expect({
        { "style.left = '1px'; node.firstChild.data = 'x'; style.left + node.firstChild.data", "1pxx" },
        { "[view.document === null, typeof node.scrollTop]", "true,undefined" },
    });
}

// A frame's view takes its size from the layout of the page around it, which a change there leaves pending.
TEST_F(ScriptFrames, SeeTheSizeThatTheirParentPageGaveThemLast)
{
    show(u"<body style='margin: 0'><iframe id=box name=f src=a width=200 height=100 frameborder=0></iframe>"_s);
    page.expect({
        { "[f.innerWidth, f.innerHeight, f.document.body.clientWidth]", "200,100,200" },
        { "box.width = 300; box.height = 150; [f.innerWidth, f.innerHeight]", "300,150" },
        { "box.style.width = '250px'; f.document.body.clientWidth", "250" },
    });
    page.eval("box.style.height = '70px'");
    EXPECT_EQ(inFrame("[innerWidth, innerHeight]"), u"250,70");
}

// A frame's view moves with the page around it, which a change there leaves to be laid out.
TEST_F(ScriptFrames, SeeWhereTheirParentPagePutThemLast)
{
    show(u"<body style='margin: 0'><div id=above style='height: 10px'></div>"
         "<iframe name=f src=a frameborder=0 style='float: left'>"_s);
    page.expect({
        { "[f.screenX - screenX, f.screenY - screenY]", "0,10" },
        { "above.style.height = '50px'; [f.screenX - screenX, f.screenY - screenY]", "0,50" },
        { "above.setAttribute('style', 'float: left; width: 40px; height: 5px'); f.screenX - screenX", "40" },
        { "f.screenY - screenY", "0" },
    });
}

TEST_F(ScriptFrames, AScriptKeepsItsOwnDocumentAcrossAnothersHandler)
{
    home.serve("/input", "<input id=i onfocus='seen = document.getElementById(\"i\").id'>");
    show(u"<iframe name=f src=a></iframe><iframe name=g src=input></iframe>"_s);
    EXPECT_EQ(inFrame("var own = document; parent.g.i.focus(); [parent.g.seen, document === own]"), u"i,true");
}

// A field that a frame's script focuses out of view is brought into the frame's view, and the frame into the page's.
TEST_F(ScriptFrames, FocusInAFrameOutOfViewBringsTheFrameIntoView)
{
    home.serve("/input", "<body style='margin: 0'><div style='height: 1000px'></div><input id=i>");
    show(u"<body style='margin: 0'><div style='height: 3000px'></div><iframe name=f src=input height=200 "
         "frameborder=0></iframe><div style='height: 3000px'></div>"_s);
    inFrame("document.getElementById('i').focus()");
    const MirelView* outer = page.part()->view();
    const MirelView* inner = frame()->view();
    EXPECT_GT(inner->contentsY(), 800);
    EXPECT_LE(inner->contentsY(), 1000);
    EXPECT_GT(outer->contentsY(), 3000 + inner->contentsToViewport({ 0, 1000 }).y() - outer->visibleHeight());
    EXPECT_LE(outer->contentsY(), 3000 + inner->contentsToViewport({ 0, 1000 }).y());
}

TEST_F(ScriptFrames, AScriptFinishesAfterRemovingItsOwnFrame)
{
    show(u"<iframe id=box name=f src=a></iframe>"_s);
    const QPointer part = frame();
    answer = [](const VMessageBox::Box&) {
        settle();
        return VMessageBox::No;
    };
    EXPECT_EQ(inFrame("var outer = parent; outer.box.parentNode.removeChild(outer.box); alert(); "
                      "setTimeout('outer.hit = 1', 0); location = 'b'; scrollTo(1, 1); open(); alert(); v"),
        u"1");
    EXPECT_TRUE(waitUntil([&] { return !part; }));
    page.expect({ { "[typeof hit, typeof frames[0]]", "undefined,undefined" } });
}

// The page around a frame lays itself out for a measure in the frame. A frame that a script hid keeps its page and
// measures as one hidden from the start; one that a script moved ends, and its window measures nothing.
TEST_F(ScriptFrames, AMeasureInAFrameThatIsHiddenOrMovedIsSafe)
{
    home.serve("/measure",
        "<script>function measure(code, hide) { var html = document.documentElement, box = parent.box;"
        " if (hide) box.style.display = 'none'; else box.parentNode.appendChild(box);"
        " try { return eval(code) } catch (e) { return 'ended' } }</script>");
    const struct {
        const char* code;
        const char* hidden;
    } cases[] = {
        { "innerWidth", "300" },
        { "pageYOffset", "0" },
        { "scrollTo(1, 1)", "undefined" },
        { "scrollBy(1, 1)", "undefined" },
        { "html.offsetLeft", "0" },
        { "html.scrollTop", "0" },
    };
    for (const auto& measure : cases) {
        show(u"<iframe id=box name=f src=measure></iframe>"_s);
        EXPECT_EQ(page.eval(u"'' + f.measure('%1', true)"_s.arg(QLatin1StringView(measure.code))),
            QLatin1StringView(measure.hidden))
            << measure.code;
        show(u"<iframe id=box name=f src=measure></iframe>"_s);
        EXPECT_EQ(page.eval(u"'' + f.measure('%1', false)"_s.arg(QLatin1StringView(measure.code))), u"ended"_s)
            << measure.code;
    }
}

// A frame's script that waits in a box, its own window's or its parent's, ends once the frame is sent elsewhere,
// rather than go on in the page that comes next. Its unload handler still asks, and the parent's script, waiting
// meanwhile in a box of its own or of the frame's window, goes on.
TEST_F(ScriptFrames, AScriptThatWaitsInABoxEndsWithItsFramesPage)
{
    const VURL next = home.url(u"/b"_s);
    home.serve("/a", "<body onunload=\"parent.unloadAsked = confirm('unload')\">");
    for (const char* box : { "confirm('old')", "parent.confirm('old')" }) {
        for (const char* parentsBox : { "confirm('parent')", "f.confirm('parent')" }) {
            for (const char* move : { "f.location = 'b'", "document.getElementById('e').src = 'b'" }) {
                const auto where = [&] { return QString::fromLatin1(box) + u' ' + parentsBox + u' ' + move; };
                show(u"<iframe name=f id=e src=a></iframe>"_s);
                int old = 0;
                answer = [&](const VMessageBox::Box& shown) {
                    if (shown.text == u"unload")
                        return VMessageBox::Yes;
                    if (shown.text == u"parent")
                        EXPECT_TRUE(waitUntil([&] { return frame()->url() == next && frame()->isComplete(); }));
                    else if (++old == 1)
                        page.eval(u"setTimeout(\"%1\", 0); %2; went = 1"_s.arg(
                            QString::fromLatin1(move), QString::fromLatin1(parentsBox)));
                    return VMessageBox::No;
                };
                page.eval("went = 0");
                ScriptedPage::evalIn(frame(),
                    u"for (var i = 0; i < 3; i++) { %1; document.body.innerHTML += 'old' }"_s.arg(
                        QString::fromLatin1(box)));
                EXPECT_EQ(old, 1) << where().toStdString();
                EXPECT_EQ(inFrame("document.body.innerHTML.indexOf('old')"), u"-1") << where().toStdString();
                EXPECT_EQ(page.eval("[went, unloadAsked]"), u"1,true") << where().toStdString();
            }
        }
    }
}

TEST_F(ScriptFrames, AKeptDocumentGetsNoLocalFilesOnceItsFrameIsGone)
{
    const QString local = VURL(writeFile(u"local.css"_s, "p { color: red }")).url();
    show(u"<iframe name=f id=e src=a></iframe>"_s);
    const QPointer child = frame();
    page.eval(u"kept = f.document; e = document.getElementById('e'); e.parentNode.removeChild(e)"_s);
    ASSERT_TRUE(waitUntil([&] { return !child; }));
    EXPECT_EQ(page.eval(u"kept.body.style.backgroundImage = 'url(%1)'; kept.body.nodeName"_s.arg(local)), "BODY");
    EXPECT_FALSE(mirel::Cache::find(local));
}

// The text that scripts put into the documents of a page counts together, whichever of its frames holds it.
TEST_F(ScriptFrames, ShareTheBoundOnTheTextThatScriptsPutIntoThem)
{
    show(u"<iframe name=f src=a></iframe><iframe src=b></iframe><iframe src=c></iframe>"_s);
    page.eval("var s = 'x'; while (s.length < 1048576) s += s; var n = 0;"
              "for (;; n++) { var d = frames[n % 3].document; d.body.appendChild(d.createTextNode(s)) }");
    EXPECT_EQ(page.eval("n"), u"7"_s);
    // A frame that is shown anew gives its part, three of the seven, back.
    navigateFrame(home.url("/d"));
    EXPECT_EQ(page.eval("for (;; n++) { var d = f.document; d.body.appendChild(d.createTextNode(s)) }; n"), u"");
    EXPECT_EQ(page.eval("n"), u"10"_s);
}
