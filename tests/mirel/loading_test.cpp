#include "dropin/gui/vaction.h"
#include "dropin/nuv/vauthcacheserver.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/docloader.h"
#include "mirel/loader/imagedecoder.h"
#include "mirel/mirel_image.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/renderstyle.h"
#include "mirel/rendering/textmetrics.h"
#include "tests/support/host.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/scripteduser.h"
#include "tests/support/tree.h"
#include "tests/support/wait.h"
#include "vylcore/vstandarddirs.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

QString textOf(const MirelPart* part)
{
    QString text;
    for (const DOM::NodeImpl* node = part->xmlDocImpl(); node; node = node->traverseNextNode()) {
        if (node->isTextNode())
            text += node->nodeValue().string();
    }
    return text;
}

struct Loading : testing::Test {
    // The disk cache's cleaner would start with the first request, and may delete an entry while it is written.
    // The user sheet belongs to every part of the program, so one that an earlier test set would style this one's.
    Loading()
    {
        writeFile(QDir(VGlobal::dirs()->saveLocation("data", u"nuv_http/cache"_s, true)).filePath(u"cleaned"_s), {});
        part->setUserStyleSheet(QString());
    }

    void open(const char* path) { page.open(server.url(QString::fromLatin1(path)).url()); }
    void restore(const QByteArray& state)
    {
        host.restoreState(state);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    }
    void startLoading(const char* path) { part->openURL(server.url(QString::fromLatin1(path))); }
    bool waitForHeld(qsizetype count = 1)
    {
        return waitUntil([&] { return server.held().size() == count; });
    }

    HttpServer server;
    Page page;
    MirelPart* part = page.part();
    Host host { part };
};

TEST_F(Loading, ALocalPageCompletesOnceAfterItsSheetAndImage)
{
    const QByteArray jpeg = encodeImage(patternImage(200, 200), "jpeg", true);
    writeFile(u"a.jpg"_s, jpeg);
    writeFile(u"a.css"_s, "div { width: 50px; height: 50px; background: red }");
    page.open(writeFile(u"a.html"_s,
        "<link rel=stylesheet href=a.css><body bgcolor=#00ff00 style=margin:0><div></div><img id=i src=a.jpg>"));

    EXPECT_EQ(host.takeEvents(), "started completed");
    EXPECT_EQ(page.pixel(10, 10), "#ff0000");
    EXPECT_EQ(page.pixel(500, 500), "#00ff00");
    const auto decoder = mirel::ImageDecoder::create(jpeg);
    decoder->decode(jpeg, true);
    EXPECT_EQ(page.picture().copy(page.box("i")).convertToFormat(QImage::Format_RGB32), decoder->image());
}

// Only the program that links the bindings registers them.
TEST_F(Loading, WithoutTheScriptBindingsAPageShowsWithoutItsScripts)
{
    part->setJScriptEnabled(true);
    server.serve("/",
        "<body onload='document.bgColor = \"red\"' style=margin:0><div id=d style='width: 30px'>text</div>"
        "<script>document.write('written')</script><a href='javascript:void 0'>link</a>");
    open("/");

    EXPECT_EQ(host.takeEvents(), "started completed");
    EXPECT_EQ(textOf(part), "textdocument.write('written')link"); // The script's own text, and nothing written.
    EXPECT_EQ(page.box("d"), QRect(0, 0, 30, 10));
    EXPECT_EQ(page.pixel(100, 100), "#ffffff");
    EXPECT_EQ(part->jScript(), nullptr);
    EXPECT_FALSE(part->executeScript(u"1"_s).isValid());
}

TEST_F(Loading, TheUserThenTheResponseThenMetaChooseTheEncoding)
{
    const QByteArray head = "<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-2'></head><body>";
    part->begin();
    for (const char byte : head + "\xB1")
        part->write(&byte, 1);
    part->end();
    EXPECT_EQ(textOf(part), u"ą"_s);

    server.serve("/utf8", head + "\xC4\x85", "text/html; charset=utf-8");
    server.serve("/unknown", head + "\xB1", "text/html; charset=no-such");
    open("/utf8");
    EXPECT_EQ(textOf(part), u"ą"_s);
    const QByteArray state = host.saveState();
    open("/unknown");
    EXPECT_EQ(textOf(part), u"ą"_s);
    restore(state);
    EXPECT_EQ(textOf(part), u"ą"_s);
    EXPECT_EQ(server.requests().size(), 2);

    part->setEncoding(u"iso-8859-1"_s, true);
    page.waitUntilSettled();
    EXPECT_EQ(textOf(part).left(1), u"Ä"_s);
}

// A form's answer read in another encoding while it comes is asked for again with the form's data.
TEST_F(Loading, AFormsAnswerReadInAnotherEncodingWhileItComesIsPostedAgain)
{
    server.hold("/answer");
    Segmal::URLArgs args;
    args.setDoPost(true);
    args.postData = "q=%B1";
    args.setContentType(u"Content-Type: application/x-www-form-urlencoded"_s);
    part->browserExtension()->setURLArgs(args);
    startLoading("/answer");
    ASSERT_TRUE(waitForHeld());
    server.held().last().write("HTTP/1.0 200 OK\r\n\r\n<p>\xB1");
    ASSERT_TRUE(waitUntil([&] { return part->view()->contentsWidth() > 0 && page.document(); }));
    part->setEncoding(u"iso-8859-2"_s, true);
    ASSERT_TRUE(waitForHeld(2));
    server.held().last().reply("<p>\xB1");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    EXPECT_EQ(textOf(part), u"ą"_s);
    EXPECT_EQ(server.log(), (QByteArrayList { "POST /answer", "POST /answer" }));
    for (const HttpRequest& request : server.requests()) {
        EXPECT_EQ(request.body, args.postData);
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

// One that the server sent on to another place was fetched from there: that page is fetched again, not posted to,
// unless the server had the form posted there too.
TEST_F(Loading, AFormsAnswerFromAnotherPlaceReadInAnotherEncodingWhileItComesIsAskedForAsBefore)
{
    Segmal::URLArgs args;
    args.setDoPost(true);
    args.postData = "q=%B1";
    args.setContentType(u"Content-Type: application/x-www-form-urlencoded"_s);
    const struct {
        QByteArray status, method;
    } cases[] = {
        { "302 Found", "GET" },
        { "303 See Other", "GET" },
        { "307 Temporary Redirect", "POST" },
        { "308 Permanent Redirect", "POST" },
    };
    for (const auto& [status, method] : cases) {
        SCOPED_TRACE(status.constData());
        const QByteArray code = status.left(3);
        server.redirect("/submit" + code, "/answer" + code, status);
        server.hold("/answer" + code);
        const qsizetype held = server.held().size();
        const qsizetype asked = server.log().size();
        part->browserExtension()->setURLArgs(args);
        startLoading("/submit" + code);
        ASSERT_TRUE(waitForHeld(held + 1));
        server.held().last().write("HTTP/1.0 200 OK\r\n\r\n<p>\xB1");
        ASSERT_TRUE(waitUntil([&] { return part->url().path() == QString::fromLatin1("/answer" + code); }));
        part->setEncoding(u"iso-8859-2"_s, true);
        ASSERT_TRUE(waitForHeld(held + 2));
        server.held().last().reply("<p>\xB1");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        EXPECT_EQ(textOf(part), u"ą"_s);
        const QByteArray answer = method + " /answer" + code;
        EXPECT_EQ(server.log().mid(asked), (QByteArrayList { "POST /submit" + code, answer, answer }));
        EXPECT_EQ(server.requests().last().body, method == "POST" ? args.postData : "");
    }
}

TEST_F(Loading, AUtf8MarkMakesThePageUtf8AndIsNoPartOfIt)
{
    const QByteArray marked = "\xEF\xBB\xBF<title>caf\xC3\xA9</title><meta charset=iso-8859-2><p>\xC4\x85";
    server.serve("/", marked);
    server.serve("/declared", marked, "text/html; charset=iso-8859-1"); // The mark wins over the reply.
    for (const QString& url :
        { writeFile(u"marked.html"_s, marked), server.url().url(), server.url(u"/declared"_s).url() }) {
        page.open(url);
        EXPECT_EQ(textOf(part), u"caféą"_s) << url;
        EXPECT_EQ(page.document()->docLoader()->encoding(), "UTF-8") << url;
    }
    // Back to the page, from the page cache, with the charset of its reply.
    const QByteArray state = host.saveState();
    open("/");
    restore(state);
    EXPECT_EQ(textOf(part), u"caféą"_s);
    EXPECT_EQ(part->encoding(), "utf-8");
}

// An XML page without a charset in its reply names its encoding in its declaration, and is in UTF-8 when it names
// none, also when its reply names an encoding that is not known; an HTML page's declaration is markup that names
// nothing. It comes back from the history as it was read.
TEST_F(Loading, AnXmlPageTakesTheEncodingOfItsDeclarationElseUtf8AlsoFromTheHistory)
{
    const QByteArray body = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>caf\xC3\xA9</p></body></html>";
    const QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    server.serve("/xhtml", page, "application/xhtml+xml");
    server.serve("/xml", page, "text/xml");
    server.serve("/html", page, "text/html");
    server.serve("/declared", page, "application/xhtml+xml; charset=iso-8859-1");
    server.serve("/undeclared", "<?xml version=\"1.0\"?>\n" + body, "application/xhtml+xml");
    server.serve("/unknown", "<?xml version=\"1.0\"?>\n" + body, "application/xhtml+xml; charset=no-such");
    server.serve("/bare", body, "text/xml");
    const std::pair<const char*, QString> cases[]
        = { { "/xhtml", u"café"_s }, { "/xml", u"café"_s }, { "/html", u"cafÃ©"_s }, { "/declared", u"cafÃ©"_s },
              { "/undeclared", u"café"_s }, { "/unknown", u"café"_s }, { "/bare", u"café"_s } };
    for (const auto& [path, text] : cases) {
        open(path);
        EXPECT_TRUE(textOf(part).contains(text)) << path << ' ' << textOf(part).toStdString();
        const QByteArray state = host.saveState();
        open("/html");
        restore(state);
        EXPECT_TRUE(textOf(part).contains(text)) << path << " again " << textOf(part).toStdString();
    }
}

// The line break after the start tag is one that no renderer shows.
TEST_F(Loading, AReplyOfTypeTextPlainShowsAsItsTextInItsCharsetAlsoInAFrameAndFromTheHistory)
{
    const QByteArray raw = "Hello world\nline three <b>&amp;</b>\n";
    const std::string shown = "HTML(BODY(PRE(\"\nHello world\nline three <b>&amp;</b>\n\")))";
    server.serve("/raw", raw, "text/plain");
    server.serve("/html", raw);
    server.serve("/latin2", "\xB1 <meta charset=utf-8>\r\n\r\n", "text/plain; charset=iso-8859-2");
    server.serve("/frames", "<frameset><frame name=f src=raw></frameset>");
    const struct {
        QString url;
        std::string tree;
    } cases[] = {
        { server.url(u"/raw"_s).url(), shown },
        { writeFile(u"raw.txt"_s, raw), shown },
        { server.url(u"/html"_s).url(), "HTML(BODY(\"Hello world\nline three \" B(\"&\") \"\n\"))" },
        { server.url(u"/latin2"_s).url(), "HTML(BODY(PRE(\"\n\xC4\x85 <meta charset=utf-8>\n\n\")))" },
        { writeFile(u"marked.txt"_s, "\xEF\xBB\xBF<p>caf\xC3\xA9"), "HTML(BODY(PRE(\"\n<p>caf\xC3\xA9\")))" },
    };
    for (const auto& [url, tree] : cases) {
        page.open(url);
        EXPECT_EQ(treeOf(page.document()->documentElement()), tree) << url;
    }

    open("/raw");
    const QByteArray state = host.saveState();
    page.open(writeFile(u"other.html"_s, "other"));
    restore(state);
    EXPECT_EQ(treeOf(page.document()->documentElement()), shown);
    EXPECT_EQ(server.requestsFor("/raw").size(), 1); // From the page cache.

    open("/frames");
    EXPECT_EQ(treeOf(part->findFrame(u"f"_s)->xmlDocImpl()->documentElement()), shown);
}

// Any text that is no markup is read as it stands, as a file of text is: a mail's CSV attachment or a wiki's raw
// export must not become a page with the site's cookies. Markup, and a type that is no text, stay pages.
TEST_F(Loading, AReplyOfEveryTextTypeThatIsNoMarkupShowsAsItsText)
{
    const QByteArray raw = "a,b\n<b>1</b>\n";
    const std::string asText = "HTML(BODY(PRE(\"\na,b\n<b>1</b>\n\")))";
    const std::string asPage = "HTML(BODY(\"a,b\n\" B(\"1\") \"\n\"))";
    const struct {
        const char* type;
        const std::string& tree;
    } cases[] = {
        { "text/csv", asText },
        { "text/csv; charset=utf-8", asText },
        { "Text/CSS", asText },
        { "text/x-diff", asText },
        { "text/x-kind-nobody-knows", asText },
        { "text/html", asPage },
        { "application/xhtml+xml", asPage },
        { "application/octet-stream", asPage },
    };
    for (const auto& [type, tree] : cases) {
        const QByteArray route = "/reply/" + QByteArray(type).toPercentEncoding();
        server.serve(route, raw, type);
        page.open(server.url(QString::fromLatin1(route)).url());
        EXPECT_EQ(treeOf(page.document()->documentElement()), tree) << type;
    }
}

// Plain text has no tag to show what came before it: each piece shows as it comes. Its tabs and line breaks stay as
// they were sent, also when copied.
TEST_F(Loading, APlainTextShowsEachPieceAsItComes)
{
    server.hold("/slow");
    startLoading("/slow");
    ASSERT_TRUE(waitForHeld());
    const HttpExchange& reply = server.held().last();
    reply.write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\none\ta&b\n");
    EXPECT_TRUE(waitUntil([&] { return textOf(part) == u"\none\ta&b\n"_s; }));
    reply.write("\ttwo <i>\n\n");
    EXPECT_TRUE(waitUntil([&] { return textOf(part) == u"\none\ta&b\n\ttwo <i>\n\n"_s; }));
    reply.write("x");
    reply.write("\tend\n");
    reply.close();
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    EXPECT_EQ(textOf(part), u"\none\ta&b\n\ttwo <i>\n\nx\tend\n"_s);
    EXPECT_EQ(host.takeEvents(), "started completed");
    part->selectAll();
    EXPECT_TRUE(part->selectedText().endsWith(u"one\ta&b\n\ttwo <i>\n\nx\tend\n"_s))
        << part->selectedText().toStdString();
}

TEST_F(Loading, TextThatOnlyArrivesAtTheEndGetsItsParseModeToo)
{
    page.open(writeFile(u"a.html"_s, "<title>t</title>"));
    EXPECT_FALSE(page.document()->inStrictMode());
}

TEST_F(Loading, AFailureBeforeAnyDataLeavesTheOldPageWithItsUrlAndPermissions)
{
    VGlobal::config()->setGroup(u"Java/JavaScript Settings"_s);
    VGlobal::config()->writeEntry(u"JavaDomainSettings"_s, "127.0.0.1:accept");
    part->reparseConfiguration();
    page.load(u"old"_s, u"http://old.example/"_s);
    host.takeEvents();

    server.stopListening();
    open("/");
    EXPECT_EQ(host.takeEvents(), "started canceled completed");
    EXPECT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(part->url().url() + host.location + textOf(part), "http://old.example/http://old.example/old");
    EXPECT_FALSE(part->javaEnabled());
}

TEST_F(Loading, PermissionsAreThoseOfTheHostThatARedirectionEndsAt)
{
    VGlobal::config()->setGroup(u"Java/JavaScript Settings"_s);
    VGlobal::config()->writeEntry(u"JavaDomainSettings"_s, "127.0.0.1:accept");
    part->reparseConfiguration();
    server.serve("/here", "here");
    server.redirect("/away", "http://localhost:" + QByteArray::number(server.port()) + "/here");
    open("/here");
    part->reparseConfiguration();
    EXPECT_TRUE(part->javaEnabled());
    open("/away");
    EXPECT_EQ(part->url().host(), "localhost");
    EXPECT_FALSE(part->javaEnabled());
}

TEST_F(Loading, ACutPageShowsWhatCameAndIsNotKeptForTheHistory)
{
    server.serveRawAndClose("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nheld back");
    server.serve("/other", "other");
    open("/cut");
    EXPECT_EQ(host.takeEvents(), "started canceled completed");
    EXPECT_EQ(textOf(part), "held back");

    const QByteArray state = host.saveState();
    open("/other");
    restore(state);
    EXPECT_EQ(server.requestsFor("/cut").size(), 2);
}

TEST_F(Loading, TheStatusBarSaysALoadIsDoneOnlyWhenAllItsTextCame)
{
    server.serveRawAndClose("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nheld back");
    server.serve("/whole", "whole");
    QStringList status;
    QObject::connect(part, &MirelPart::setStatusBarText, &host, [&](const QString& text) { status << text; });
    const std::pair<const char*, QStringList> cases[] = {
        { "/cut", {} },
        { "/whole", { u"Done."_s, u"Loading complete"_s } },
    };
    for (const auto& [path, shown] : cases) {
        open(path);
        EXPECT_TRUE(part->isComplete()) << path;
        EXPECT_EQ(std::exchange(status, {}), shown) << path;
    }
}

// What had come when the user stopped the page stays on show, the text that ends it as much as the rest.
TEST_F(Loading, AStoppedPageShowsAllThatHadCome)
{
    const std::pair<QByteArray, QString> cases[] = {
        { "<p>one</p><p>two", u"onetwo"_s },
        { "<title>t</title><p>one<b>two", u"tonetwo"_s },
        // A script that has not wholly come is not one to run.
        { "<p>one<script>document.title='cut'", u"one"_s },
        // Without a tag that only the body has, the bytes wait for a charset; they had come all the same.
        { "one two", u"one two"_s },
        { "<title>t</title>two", u"ttwo"_s },
        { "<script>document.write('ran')</script>one", u"document.write('ran')one"_s },
    };
    server.hold("/slow");
    qsizetype held = 0;
    for (const auto& [body, shown] : cases) {
        startLoading("/slow");
        ASSERT_TRUE(waitForHeld(++held));
        server.held().last().write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body);
        ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl() && part->xmlDocImpl()->tokenizer(); }));
        part->closeURL();
        EXPECT_EQ(textOf(part), shown) << body.constData();
        EXPECT_FALSE(part->xmlDocImpl()->tokenizer()) << body.constData();
        EXPECT_EQ(host.takeEvents(), "started") << body.constData();
    }
}

// Loaded again at once, a page that always breaks off would open error box after error box, each inside the last.
TEST_F(Loading, ACutPageFollowsNoRefreshThatItAskedFor)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        { "Refresh: 0\r\n", "held back" },
        { "Refresh: 0; url=/other\r\n", "held back" },
        { "", "<meta http-equiv=refresh content=0>held back" },
    };
    for (const auto& [header, text] : cases) {
        server.serveRawAndClose("/cut", "HTTP/1.1 200 OK\r\n" + header + "Content-Length: 99\r\n\r\n" + text);
        open("/cut");
        EXPECT_EQ(host.takeEvents(), "started canceled completed") << text.constData();
        EXPECT_FALSE(part->hasWaitingNavigation()) << text.constData();
    }
    EXPECT_EQ(host.boxes.size(), std::size(cases));

    server.serve("/whole", "<meta http-equiv=refresh content=0>whole");
    open("/whole");
    EXPECT_EQ(host.takeEvents(), "started redirecting");
    EXPECT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
}

// As a page that loads itself again and again can, or its frames, while the box of the last failure is open.
TEST_F(Loading, ALoadThatFailsWhileAnErrorBoxIsOpenOpensNoBoxInsideIt)
{
    server.serveRawAndClose("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nheld back");
    Page other;
    const Host otherHost(other.part());
    const auto failures = [&] { return host.events.count(u"canceled"_s) + otherHost.events.count(u"canceled"_s); };
    int open = 0;
    int deepest = 0;
    const VMessageBox::Responder user([&](const VMessageBox::Box&) {
        deepest = std::max(deepest, ++open);
        // The same part, then another one.
        if (const qsizetype failed = failures(); failed < 3) {
            (failed == 1 ? other.part() : part)->openURL(server.url(u"/cut"_s));
            EXPECT_TRUE(waitUntil([&] { return failures() > failed; }));
        }
        --open;
        return VMessageBox::Yes;
    });
    startLoading("/cut");
    ASSERT_TRUE(waitUntil([&] { return failures() >= 2 && open == 0 && part->isComplete(); }));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(failures(), 2);
}

TEST_F(Loading, APageWaitsForItsImagesWhateverItsBaseUntilItIsStopped)
{
    server.serve("/p", "<base href='/sub/'><img src=slow.png>");
    server.hold("/sub/slow.png");
    startLoading("/p");
    ASSERT_TRUE(waitForHeld());
    EXPECT_FALSE(part->isComplete());
    part->closeURL();
    EXPECT_TRUE(waitUntil([&] { return !server.held().first().isOpen(); }));
    EXPECT_EQ(host.takeEvents(), "started");
}

// A picture stopped before anything of it came gives way to what stands in for it: the alternative text, and the list
// type's own marker as for a list image that failed.
TEST_F(Loading, AStoppedPageShowsWhatStandsInForThePicturesThatHadNotCome)
{
    const auto markup = [](const char* name) {
        return QString::fromLatin1("<img id=i src=%1.png alt=Missing><img id=s width=50 height=30 src=%1.png alt=No>"
                                   "<ul style='list-style-image:url(%1.png)'><li>item</ul>"
                                   "<ol style='list-style: url(%1.png) inside'><li>item</ol>")
            .arg(QLatin1StringView(name))
            .toUtf8();
    };
    const auto markers = [&] {
        std::istringstream tree(page.renderTree());
        std::string lines;
        for (std::string line; std::getline(tree, line);) {
            if (line.find("RenderListMarker") != std::string::npos)
                lines += line + '\n';
        }
        return lines;
    };
    server.serve("/failed", markup("gone"));
    open("/failed");
    const std::string failedMarkers = markers();

    server.serve("/stopped", markup("slow"));
    server.hold("/slow.png");
    startLoading("/stopped");
    ASSERT_TRUE(waitForHeld());
    part->closeURL();
    EXPECT_EQ(markers(), failedMarkers);
    const mirel::TextMetrics& metrics = page.element("i")->renderer()->style()->metrics();
    EXPECT_EQ(page.box("i").size(), QSize(metrics.width(u"Missing"_s), metrics.height()) + QSize(10, 10));
    EXPECT_EQ(page.box("s").size(), QSize(50, 30));
}

// A server may answer a missing picture with one that says so: it is shown, while the text of a 404 stands for
// nothing, as a picture whose server cannot be reached does.
TEST_F(Loading, APictureThatComesWithAnErrorStatusIsShown)
{
    const QByteArray png = encodeImage(patternImage(40, 20));
    server.serveRaw("/said.png", httpResponse("404 Not Found", { "Content-Type: image/png" }, png));
    server.serveRaw("/busy.png", httpResponse("503 Service Unavailable", { "Content-Type: image/png" }, png));
    server.serveRaw("/text.png", httpResponse("404 Not Found", { "Content-Type: text/html" }, "<p>Not here"));
    server.serveRaw("/bad.png",
        httpResponse("200 OK", { "Content-Type: image/png", "Cache-Control: no-store" }, "<p>Not a picture"));
    server.serve("/p",
        "<body style=margin:0><img id=a src=said.png alt=Missing><img id=b src=busy.png alt=Missing>"
        "<br><img id=c src=text.png alt=Missing><br><img id=d src=http://127.0.0.1:1/ alt=Missing>"
            + QByteArray("<img src=bad.png style='background:url(text.png)'>").repeated(20));
    open("/p");
    EXPECT_EQ(server.requestsFor("/text.png").size(), 1);
    EXPECT_EQ(server.requestsFor("/bad.png").size(), 1);

    EXPECT_EQ(page.picture().copy(page.box("a")).convertToFormat(QImage::Format_RGB32),
        patternImage(40, 20).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(page.box("b").size(), QSize(40, 20));
    EXPECT_EQ(page.box("c").size(), page.box("d").size());

    // The next page asks again for what showed nothing, also when it came without an error, and takes what showed from
    // the cache. One page asks once, however many elements show it.
    server.serve("/q", "<img src=said.png><img src=text.png><img src=bad.png>");
    open("/q");
    EXPECT_EQ(server.requestsFor("/said.png").size(), 1);
    EXPECT_EQ(server.requestsFor("/text.png").size(), 2);
    EXPECT_EQ(server.requestsFor("/bad.png").size(), 2);
}

TEST_F(Loading, ADirectoryShowsItsNamesLiterallyAndItsLinksOpenTheFiles)
{
    writeFile(u"dir/a<b>#%1é.txt"_s, "contents");
    page.open(u"file:"_s + homePath(u"dir"_s));
    EXPECT_EQ(textOf(part).simplified(), u". .. a<b>#%1é.txt"_s);

    page.click({ 15, 35 }); // The third line.
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    page.open(host.requests.first().url.url());
    EXPECT_EQ(textOf(part), "\ncontents"); // Shown as text.
}

TEST_F(Loading, ARemotePageGetsNoLocalFilesNoErrorPagesAndTellsNoSecrets)
{
    const QByteArray local = VURL(writeFile(u"local.css"_s, "p { margin-left: 1px }")).url().toUtf8();
    server.serveRaw("/missing.css", httpResponse("404 Not Found", {}, "p { margin-left: 2px }"));
    server.redirect("/redirect.css", local);
    server.serve("/p",
        "<link rel=stylesheet href=" + local + "><link rel=stylesheet href=missing.css>"
            + "<link rel=stylesheet href=redirect.css><body style=margin:0><p id=p>a<iframe src='file:/<i>'></iframe>");
    VURL url = server.url(u"/p#f"_s);
    url.setUser(u"u"_s);
    url.setPass(u"pw"_s);
    page.open(url.url());

    EXPECT_EQ(page.box("p").x(), 0);
    EXPECT_EQ(server.requestsFor("/missing.css").value(0).header("Referer"), server.url(u"/p"_s).url());
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].startsWith(u"Security Alert:") && !host.boxes[0].contains(u"<i>")) << host.boxes[0];
}

TEST_F(Loading, TellsOfALocalLinkOfMegabytesByItsBeginning)
{
    const QByteArray path(4'000'000, 'x');
    server.serve("/p", "<iframe src='file:/" + path + "'></iframe>");
    open("/p");
    ASSERT_EQ(host.boxes.size(), 1);
    const QString cut = u"file:/"_s + QString::fromLatin1(path.first(VMessageBox::maxTextLength - 6)) + u'\u2026';
    EXPECT_TRUE(host.boxes[0].contains(u"<B>"_s + cut + u"</B><BR>to your local file system."_s))
        << host.boxes[0].first(100);
}

// However many of them a page and its frames hold, one alert tells of them, which stopping the page closes.
TEST_F(Loading, ARemotePageTellsOfItsLinksToLocalFilesOnceForEachLoad)
{
    QByteArray frames;
    for (int frame = 0; frame < 100; ++frame)
        frames += "<iframe src='file:///x'></iframe>";
    server.serve("/p", frames + "<iframe src=inner></iframe><object data='file:///y'></object>");
    server.serve("/inner", "<iframe src='file:///z'></iframe>");
    QStringList shown;
    const VMessageBox::Responder user([&](const VMessageBox::Box& box) {
        shown << box.caption;
        EXPECT_EQ(box.modalTo, page.view());
        const QPointer closer(box.closesWith);
        part->endWaitingScripts();
        EXPECT_TRUE(box.closesWith && !closer);
        return VMessageBox::No;
    });
    for (int load = 1; load <= 2; ++load) {
        open("/p");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->frames().size() == 101; }));
        EXPECT_EQ(shown, QStringList(load, u"Security Alert"_s));
    }
}

TEST_F(Loading, AJumpToAFragmentNeitherFetchesNorStopsThePage)
{
    server.hold("/p");
    startLoading("/p");
    ASSERT_TRUE(waitForHeld());
    server.held()[0].write("HTTP/1.0 200 OK\r\n\r\n<body style=margin:0><p style='margin:900px 0' id=x>x</p>");
    ASSERT_TRUE(waitUntil([&] { return textOf(part) == u"x"; }));
    startLoading("/p#x");
    server.held()[0].write("end");
    server.held()[0].close();
    page.waitUntilSettled();
    EXPECT_EQ(textOf(part), "xend");
    EXPECT_EQ(page.view()->contentsY(), page.box("x").y() - 50);

    const QByteArray atFragment = host.saveState();
    open("/p");
    EXPECT_EQ(page.view()->contentsY(), 0);
    restore(atFragment);
    EXPECT_EQ(part->url().ref(), "x");
    EXPECT_EQ(page.view()->contentsY(), page.box("x").y() - 50);
    EXPECT_EQ(server.requests().size(), 1);
}

// A page that refreshes itself, as a monitor's does, still refreshes after the user has gone to a place in it, by a
// link or by Back and Forward: the refresh waits on and then fetches the page anew, at its own address.
TEST_F(Loading, AJumpToAPlaceKeepsThePagesRefreshWhichFetchesItAgain)
{
    const QByteArray tall = "<body style=margin:0><p style='margin:900px 0' id=x>x</p>";
    const std::pair<const char*, QByteArray> refreshes[]
        = { { "/header", "" }, { "/meta", "<meta http-equiv=refresh content=1>" } };
    server.serve("/header", tall, "text/html", { "Refresh: 1" });
    server.serve("/meta", refreshes[1].second + tall);
    for (const auto& [path, markup] : refreshes) {
        open(path);
        ASSERT_TRUE(part->hasWaitingNavigation()) << path;
        const VURL place = server.url(QString::fromLatin1(path) + u"#x"_s);
        ASSERT_TRUE(part->isReferenceJump(place, {})) << path;
        const QByteArray atTop = host.saveState();
        part->openURL(place);
        EXPECT_EQ(page.view()->contentsY(), page.box("x").y() - 50) << path;
        EXPECT_TRUE(part->hasWaitingNavigation()) << path;
        const QByteArray atPlace = host.saveState();
        for (const QByteArray& state : { atTop, atPlace }) {
            restore(state);
            EXPECT_TRUE(part->hasWaitingNavigation()) << path;
        }
        EXPECT_EQ(part->url().ref(), "x") << path;
        ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); })) << path;
        const Host::Request refresh = host.requests.takeFirst();
        EXPECT_EQ(refresh.url, server.url(QString::fromLatin1(path))) << path;
        EXPECT_FALSE(part->isReferenceJump(refresh.url, refresh.args)) << path;
    }
}

// A page that refreshes itself, as a monitor's does, shows what is new each time: the refresh that its server or its
// markup asks for fetches it anew, and not from the cache that its first answer went into.
TEST_F(Loading, ARefreshFetchesThePageAnew)
{
    server.serve("/header", "header", "text/html", { "Refresh: 0" });
    server.serve("/meta", "<meta http-equiv=refresh content=0>meta");
    server.serve("/named", "<meta http-equiv=refresh content='0; url=named'>named");
    for (const char* path : { "/header", "/meta", "/named" }) {
        open(path);
        for (int refreshes = 1; refreshes <= 2; ++refreshes) {
            ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); })) << path;
            const Host::Request refresh = host.requests.takeFirst();
            part->browserExtension()->setURLArgs(refresh.args); // As the browser does with the request.
            part->openURL(refresh.url);
            ASSERT_TRUE(waitUntil([&] { return part->isComplete(); })) << path;
            EXPECT_EQ(server.requestsFor(path).size(), 1 + refreshes) << path;
        }
    }

    // Markup that sends the user on to another page asks for it as a link to it does, which the cache may answer.
    server.serve("/away", "<meta http-equiv=refresh content='0; url=next'>away");
    open("/away");
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    const Host::Request onward = host.requests.takeFirst();
    EXPECT_EQ(onward.url, server.url(u"/next"_s));
    EXPECT_FALSE(onward.args.metaData().contains(u"cache"_s));
}

// Of what the markup asks for, only the refresh itself fetches anew. A link that the reader follows from a page that
// waits to refresh, or the quicker move that wins over a later refresh of the page, may come from the cache as any
// link does. A refresh that the server asked for makes the next link followed, whichever it is, fetch anew.
TEST_F(Loading, WhichLinksARefreshFetchesAnew)
{
    server.serve("/waits-header", "waits", "text/html", { "Refresh: 60" });
    server.serve("/waits-meta", "<meta http-equiv=refresh content=60>waits");
    server.serve("/moves", "<meta http-equiv=refresh content='0; url=next'><meta http-equiv=refresh content=5>moves");
    server.serve(
        "/moves-header", "<meta http-equiv=refresh content='0; url=next'>moves", "text/html", { "Refresh: 5" });
    const struct {
        const char* path;
        bool click;
        bool anew;
    } cases[] = {
        { "/waits-header", true, true },
        { "/waits-meta", true, false },
        { "/moves", false, false },
        { "/moves-header", false, true },
    };
    for (const auto& c : cases) {
        open(c.path);
        if (c.click)
            part->urlSelected(u"next"_s);
        ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); })) << c.path;
        const Host::Request followed = host.requests.takeFirst();
        EXPECT_EQ(followed.url, server.url(u"/next"_s)) << c.path;
        EXPECT_EQ(followed.args.metaData().value(u"cache"_s), c.anew ? u"reload"_s : QString()) << c.path;
    }
}

// The line of an anchor comes to the top of the view, from its start. When nothing shown follows an anchor, the row
// where what is shown before it in its block ends does, or else the top of that block. An anchor that shows nothing
// leaves the view where it was.
TEST(Fragments, GoWhereTheirAnchorIsShown)
{
    const QString tall = u"<div style='height:2000px'></div>"_s;
    const QString lines = u"line\n"_s.repeated(200);
    const struct {
        QString markup;
        const char* shown; // Null for no move.
        bool byItsEnd;
    } cases[] = {
        { u"<p id=p>a</p><p id=x>x</p>"_s, "x", false },
        { u"<p id=p>end<a name=x></a></p>"_s, "p", true },
        { u"<p id=p>end <span><a name=x></a></span></p>"_s, "p", true },
        { u"<p id=p>end</p><a name=x></a>"_s, "p", true },
        { u"<p id=p>end</p> <span> </span> <a name=x> </a> "_s, "p", true },
        { u"<p id=p><img width=10 height=10><a name=x></a></p>"_s, "p", true },
        { u"<table width=3000><tr><td>a<td align=right id=p>b</table><a name=x></a>"_s, "p", true },
        { u"<table><tr><td height=300>a<tr id=x><td id=p>b<td>c</table>"_s, "p", false },
        { u"<table><tbody><tr><td height=300>a<tbody id=x><tr><td id=p>b</table>"_s, "p", false },
        { u"<table><tr><td height=300>a<tr id=x><td id=p>b<tr><td height=300>c</table>"_s, "p", false },
        { u"<table><tr><td height=300>a<tr id=x><td>b<td id=p><div style=height:300px></div></table>"_s, "p", false },
        { u"<table width=3000 style=direction:rtl><tr><td height=300>a<tr id=x><td>b<td id=p>c</table>"_s, "p", false },
        { u"<div style=display:table><div style=display:table-row><div style='display:table-cell;height:300px'>a</div>"
          "</div><div id=x style=display:table-row><div id=p style=display:table-cell>b</div></div></div>"_s,
            "p", false },
        { u"<pre id=p>"_s + lines + QString(500, u'c') + u"<a name=x></a></pre>"_s, "p", true },
        { u"<p>end</p><div id=p style='height:1000px;background:red'></div><a name=x></a>"_s, "p", true },
        { u"<div id=p style='height:300px'></div><a name=x></a>"_s, "p", true },
        { u"<p id=p>end <span style='position:absolute;top:9000px'>far</span><a name=x></a></p>"_s, "p", true },
        { u"<p>end</p><div id=p style='position:absolute;top:1000px'><a name=x></a></div>"_s, "p", false },
        { u"<p id=p>end</p><p id=x style=display:none>x</p>"_s, nullptr, false },
        { u"<p id=p>end</p><p><a name=x style=display:none>x</a></p>"_s, nullptr, false },
    };
    for (const auto& [markup, shown, byItsEnd] : cases) {
        ::Test::Page page(u"<body style=margin:0>"_s + tall + markup + tall);
        const std::string what = markup.left(80).toStdString();
        page.view()->setContentsPos(0, 700);
        EXPECT_TRUE(page.part()->gotoAnchor(u"x"_s)) << what;
        EXPECT_EQ(page.view()->contentsX(), 0) << what;
        if (!shown) {
            EXPECT_EQ(page.view()->contentsY(), 700) << what;
            continue;
        }
        const QRect box = page.box(shown);
        const int edge = byItsEnd ? box.bottom() : box.top();
        EXPECT_GE(edge, page.view()->contentsY()) << what;
        EXPECT_LT(edge, page.view()->contentsY() + 80) << what;
    }
}

// A sheet that comes after the page has been parsed moves the place that its address names. The view goes there
// again when the page completes, unless the user has moved it in the meantime.
TEST_F(Loading, APlaceThatASheetMovesIsWhereThePageCompletes)
{
    server.serve("/styled",
        "<link rel=stylesheet href=sheet><body style=margin:0><p class=tall>a</p><p id=x>x</p><p class=tall>b</p>");
    for (const bool userScrolls : { false, true }) {
        SCOPED_TRACE(userScrolls);
        server.hold("/sheet");
        startLoading("/styled#x");
        ASSERT_TRUE(waitForHeld());
        ASSERT_TRUE(waitUntil([&] { return textOf(part) == u"axb"_s; }));
        if (userScrolls)
            page.view()->setContentsPos(0, 10);
        server.held()[0].write("HTTP/1.0 200 OK\r\nContent-Type: text/css\r\n\r\n.tall { margin: 2000px 0 }");
        server.held()[0].close();
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        page.waitUntilSettled();
        EXPECT_GT(page.box("x").y(), 2000);
        EXPECT_EQ(page.view()->contentsY(), userScrolls ? 10 : page.box("x").y() - 50);
    }
}

// The page the user changed is still the one shown after each link to its place; a fetch would have lost the change.
TEST_F(Loading, ALinkToThePlaceThePageIsAtGoesThereAgainWithoutFetchingIt)
{
    // The first link that follows a page's refresh header asks for the page anew; that is no reason to fetch it.
    const char* const tall = "<body style=margin:0><p style='margin:900px 0' id=x>x</p>";
    server.serve("/t", tall, "text/html", { "Refresh: 100" });
    server.serve("/p", tall);
    for (const char* path : { "/t#x", "/p#x" }) {
        open(path);
        int code = 0;
        page.element("x")->firstChild()->setNodeValue("changed", code);
        for (const QString& link : { u"#x"_s, server.url(QString::fromLatin1(path)).url() }) {
            page.view()->setContentsPos(0, 0);
            part->urlSelected(link);
            ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
            const Host::Request request = host.requests.takeFirst();
            part->browserExtension()->setURLArgs(request.args); // As the browser does with the request.
            part->openURL(request.url);
            page.waitUntilSettled();
            EXPECT_EQ(page.view()->contentsY(), page.box("x").y() - 50) << path << ' ' << link.toStdString();
            EXPECT_EQ(textOf(part), u"changed"_s) << path << ' ' << link.toStdString();
        }
    }
    EXPECT_EQ(server.requests().size(), 2);

    // Its address without a place goes to its top; asked for again, it is fetched anew, as when it is entered again.
    open("/p");
    EXPECT_EQ(page.view()->contentsY(), 0);
    EXPECT_EQ(server.requests().size(), 2);
    open("/p");
    EXPECT_EQ(textOf(part), u"x"_s);

    // A link to "#", with or without the page's address before it, goes to the top of the page that is shown, from
    // a place in it or from none, as the usual link that runs a handler does; aimed at the top of a page without
    // frames, it stays in that page.
    for (const char* path : { "/p#x", "/p" }) {
        open(path);
        int code = 0;
        page.element("x")->firstChild()->setNodeValue("changed", code);
        for (const QString& link : { u"#"_s, server.url(u"/p"_s).url() + u'#' }) {
            for (const QString& target : { u""_s, u"_top"_s, u"_Parent"_s }) {
                page.view()->setContentsPos(0, 400);
                part->urlSelected(link, Qt::LeftButton, {}, target);
                ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
                const Host::Request request = host.requests.takeFirst();
                part->browserExtension()->setURLArgs(request.args);
                part->openURL(request.url);
                page.waitUntilSettled();
                const std::string what = path + (' ' + link.toStdString()) + ' ' + target.toStdString();
                EXPECT_EQ(page.view()->contentsY(), 0) << what;
                EXPECT_EQ(textOf(part), u"changed"_s) << what;
            }
        }
    }
    // Stopped before it is opened, such a link leaves the page's address to be fetched anew when it is entered.
    part->urlSelected(u"#"_s);
    part->stopScripts();
    open("/p");
    EXPECT_EQ(textOf(part), u"x"_s);

    // A refresh that the page asks for, in its response or in its markup, fetches it again, also at its place.
    const QByteArray refreshes[][3]
        = { { "/r", "Refresh: 0", "r" }, { "/m", "X: y", "<meta http-equiv=refresh content=0>" } };
    for (const auto& [path, header, body] : refreshes) {
        server.serve(path, body, "text/html", { header });
        open((path + "#x").constData());
        ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); })) << body.constData();
        const Host::Request refresh = host.requests.takeFirst();
        EXPECT_EQ(refresh.url.ref(), "x");
        EXPECT_FALSE(part->isReferenceJump(refresh.url, refresh.args)) << body.constData();
        EXPECT_TRUE(part->isReferenceJump(refresh.url, {}));
    }
}

TEST_F(Loading, ALinkToAFragmentOfThePageThatIsComingLetsItComeAndALinkElsewhereStopsIt)
{
    // Each page shows its path and its number before the rest of it comes.
    const auto startComing = [&](const char* path) {
        server.hold(path);
        startLoading(path);
        const qsizetype index = server.held().size();
        EXPECT_TRUE(waitForHeld(index + 1));
        const QByteArray text = path + QByteArray::number(index);
        server.held()[index].write("HTTP/1.0 200 OK\r\n\r\n<body style=margin:0><p>" + text + "</p>");
        EXPECT_TRUE(waitUntil([&] { return textOf(part) == QLatin1StringView(text); }));
        EXPECT_FALSE(part->isComplete());
        return index;
    };

    // A link to another page stops this one, which that page replaces: a query makes another page too.
    for (const QString& link : { u"p"_s, u"?q#x"_s, server.url(u"/r?#x"_s).url() }) {
        const qsizetype index = startComing("/r");
        part->urlSelected(link);
        EXPECT_TRUE(part->isComplete()) << link.toStdString();
        server.held()[index].close();
        EXPECT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
        host.requests.clear();
    }

    // A link within it, relative or whole, lets the rest of it come: nothing would fetch that again.
    const struct {
        const char* path;
        QString link;
    } jumps[] = { { "/p", u"#x"_s }, { "/q", server.url(u"/q#x"_s).url() } };
    for (const auto& [path, link] : jumps) {
        const qsizetype index = startComing(path);
        part->urlSelected(link);
        EXPECT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
        EXPECT_FALSE(part->isComplete()) << link.toStdString();
        part->openURL(host.requests.takeFirst().url); // As the browser does with the request.
        server.held()[index].write("<p style='margin:900px 0' id=x>end</p>");
        server.held()[index].close();
        page.waitUntilSettled();
        EXPECT_EQ(textOf(part), path + QString::number(index) + u"end"_s);
        EXPECT_EQ(page.view()->contentsY(), page.box("x").y() - 50);
    }
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(Loading, AnImportThatBringsNoRulesLeavesTheStylesOfTheLoadedPage)
{
    server.serve("/a.css", "@import 'gone.css'; p { margin-left: 7px }", "text/css");
    server.hold("/gone.css");
    server.serve("/p", "<link rel=stylesheet href=a.css><p id=p>x");
    startLoading("/p");
    ASSERT_TRUE(waitForHeld());
    ASSERT_TRUE(waitUntil([&] { return page.element("p") && page.element("p")->renderer(); }));
    page.document()->updateLayout();
    const auto* before = page.element("p")->renderer()->style();
    const QRect box = page.box("p");

    server.held()[0].write(httpResponse("404 Not Found"));
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    page.document()->updateLayout();
    EXPECT_EQ(page.element("p")->renderer()->style(), before); // Not restyled.
    EXPECT_EQ(page.box("p"), box);
}

TEST_F(Loading, TheRulesOfAnImportApplyOnceTheLastImportOfItsSheetFailsLater)
{
    server.serve("/a.css", "@import 'real.css'; @import 'gone.css';", "text/css");
    server.hold("/real.css");
    server.hold("/gone.css");
    server.serve("/p", "<body style=margin:0><link rel=stylesheet href=a.css><p id=p>x");
    startLoading("/p");
    ASSERT_TRUE(waitForHeld(2));
    const auto reply = [&](const char* path, const QByteArray& response) {
        for (const HttpExchange& exchange : server.held()) {
            if (exchange.request.path == path)
                exchange.write(response);
        }
    };
    reply("/real.css", httpResponse("200 OK", { "Content-Type: text/css" }, "p { margin-left: 70px }"));
    ASSERT_TRUE(waitUntil([&] {
        const mirel::CachedObject* sheet = mirel::Cache::find(server.url(u"/real.css"_s).url());
        return sheet && sheet->isLoaded();
    })); // The first reply is read on its own.
    reply("/gone.css", httpResponse("404 Not Found"));
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    EXPECT_EQ(page.box("p").x(), 70);
}

TEST_F(Loading, TheFirstLinkThatNamesAShortcutIconIsAnnouncedOnCompletion)
{
    QStringList icons;
    QObject::connect(part->browserExtension(), &Segmal::BrowserExtension::setIconURL,
        [&](const VURL& icon) { icons << icon.url(); });
    const struct {
        const char* page;
        QStringList expected;
    } cases[] = {
        { "<link rel=stylesheet href=a.css><link rel='Shortcut ICON' href=/i.png><link rel='shortcut icon' href=j.png>",
            { server.url(u"/i.png"_s).url() } },
        { "<link rel=icon href=i.png><link rel='shortcut icon x' href=i.png><p>text", {} },
    };
    int number = 0;
    for (const auto& [html, expected] : cases) {
        const QByteArray path = "/p" + QByteArray::number(++number);
        server.serve(path, html);
        open(path.constData());
        EXPECT_EQ(std::exchange(icons, {}), expected) << html;
    }

    // A REL given after the element was made counts as well.
    server.hold("/late");
    startLoading("/late");
    ASSERT_TRUE(waitForHeld());
    server.held()[0].write("HTTP/1.0 200 OK\r\n\r\n<link id=l href=late.png><body>");
    ASSERT_TRUE(waitUntil([&] { return page.element("l"); }));
    page.element("l")->setAttribute(DOM::AttrId::Rel, "SHORTCUT Icon");
    server.held()[0].write("<p>end");
    server.held()[0].close();
    page.waitUntilSettled();
    EXPECT_EQ(icons, QStringList { server.url(u"/late.png"_s).url() });
}

TEST_F(Loading, ARefreshHeaderRedirectsOnceThePageHasCompleted)
{
    const std::pair<const char*, const char*> cases[] = {
        { "0", "/p" },
        { "0; URL=next", "/next" },
        { "0.5,url = /a;b", "/a;b" },
        { "0;next", "/next" },
        { "+0; url=next", "/next" },
        { "0; url=/caf\xc3\xa9", "/caf%C3%A9" },
        { "0; url=/caf\xe9", "/caf%E9" },
    };
    for (const auto& [header, path] : cases) {
        server.serve("/p", "p", "text/html", { "Refresh: "_ba + header });
        open("/p");
        EXPECT_EQ(host.takeEvents(), "started redirecting") << header;
        ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); })) << header;
        const Host::Request request = host.requests.takeFirst();
        EXPECT_EQ(request.url.encodedPathAndQuery(), path);
        EXPECT_TRUE(request.args.lockHistory());
        EXPECT_EQ(request.args.metaData().value(u"cache"_s), "reload");
    }
    part->urlSelected(u"next"_s);
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    EXPECT_FALSE(host.requests.takeFirst().args.metaData().contains(u"cache"_s));

    for (const char* header : { "soon", "-1", "++0", "+ 0" }) {
        server.serve("/p", "p", "text/html", { "Refresh: "_ba + header });
        open("/p");
        EXPECT_EQ(host.takeEvents(), "started completed") << header;
    }
}

TEST_F(Loading, ARefreshMovesThePageThatAskedForIt)
{
    // A refresh goes where a link of the page would, but never to a new window, and an address that looks like a link
    // with a target is taken as it stands.
    const struct {
        const char* path;
        const char* header;
        const char* body;
        const char* url;
        const char* frame;
    } cases[] = {
        { "/a", "X: y", "<base target=_blank><meta http-equiv=refresh content=0>", nullptr, "_self" },
        { "/b", "Refresh: 0", "<base target=_BLANK>", nullptr, "_self" },
        { "/c", "X: y", "<meta http-equiv=refresh content='0; url=target://_blank/#next'>", "target://_blank/#next",
            "" },
        { "/d", "Refresh: 0; url=target://other/#next", "", "target://other/#next", "" },
    };
    for (const auto& [path, header, body, url, frame] : cases) {
        server.serve(path, body, "text/html", { header });
        open(path);
        ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); })) << path;
        const Host::Request request = host.requests.takeFirst();
        EXPECT_EQ(request.url.url(), url ? QString::fromLatin1(url) : server.url(QString::fromLatin1(path)).url());
        EXPECT_EQ(request.args.frameName, QString::fromLatin1(frame)) << path;
        EXPECT_TRUE(request.args.lockHistory()) << path;
    }
}

TEST_F(Loading, TheShortestRedirectionWinsAndStoppingForgetsIt)
{
    page.load(u"p"_s);
    part->scheduleRedirection(0, u"stopped"_s);
    part->closeURL();
    part->scheduleRedirection(std::numeric_limits<int>::max(), u"late"_s);
    part->scheduleRedirection(0, u"target://a b/#first"_s);
    part->scheduleRedirection(0, u"second"_s);
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    EXPECT_EQ(host.requests[0].url.fileName() + host.requests[0].args.frameName, "firsta b");
}

TEST_F(Loading, ASubmissionDuringParsingWaitsAndBelongsToItsPage)
{
    const auto submitWhileParsing = [&] {
        part->begin(VURL("http://h/dir/page"));
        part->submitForm("post", u"go"_s, "a=1", u"b"_s, u"multipart/form-data"_s, u"--x"_s);
        part->submitForm("get", u"second"_s, "a=2", {});
        runEventLoopTurn();
        EXPECT_TRUE(host.requests.isEmpty());
    };
    submitWhileParsing();
    page.load(u"another page"_s);
    submitWhileParsing();
    part->end();
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    const auto [url, args] = host.requests.takeFirst();
    EXPECT_EQ(url.url() + u' ' + args.frameName + u' ' + args.contentType(),
        "http://h/dir/go b Content-Type: multipart/form-data; boundary=--x");
    EXPECT_TRUE(args.doPost() && args.postData == "a=1");

    part->submitForm("get", u"file:/x?old"_s, "a=%2", {});
    host.answer = VMessageBox::Yes;
    part->submitForm("get", u"file:/y?old"_s, "a=1", {});
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    EXPECT_EQ(host.requests[0].url.url(), "file:/y?a=1");
    EXPECT_EQ(host.boxes.size(), 2);
}

TEST_F(Loading, TheHistoryRestoresFromThePageCacheWhileThatHasThePage)
{
    server.serve("/form", "<input id=i><div style=height:2000px></div>", "text/html", { "Cache-Control: no-store" });
    open("/form");
    page.element("i")->setAttribute(DOM::AttrId::Value, "typed");
    page.view()->setContentsPos(0, 600);
    const QByteArray state = host.saveState();
    const QStringList formState = page.document()->state();

    for (const int pagesBetween : { 1, 12 }) {
        for (int count = 0; count < pagesBetween; ++count)
            page.open(writeFile(u"other.html"_s, "other"));
        Segmal::URLArgs post;
        post.setDoPost(true);
        part->browserExtension()->setURLArgs(post);
        restore(state);
        EXPECT_EQ(page.view()->contentsY(), 600);
        EXPECT_EQ(page.document()->state(), formState);
    }
    EXPECT_EQ(server.log(), (QByteArrayList { "GET /form", "GET /form" }));
}

// Form contents come back by the order of the controls. A control that a sheet hides keeps its place, whether the
// sheet came after it, as from the network, or before it, as from the cache when the page comes back.
TEST_F(Loading, FormContentsComeBackToTheirControlsWhereverASheetHidesOne)
{
    const char* const hidden[] = {
        "<div class=h><input value=hidden></div>",
        "<input class=h value=hidden>",
        "<div class=h><textarea>hidden</textarea></div>",
        "<div class=h><select><option>a<option selected>b</select></div>",
    };
    const QString other = writeFile(u"other.html"_s, "other");
    for (int index = 0; const char* control : hidden) {
        SCOPED_TRACE(control);
        const QByteArray path = "/hiding" + QByteArray::number(index);
        const QByteArray sheet = "/hide" + QByteArray::number(index++) + ".css";
        server.serve(path, "<link rel=stylesheet href=" + sheet.mid(1) + ">" + control + "<input id=i value=default>");
        server.hold(sheet);
        startLoading(path.constData());
        ASSERT_TRUE(waitUntil([&] { return server.held().size() == index && page.document() && page.element("i"); }));
        server.held().last().reply(".h { display: none }", "text/css");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        page.element("i")->setAttribute(DOM::AttrId::Value, "typed");
        const QByteArray state = host.saveState();
        const QStringList formState = page.document()->state();

        page.open(other);
        server.serve(sheet, ".h { display: none }", "text/css");
        restore(state);
        EXPECT_EQ(page.document()->state(), formState);
        EXPECT_EQ(page.document()->state().last(), u"text:0:typed."_s);
    }
}

// The focus comes back to the link that had it, counted among the links that show, when a sheet hides links before
// it: from the page cache, from the network, and with the sheet arriving after the rest of the page, linked, imported
// or in the page.
TEST_F(Loading, TheFocusComesBackToItsLinkWhereverASheetHidesLinksBeforeIt)
{
    const QString other = writeFile(u"other.html"_s, "other");
    const QByteArray links = "<div class=h><a href=x>1</a><a href=x>2</a></div><a href=x id=a>a</a><input id=i>"
                             "<a href=x id=b>b</a>";
    const QByteArray linked = "<link rel=stylesheet href=hide.css>";
    const QByteArray imported = "<style>@import 'hide.css';</style>";
    const QByteArray inPage = "<style>.h { display: none }</style>";
    const QByteArrayList noStore { "Cache-Control: no-store" };
    const struct {
        const char* path;
        const QByteArray& sheet;
        QByteArrayList headers;
        bool sheetLate;
    } cases[] = {
        { "/cached", linked, {}, false },
        { "/fetched", linked, noStore, false },
        { "/cachedLate", linked, {}, true },
        { "/fetchedLate", linked, noStore, true },
        { "/importedLate", imported, {}, true },
        { "/inPage", inPage, {}, false },
    };
    server.serve("/hide.css", ".h { display: none }", "text/css", noStore);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        server.serve(test.path, test.sheet + links, "text/html", test.headers);
        open(test.path);
        for (const char* focused : { "a", "i", "b" }) {
            page.document()->setFocusNode(page.element(focused));
            const QByteArray state = host.saveState();
            page.open(other);
            if (test.sheetLate) {
                // A page's sheet may have left the memory cache, as when the page holds more than it takes.
                mirel::Cache::removeCacheEntry(mirel::Cache::find(server.url(u"/hide.css"_s).url()));
                server.hold("/hide.css");
            }
            host.restoreState(state);
            if (test.sheetLate) {
                ASSERT_TRUE(
                    waitUntil([&] { return !server.held().isEmpty() && page.document() && page.element("b"); }));
                runEventLoopTurn();
                server.held().last().reply(".h { display: none }", "text/css");
                server.serve("/hide.css", ".h { display: none }", "text/css", noStore);
            }
            ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
            EXPECT_EQ(page.document()->focusNode(), page.element(focused)) << focused;
        }
    }
}

// A page stopped as it comes back, while a sheet is still on its way, gets its focus back among the links that show
// without it; the number kept for the page stays that of the link the user had.
TEST_F(Loading, APageStoppedBeforeItsLastSheetGetsItsFocusBack)
{
    const QString other = writeFile(u"other.html"_s, "other");
    server.serve("/hide.css", ".h { display: none }", "text/css");
    server.serve("/slow.css", "b { color: red }", "text/css", { "Cache-Control: no-store" });
    server.serve("/page",
        "<link rel=stylesheet href=hide.css><link rel=stylesheet href=slow.css>"
        "<div class=h><a href=x>1</a></div><a href=x id=a>a</a><input id=i><a href=x id=b>b</a>");
    open("/page");
    for (const char* focused : { "i", "b" }) {
        SCOPED_TRACE(focused);
        page.document()->setFocusNode(page.element(focused));
        const QByteArray state = host.saveState();
        page.open(other);
        mirel::Cache::removeCacheEntry(mirel::Cache::find(server.url(u"/slow.css"_s).url()));
        server.hold("/slow.css");
        const qsizetype held = server.held().size();
        host.restoreState(state);
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > held && page.element("b"); }));
        runEventLoopTurn();
        part->closeURL();
        EXPECT_EQ(page.document()->focusNode(), page.element(focused));
        const QByteArray stopped = host.saveState();
        server.serve("/slow.css", "b { color: red }", "text/css", { "Cache-Control: no-store" });
        page.open(other);
        restore(stopped);
        EXPECT_EQ(page.document()->focusNode(), page.element(focused));
    }
}

// A wide right-to-left page comes back where it was left: at its start, at its right edge, or where the user moved
// it to; a left-to-right one at its left edge or where it was moved to.
TEST_F(Loading, AWidePageComesBackWhereItWasLeftAcross)
{
    const QString other = writeFile(u"other.html"_s, "other");
    for (const char* direction : { "rtl", "ltr" }) {
        SCOPED_TRACE(direction);
        const QByteArray path = "/wide-"_ba + direction;
        server.serve(path, "<body dir="_ba + direction + "><div style='width:3000px;height:3000px'></div>"_ba);
        open(path.constData());
        MirelView& view = *page.view();
        const int start = std::string_view(direction) == "rtl" ? view.contentsWidth() - view.visibleWidth() : 0;
        ASSERT_GT(view.contentsWidth(), view.visibleWidth());
        EXPECT_EQ(view.contentsX(), start);
        for (const QPoint place : { QPoint(start, 600), QPoint(300, 600), QPoint(0, 0), QPoint(300, 0) }) {
            view.setContentsPos(place.x(), place.y());
            const QByteArray left = host.saveState();
            page.open(other);
            restore(left);
            EXPECT_EQ(QPoint(view.contentsX(), view.contentsY()), place);
        }
    }

    // Opened anew by a link, it is at its start again.
    open("/wide-rtl");
    EXPECT_GT(page.view()->contentsX(), 0);

    // So does one in an inline frame or a frame, left at its far edge.
    server.serve("/framed", "<iframe name=f src=/wide-rtl width=400 height=300></iframe>");
    server.serve("/frameset", "<frameset cols=50%,50%><frame name=f src=/wide-rtl><frame src=/wide-ltr></frameset>");
    for (const char* path : { "/framed", "/frameset" }) {
        SCOPED_TRACE(path);
        open(path);
        const auto frame = [&] { return part->findFrame(u"f"_s); };
        ASSERT_TRUE(frame() && frame()->view());
        ASSERT_GT(frame()->view()->contentsX(), 0);
        frame()->view()->setContentsPos(0, 0);
        const QByteArray left = host.saveState();
        page.open(other);
        restore(left);
        ASSERT_TRUE(frame() && frame()->view());
        EXPECT_TRUE(waitUntil([&] { return frame()->isComplete(); }));
        EXPECT_EQ(QPoint(frame()->view()->contentsX(), frame()->view()->contentsY()), QPoint(0, 0));
    }
}

// Fetched again as it comes back, a wide right-to-left page left at its top left corner comes back there. Read in
// another encoding before it has come, it is a new load of the page, which opens at its start.
TEST_F(Loading, AWidePageFetchedAgainComesBackToItsCornerUnlessReadAnew)
{
    const QString other = writeFile(u"other.html"_s, "other");
    const auto at = [&] { return QPoint(page.view()->contentsX(), page.view()->contentsY()); };
    server.hold("/wide");
    qsizetype answered = 0;
    const auto answer = [&](const QByteArray& head, bool whole) {
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > answered && server.held().last().isOpen(); }));
        answered = server.held().size();
        server.held().last().write(head + "<body dir=rtl><div style='width:3000px;height:3000px'></div>");
        if (whole)
            server.held().last().close();
    };
    // A page cut short is not kept in the page cache.
    const QByteArray cut = "HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\n";
    startLoading("/wide");
    answer(cut, true);
    page.waitUntilSettled();
    const int start = at().x();
    ASSERT_GT(start, 0);
    page.view()->setContentsPos(0, 0);
    const QByteArray left = host.saveState();
    for (const bool readAnew : { false, true }) {
        SCOPED_TRACE(readAnew);
        page.open(other);
        host.restoreState(left);
        answer("HTTP/1.0 200 OK\r\n\r\n", !readAnew);
        if (readAnew) {
            ASSERT_TRUE(waitUntil([&] { return part->view()->contentsWidth() > 1000; }));
            ASSERT_FALSE(part->isComplete());
            part->setEncoding(u"iso-8859-1"_s, true);
            answer(cut, true);
        }
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        EXPECT_EQ(at(), readAnew ? QPoint(start, 0) : QPoint(0, 0));
    }
}

// Left again before it has come back, from the page cache or the network, a page keeps the position that it is to
// come back to, unless the user has scrolled it meanwhile.
TEST_F(Loading, APageLeftWhileItComesBackKeepsThePositionItComesBackTo)
{
    server.serve("/cached", "<div style=height:3000px></div>");
    server.serve("/fetched", "<div style=height:3000px></div>", "text/html", { "Cache-Control: no-store" });
    const QString other = writeFile(u"other.html"_s, "other");
    for (const char* path : { "/cached", "/fetched" }) {
        SCOPED_TRACE(path);
        open(path);
        page.view()->setContentsPos(0, 600);
        const QByteArray scrolled = host.saveState();
        for (const int scrolledMeanwhile : { 0, 250 }) {
            page.open(other);
            host.restoreState(scrolled);
            if (scrolledMeanwhile) {
                ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl() && part->view()->contentsHeight() > 1000; }));
                page.view()->setContentsPos(0, scrolledMeanwhile);
            }
            const QByteArray leftEarly = host.saveState();
            EXPECT_TRUE(scrolledMeanwhile || !part->isComplete());
            page.open(other);
            restore(leftEarly);
            EXPECT_EQ(page.view()->contentsY(), scrolledMeanwhile ? scrolledMeanwhile : 600);
        }
    }

    // Left or stopped while its text still comes, as Back and Forward at once do. A page cut short is not kept, and
    // comes again from the network.
    server.hold("/slow");
    // Each answer goes to a request newer than the one answered before: that one may still look open to the server
    // for a while after the client has dropped it.
    qsizetype answered = 0;
    const auto answer = [&](const QByteArray& head, bool whole) {
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > answered && server.held().last().isOpen(); }));
        answered = server.held().size();
        server.held().last().write(head + "<div style=height:3000px></div>");
        if (whole)
            server.held().last().close();
    };
    const QByteArray cut = "HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\n";
    startLoading("/slow");
    answer(cut, true);
    page.waitUntilSettled();
    page.view()->setContentsPos(0, 600);
    const QByteArray scrolled = host.saveState();
    // Scrolled down and back to the top after the stop, the page is left at its top.
    for (const std::string_view how : { "left", "stopped", "stopped and scrolled back" }) {
        SCOPED_TRACE(how);
        const bool scrolledBack = how == "stopped and scrolled back";
        page.open(other);
        host.restoreState(scrolled);
        answer("HTTP/1.0 200 OK\r\n\r\n", false);
        ASSERT_TRUE(waitUntil([&] { return part->view()->contentsHeight() > 1000; }));
        ASSERT_FALSE(part->isComplete());
        if (how != "left")
            part->closeURL();
        if (scrolledBack) {
            page.view()->setContentsPos(0, 300);
            page.view()->setContentsPos(0, 0);
        }
        const QByteArray left = host.saveState();
        page.open(other);
        host.restoreState(left);
        answer(cut, true);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
        EXPECT_EQ(page.view()->contentsY(), scrolledBack ? 0 : 600);
    }
}

// Back and Forward at once stop a page as it comes from the page cache. Taken then to another place in that page, the
// history brings the whole of it, with the position and form contents of that place; a link within the page does not.
TEST_F(Loading, APageStoppedAsItComesBackFromThePageCacheComesBackWholeToAnotherPlaceInIt)
{
    server.serve("/page",
        "<input id=i>" + QByteArray("<p>line</p>").repeated(20000)
            + "<p id=after>after</p><div style=height:3000px></div>");
    open("/page");
    page.element("i")->setAttribute(DOM::AttrId::Value, "typed");
    page.view()->setContentsPos(0, 600);
    const QByteArray scrolled = host.saveState();
    const QStringList formState = page.document()->state();
    part->openURL(server.url(u"/page#after"_s));
    const QByteArray atAfter = host.saveState();
    page.open(writeFile(u"other.html"_s, "other"));

    host.restoreState(atAfter);
    ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl(); }));
    part->closeURL();
    ASSERT_FALSE(page.element("after"));
    part->openURL(server.url(u"/page#i"_s));
    page.waitUntilSettled();
    EXPECT_FALSE(page.element("after"));
    restore(scrolled);
    ASSERT_TRUE(page.element("after"));
    EXPECT_EQ(page.view()->contentsY(), 600);
    EXPECT_EQ(page.document()->state(), formState);

    // Whole, it is only scrolled.
    page.element("after")->setAttribute(DOM::AttrId::Title, "kept");
    restore(atAfter);
    EXPECT_EQ(page.element("after")->getAttribute(DOM::AttrId::Title), "kept");
    EXPECT_EQ(page.view()->contentsY(), page.box("after").y() - 50);
    EXPECT_EQ(server.requestsFor("/page").size(), 1);
}

// A page that holds inline frames goes to a place in it, or to its top, as one without them does: fetched anew, it
// would lose what was typed into its frames. A page of frames has no places of its own and is fetched.
TEST_F(Loading, ALinkToAPlaceInAPageThatHoldsInlineFramesKeepsThem)
{
    server.serve("/inner", "<input id=i>");
    const char* const tall = "<p style='margin:900px 0' id=x>x</p>";
    server.serve("/iframe", QByteArray("<body style=margin:0><iframe src=/inner></iframe>") + tall);
    server.serve("/iframes", QByteArray("<body style=margin:0><iframe src=/iframe></iframe>") + tall);
    for (const char* path : { "/iframe", "/iframes" }) {
        open(path);
        ASSERT_TRUE(waitUntil([&] { return part->isComplete(); })) << path;
        ASSERT_EQ(part->frames().size(), 1) << path;
        const QPointer inner = qobject_cast<MirelPart*>(part->frames().front());
        ASSERT_TRUE(inner && inner->xmlDocImpl()) << path;
        inner->xmlDocImpl()->documentElement()->setAttribute(DOM::AttrId::Title, "typed");
        const qsizetype asked = server.requests().size();
        for (const QString& link : { u"#x"_s, u"#"_s }) {
            page.view()->setContentsPos(0, 400);
            part->urlSelected(link);
            ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
            const Host::Request request = host.requests.takeFirst();
            part->browserExtension()->setURLArgs(request.args);
            part->openURL(request.url);
            page.waitUntilSettled();
            const std::string what = path + (' ' + link.toStdString());
            EXPECT_EQ(page.view()->contentsY(), link == u"#"_s ? 0 : page.box("x").y() - 50) << what;
            ASSERT_EQ(part->frames().size(), 1) << what;
            ASSERT_TRUE(inner && part->frames().front() == inner) << what;
            EXPECT_EQ(inner->xmlDocImpl()->documentElement()->getAttribute(DOM::AttrId::Title), "typed") << what;
        }
        // So does a frame that holds one itself.
        const auto framesOf = [](const MirelPart* frame) {
            QList<QPointer<Segmal::ReadOnlyPart>> parts;
            for (Segmal::ReadOnlyPart* child : frame->frames())
                parts.append(child);
            return parts;
        };
        const QList nested = framesOf(inner);
        inner->urlSelected(u"#x"_s);
        EXPECT_TRUE(waitUntil([&] { return inner && inner->url().htmlRef() == u"x"_s; })) << path;
        page.waitUntilSettled();
        ASSERT_TRUE(inner) << path;
        EXPECT_EQ(framesOf(inner), nested) << path;
        EXPECT_EQ(server.requests().size(), asked) << path;
    }

    server.serve("/frames", "<frameset rows=*><frame src=/inner></frameset>");
    open("/frames");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    part->urlSelected(u"#x"_s);
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    const Host::Request request = host.requests.takeFirst();
    EXPECT_FALSE(part->isReferenceJump(request.url, request.args));
}

// A page whose inline frame is still coming goes to the place at once, lets the frame come and completes after it.
TEST_F(Loading, APageWhoseInlineFrameIsStillComingGoesToAPlaceAndCompletesAfterIt)
{
    server.hold("/slow");
    server.serve("/outer", "<body style=margin:0><iframe src=/slow></iframe><p style='margin:900px 0' id=x>x</p>");
    startLoading("/outer");
    ASSERT_TRUE(waitForHeld());
    ASSERT_TRUE(waitUntil([&] { return part->frames().size() == 1 && page.document() && page.box("x").y() > 0; }));
    ASSERT_FALSE(part->isComplete());
    host.takeEvents();
    part->urlSelected(u"#x"_s);
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    const Host::Request request = host.requests.takeFirst();
    part->browserExtension()->setURLArgs(request.args);
    part->openURL(request.url);
    EXPECT_EQ(part->url().htmlRef(), u"x"_s);
    EXPECT_EQ(page.view()->contentsY(), page.box("x").y() - 50);
    EXPECT_FALSE(part->isComplete());
    EXPECT_EQ(host.takeEvents(), "started");

    server.held().last().write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<input id=i>");
    server.held().last().close();
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    EXPECT_EQ(host.takeEvents(), "completed");
    const auto* inner = qobject_cast<MirelPart*>(part->frames().value(0));
    ASSERT_TRUE(inner && inner->xmlDocImpl());
    EXPECT_TRUE(inner->xmlDocImpl()->getElementById(u"i"_s));
    EXPECT_EQ(server.requestsFor("/outer").size(), 1);
    EXPECT_EQ(server.requestsFor("/slow").size(), 1);
}

// A frame that its parent stops as it comes back, in a parent that was whole, comes back whole in that parent.
TEST_F(Loading, AFrameStoppedAsItComesBackFromThePageCacheComesBackWholeInItsParent)
{
    server.serve("/page", QByteArray("<p>line</p>").repeated(20000) + "<p id=after>after</p>");
    server.serve("/frames", "<iframe name=f src=/page></iframe>");
    open("/frames");
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    ASSERT_TRUE(frame());
    const QByteArray atTop = host.saveState();
    frame()->openURL(server.url(u"/page#after"_s));
    const QByteArray atAfter = host.saveState();
    page.open(writeFile(u"other.html"_s, "other"));

    host.restoreState(atAfter);
    ASSERT_TRUE(waitUntil(
        [&] { return part->xmlDocImpl() && !part->xmlDocImpl()->tokenizer() && frame() && frame()->xmlDocImpl(); }));
    part->closeURL();
    ASSERT_FALSE(frame()->xmlDocImpl()->getElementById("after"));
    part->xmlDocImpl()->documentElement()->setAttribute(DOM::AttrId::Title, "kept");
    restore(atTop);
    EXPECT_EQ(part->xmlDocImpl()->documentElement()->getAttribute(DOM::AttrId::Title), "kept");
    ASSERT_TRUE(frame() && frame()->xmlDocImpl());
    EXPECT_TRUE(frame()->xmlDocImpl()->getElementById("after"));
    EXPECT_EQ(server.requestsFor("/page").size(), 1);
    EXPECT_EQ(server.requestsFor("/frames").size(), 1);
}

// Back and Forward stop a page that is still coming. Taken then to another place in that page, the history fetches it
// again, since the page cache keeps no part of a stopped page, and the fetched page gets the position and form contents
// of that place.
TEST_F(Loading, APageStoppedAsItComesFromTheNetworkComesBackWholeToAnotherPlaceInIt)
{
    const QByteArray head = "<input id=i><div style=height:3000px></div>";
    server.hold("/page");
    startLoading("/page");
    ASSERT_TRUE(waitForHeld());
    server.held()[0].write("HTTP/1.0 200 OK\r\n\r\n" + head);
    ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl() && part->view()->contentsHeight() > 1000; }));
    page.element("i")->setAttribute(DOM::AttrId::Value, "typed");
    page.view()->setContentsPos(0, 600);
    const QByteArray scrolled = host.saveState();
    const QStringList formState = page.document()->state();
    startLoading("/page#after");
    part->closeURL();
    ASSERT_FALSE(page.element("after"));

    server.serve("/page", head + "<p id=after>after</p><div style=height:3000px></div>");
    restore(scrolled);
    ASSERT_TRUE(page.element("after"));
    EXPECT_EQ(page.view()->contentsY(), 600);
    EXPECT_EQ(page.document()->state(), formState);
    EXPECT_EQ(server.requestsFor("/page").size(), 2);

    // A frame so stopped, in a parent that was whole, is fetched again in that parent.
    server.hold("/slow");
    server.serve("/frames", "<iframe name=f src=/slow></iframe>");
    startLoading("/frames");
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    ASSERT_TRUE(waitForHeld(2));
    // Enough for the frame to learn the type of what comes.
    const QByteArray start = "<!--" + QByteArray(8192, ' ') + "--><p>line</p>";
    server.held().last().write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + start);
    ASSERT_TRUE(waitUntil([&] { return !part->xmlDocImpl()->tokenizer() && frame() && textOf(frame()) == u"line"; }));
    const QByteArray atTop = host.saveState();
    frame()->openURL(server.url(u"/slow#after"_s));
    part->closeURL();
    ASSERT_FALSE(frame()->xmlDocImpl()->getElementById("after"));
    part->xmlDocImpl()->documentElement()->setAttribute(DOM::AttrId::Title, "kept");

    server.serve("/slow", start + "<p id=after>after</p>");
    restore(atTop);
    EXPECT_EQ(part->xmlDocImpl()->documentElement()->getAttribute(DOM::AttrId::Title), "kept");
    ASSERT_TRUE(frame() && frame()->xmlDocImpl());
    EXPECT_TRUE(frame()->xmlDocImpl()->getElementById("after"));
    EXPECT_EQ(server.requestsFor("/slow").size(), 2);
    EXPECT_EQ(server.requestsFor("/frames").size(), 1);
}

// Painted over a colour of its own: that colour stays where the view leaves what it showed before.
TEST_F(Loading, APageFromThePageCacheReplacesTheOldOneWithoutAnEmptyPageBetween)
{
    const auto painted = [&] {
        QImage picture(page.view()->viewport()->size(), QImage::Format_RGB32);
        picture.fill(QColor(0x12, 0x34, 0x56));
        page.view()->viewport()->render(&picture);
        return picture.pixelColor(400, 300).name();
    };
    page.open(writeFile(u"green.html"_s, "<body bgcolor=#00ff00>"));
    const QByteArray state = host.saveState();
    page.open(writeFile(u"blue.html"_s, "<body bgcolor=#0000ff>"));

    host.restoreState(state);
    QStringList seen { painted() };
    ASSERT_TRUE(waitUntil([&] {
        seen << painted();
        return part->isComplete();
    }));
    seen.removeDuplicates();
    EXPECT_EQ(seen, (QStringList { u"#123456"_s, u"#00ff00"_s }));

    // Stopped before it comes, the page leaves the view to paint what it has.
    page.open(writeFile(u"blue.html"_s, "<body bgcolor=#0000ff>"));
    host.restoreState(state);
    part->closeURL();
    EXPECT_EQ(painted(), "#ffffff");
}

TEST_F(Loading, TheFontStepAndTheUserSheetLastFromPageToPage)
{
    const QList<int> sizes = part->fontSizes();
    QAction* smaller = part->actionCollection()->action("decFontSizes");
    EXPECT_FALSE(smaller->isEnabled());
    for (int step = 0; step < 3; ++step)
        part->actionCollection()->action("incFontSizes")->trigger();
    smaller->trigger();

    const VURL sheet(writeFile(u"stepped.css"_s, "p { margin-left: 70px } body { margin: 0 }"));
    page.open(writeFile(u"a.html"_s, "<p id=p>a"));
    EXPECT_EQ(part->fontSizes()[3], sizes[3] + 2);
    part->setUserStyleSheet(sheet);
    EXPECT_TRUE(waitUntil([&] { return page.box("p").x() == 70; }));
    part->setUserStyleSheet(QString());
    part->setUserStyleSheet(sheet); // From the memory cache, at once.
    page.load(u"<p id=p>b"_s);
    EXPECT_EQ(page.box("p").x(), 70);
}

// The sizes come from the settings and the font step. A place in the page, or in one of its frames, that comes back
// keeps the sizes that the page shows, as a page coming back from another does, and a later change of style keeps
// them too.
TEST_F(Loading, APlaceInThePageComesBackWithTheSizesOfTheSettingsAndOfItsStep)
{
    const auto restoreMinimum = qScopeGuard([&] {
        VGlobal::config()->setGroup(u"HTML Settings"_s);
        VGlobal::config()->writeEntry(u"MinimumFontSize"_s, 7);
        part->reparseConfiguration();
    });
    const auto pixels = [](MirelPart* in) {
        in->xmlDocImpl()->updateLayout();
        return in->xmlDocImpl()->getElementById("p")->renderer()->style()->font().pixelSize();
    };
    const auto layouts = [](MirelPart* in) { return in->xmlDocImpl()->renderRoot()->layoutCount(); };
    const QByteArray small = "<p id=p style='font-size:xx-small'>a<a name=b>b</a>";
    writeFile(u"f.html"_s, small);
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    struct Case {
        QByteArray markup;
        bool inFrame;
    };
    for (const auto& [markup, inFrame] :
        { Case { small, false }, Case { small + "<iframe name=f src=f.html>", true } }) {
        SCOPED_TRACE(inFrame);
        VGlobal::config()->setGroup(u"HTML Settings"_s);
        VGlobal::config()->writeEntry(u"MinimumFontSize"_s, 7);
        part->reparseConfiguration();
        page.open(writeFile(u"a.html"_s, markup));
        ASSERT_TRUE(!inFrame || frame());
        MirelPart* jumping = inFrame ? frame() : part;
        const QByteArray atTop = host.saveState();
        const int shown = pixels(jumping);
        jumping->openURL(VURL(jumping->url().url() + u"#b"_s));
        VGlobal::config()->writeEntry(u"MinimumFontSize"_s, 16);
        part->reparseConfiguration();
        const int larger = pixels(jumping);
        EXPECT_GT(larger, shown);

        const int laidOut = layouts(jumping);
        restore(atTop);
        EXPECT_EQ(layouts(jumping), laidOut);
        EXPECT_EQ(pixels(jumping), larger);
        jumping->xmlDocImpl()->getElementById("p")->setAttribute(DOM::AttrId::Style, "font-size:xx-small; color:red");
        EXPECT_EQ(pixels(jumping), larger);

        // Stepped up since, the page comes back to the step of its place.
        part->actionCollection()->action("incFontSizes")->trigger();
        restore(atTop);
        EXPECT_EQ(pixels(part), larger);
        EXPECT_FALSE(part->actionCollection()->action("decFontSizes")->isEnabled());

        page.open(writeFile(u"other.html"_s, "other"));
        restore(atTop);
        EXPECT_EQ(pixels(inFrame ? frame() : part), larger);
    }
}

// A mark, then the reply's charset, then the @charset that begins the sheet, then the element's charset, then that of
// the importing sheet or of the page.
TEST_F(Loading, SheetsAreReadInTheEncodingOfTheirMarkTheirReplyTheirElementOrWhatLoadsThem)
{
    const QByteArray rule = "{ margin-left: 70px }";
    server.serve("/marked.css", "\xEF\xBB\xBFp" + rule, "text/css");
    server.serve("/utf8.css", "@import 'imported.css';", "text/css; charset=utf-8");
    server.serve("/imported.css", "p[title='caf\xC3\xA9']" + rule, "text/css");
    server.serve("/latin1.css", "p[title='caf\xE9']" + rule, "text/css");
    server.serve("/named.css", "@charset \"iso-8859-1\";\n.t\xE9st" + rule, "text/css");
    server.serve("/replied.css", "@charset \"iso-8859-1\";p[title='caf\xC3\xA9']" + rule, "text/css; charset=utf-8");
    server.serve("/unknown.css", "@charset \"no-such\";p[title='caf\xE9']" + rule, "text/css");
    server.serve("/wide.css", "@charset \"utf-16\";p[title='caf\xC3\xA9']" + rule, "text/css");
    server.serve("/late.css", "/**/@charset \"iso-8859-1\";p[title='caf\xC3\xA9']" + rule, "text/css");
    const struct {
        const char *path, *type, *markup;
    } cases[] = {
        { "/1", "text/html; charset=utf-8", "<link rel=stylesheet href=marked.css><p id=p>x" },
        { "/2", "text/html; charset=iso-8859-1", "<link rel=stylesheet href=utf8.css><p id=p title='caf\xE9'>x" },
        { "/3", "text/html; charset=utf-8",
            "<link rel=stylesheet charset=iso-8859-1 href=latin1.css><p id=p title='caf\xC3\xA9'>x" },
        { "/4", "text/html; charset=utf-8", "<link rel=stylesheet href=named.css><p id=p class='t\xC3\xA9st'>x" },
        { "/5", "text/html; charset=us-ascii", "<link rel=stylesheet href=named.css><p id=p class='t&#233;st'>x" },
        { "/6", "text/html; charset=utf-8",
            "<link rel=stylesheet charset=utf-8 href=named.css><p id=p class='t\xC3\xA9st'>x" },
        { "/7", "text/html; charset=iso-8859-1", "<link rel=stylesheet href=replied.css><p id=p title='caf\xE9'>x" },
        { "/8", "text/html; charset=utf-8",
            "<link rel=stylesheet charset=iso-8859-1 href=unknown.css><p id=p title='caf\xC3\xA9'>x" },
        { "/9", "text/html; charset=utf-8", "<link rel=stylesheet href=wide.css><p id=p title='caf\xC3\xA9'>x" },
        { "/10", "text/html; charset=utf-8", "<link rel=stylesheet href=late.css><p id=p title='caf\xC3\xA9'>x" },
    };
    for (const auto& [path, type, markup] : cases) {
        server.serve(path, QByteArray("<body style=margin:0>") + markup, type);
        open(path);
        EXPECT_EQ(page.box("p").x(), 70) << path;
    }

    // A page in UTF-16 reads the sheets that name no charset as UTF-8.
    QByteArray wide = "\xFF\xFE";
    for (const QChar character :
        u"<body style=margin:0><link rel=stylesheet href=imported.css><p id=p title='café'>x"_s)
        wide.append(char(character.unicode() & 0xff)).append(char(character.unicode() >> 8));
    server.serve("/wide", wide, "text/html");
    open("/wide");
    EXPECT_EQ(page.document()->docLoader()->encoding(), "UTF-8");
    EXPECT_EQ(page.box("p").x(), 70);

    const VURL sheet(writeFile(u"user.css"_s, "\xEF\xBB\xBFp" + rule));
    page.load(u"<body style=margin:0><p id=p>x"_s);
    part->setUserStyleSheet(sheet);
    EXPECT_TRUE(waitUntil([&] { return page.box("p").x() == 70; })) << "the user sheet";
    part->setUserStyleSheet(QString());
}

TEST_F(Loading, APageCompletesOnlyOnceTheUserSheetHasComeOrFailed)
{
    server.serve("/", "<p id=p>a");
    server.hold("/user.css");
    server.hold("/gone.css");
    constexpr auto moment = std::chrono::milliseconds(300);

    part->setUserStyleSheet(server.url(u"/user.css"_s));
    startLoading("/");
    EXPECT_FALSE(waitUntil([&] { return part->isComplete(); }, moment));
    ASSERT_TRUE(waitForHeld());
    server.held()[0].reply("p { margin-left: 70px } body { margin: 0 }", "text/css");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete(); }));
    EXPECT_EQ(page.box("p").x(), 70);

    part->setUserStyleSheet(server.url(u"/gone.css"_s));
    startLoading("/");
    EXPECT_FALSE(waitUntil([&] { return part->isComplete(); }, moment));
    ASSERT_TRUE(waitForHeld(2));
    server.held()[1].write(httpResponse("404 Not Found"));
    EXPECT_TRUE(waitUntil([&] { return part->isComplete(); }));
}

// A stop ends the load at once; the sheet that comes later is still applied, and the next page waits for nothing.
TEST_F(Loading, AStopDoesNotWaitForTheUserSheet)
{
    server.serve("/", "<p id=p>a");
    server.hold("/user.css");
    part->setUserStyleSheet(server.url(u"/user.css"_s));
    startLoading("/");
    ASSERT_TRUE(waitForHeld());
    ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl() && page.element("p"); }));
    part->closeURL();
    EXPECT_TRUE(part->isComplete());

    server.held()[0].reply("p { margin-left: 70px } body { margin: 0 }", "text/css");
    EXPECT_TRUE(waitUntil([&] { return page.box("p").x() == 70; }));
    EXPECT_EQ(host.takeEvents(), "started");
    open("/");
    EXPECT_EQ(host.takeEvents(), "started completed");
    EXPECT_EQ(page.box("p").x(), 70);
    part->setUserStyleSheet(QString());
}

TEST_F(Loading, APartMayBeDestroyedInTheMiddleOfALoadOrOfItsOwnDialog)
{
    server.serve("/p", "<img src=slow.png><iframe src=slow.png></iframe>");
    server.hold("/slow.png");
    startLoading("/p");
    ASSERT_TRUE(waitForHeld(2));

    const QPointer guard(part);
    const VMessageBox::Responder responder([&](const VMessageBox::Box&) {
        part->destroyWhenIdle();
        runEventLoopTurn();
        EXPECT_TRUE(guard && !guard->xmlDocImpl());
        return VMessageBox::Yes;
    });
    EXPECT_FALSE(part->checkLinkSecurity(VURL("file:/x"), u"%1?"_s));
    EXPECT_TRUE(waitUntil([&] { return !guard && server.openConnectionCount() == 0; }));
}

TEST_F(Loading, APageWithImagesAsksOnceForTheProxysLoginAndOnceForTheSites)
{
    const QByteArray proxyLogin = "Basic " + QByteArray("pam:proxy").toBase64();
    const QByteArray siteLogin = "Basic " + QByteArray("sam:site").toBase64();
    // Pictures named after a count of the test's runs: those of an earlier run would come from the memory cache.
    static int run = 0;
    ++run;
    QByteArray images;
    for (int image = 1; image <= 5; ++image)
        images += "<img src=" + QByteArray::number(run) + '-' + QByteArray::number(image) + '>';
    server.useAsProxy();
    server.onOther([&](const HttpExchange& exchange) {
        EXPECT_NE(exchange.request.header("Authorization"), proxyLogin);
        if (exchange.request.header("Proxy-Authorization") != proxyLogin)
            exchange.write(httpResponse("407 Proxy", { "Proxy-Authenticate: Basic realm=gate" }));
        else if (exchange.request.header("Authorization") != siteLogin)
            exchange.write(httpResponse("401 Unauthorized", { "WWW-Authenticate: Basic realm=site" }));
        else if (exchange.request.path == "/")
            exchange.reply("<body style=margin:0>" + images);
        else
            exchange.reply(plainImage(20, 20, Qt::red), "image/png");
    });
    VAuthCacheServer authCache;
    authCache.setObjId("authcache");
    ScriptedUser user;
    user.logins = QStringList { "pam:proxy", "sam:site" };

    page.open(u"http://site/"_s);
    EXPECT_EQ(user.prompts.size(), 2);
    EXPECT_EQ(server.requests().size(), 3 + 5);
    for (int image = 0; image < 5; ++image)
        EXPECT_EQ(page.pixel(20 * image + 10, 10), "#ff0000") << image;
    authCache.wipeAuthCache();
}

TEST(ImagePart, ShowsOneImageWhateverItsUrlHolds)
{
    MirelImageFactory factory;
    const std::unique_ptr<MirelImage> image(qobject_cast<MirelImage*>(factory.createPart()));
    QString caption;
    QObject::connect(image.get(), &MirelImage::setWindowCaption, [&](const QString& text) { caption = text; });
    // A name new to each run: the copy that an earlier run left in the memory cache would be shown before the wait.
    static int run = 0;
    ++run;
    const VURL url(VURL(writeFile(u"picture-%1.png"_s.arg(run), plainImage(7, 5, Qt::red))), u"#\"><b>"_s);

    image->openURL(url);
    ASSERT_TRUE(waitForSignal(image.get(), qOverload<>(&MirelImage::completed)));
    runEventLoopTurn();
    const DOM::DocumentImpl* document = image->htmlPart()->xmlDocImpl();
    EXPECT_TRUE(document->findElement(DOM::TagId::Img) && !document->findElement(DOM::TagId::B));
    EXPECT_EQ(static_cast<mirel::CachedImage*>(mirel::Cache::find(url.url()))->pixmap_size(), QSize(7, 5));
    EXPECT_EQ(caption, url.prettyURL());
}

} // namespace

// Left at its start, its right edge, a wide right-to-left page comes back at its start in a view that has become
// narrower or wider since; left anywhere else, and a left-to-right page left anywhere, comes back where it was.
TEST_F(Loading, AWideRightToLeftPageLeftAtItsStartComesBackThereInAnotherWidth)
{
    const QString other = writeFile(u"other.html"_s, "other");
    server.serve("/wide-rtl", "<body dir=rtl><div style='width:3000px;height:3000px'></div>");
    server.serve("/wide-ltr", "<body><div style='width:3000px;height:3000px'></div>");
    MirelView& view = *page.view();
    const auto rightEdge = [&] { return view.contentsWidth() - view.visibleWidth(); };
    const int atStart = -1;
    const struct {
        const char* path;
        int x, y;
        QSize back;
    } cases[] = {
        { "/wide-rtl", atStart, 600, { 600, 400 } },
        { "/wide-rtl", atStart, 0, { 600, 400 } },
        { "/wide-rtl", atStart, 600, { 1000, 700 } },
        { "/wide-rtl", 0, 600, { 600, 400 } },
        { "/wide-rtl", 300, 0, { 600, 400 } },
        { "/wide-ltr", 0, 600, { 600, 400 } },
        { "/wide-ltr", 300, 600, { 600, 400 } },
    };
    for (const auto& [path, x, y, back] : cases) {
        SCOPED_TRACE(testing::Message() << path << " " << x << "," << y << " " << back.width());
        view.resize(800, 600);
        open(path);
        view.setContentsPos(x == atStart ? rightEdge() : x, y);
        ASSERT_EQ(view.contentsX() == rightEdge(), x == atStart);
        const QByteArray left = host.saveState();
        page.open(other);
        view.resize(back);
        restore(left);
        EXPECT_EQ(QPoint(view.contentsX(), view.contentsY()), QPoint(x == atStart ? rightEdge() : x, y));
    }

    // So does one that a jump within it has left, and that comes back without loading again.
    view.resize(800, 600);
    open("/wide-rtl");
    ASSERT_EQ(view.contentsX(), rightEdge());
    const QByteArray atItsStart = host.saveState();
    view.setContentsPos(300, 900);
    view.resize(600, 400);
    restore(atItsStart);
    EXPECT_EQ(QPoint(view.contentsX(), view.contentsY()), QPoint(rightEdge(), 0));

    // So does one in a frame that the window's width shares out.
    server.serve("/frameset", "<frameset cols=50%,50%><frame name=f src=/wide-rtl><frame src=/wide-ltr></frameset>");
    view.resize(800, 600);
    open("/frameset");
    const auto frame = [&] { return part->findFrame(u"f"_s); };
    ASSERT_TRUE(frame() && frame()->view());
    const QByteArray left = host.saveState();
    page.open(other);
    view.resize(600, 400);
    restore(left);
    ASSERT_TRUE(frame() && frame()->view());
    EXPECT_TRUE(waitUntil([&] { return frame()->isComplete(); }));
    const MirelView& framed = *frame()->view();
    EXPECT_LT(framed.visibleWidth(), 400);
    EXPECT_EQ(framed.contentsX(), framed.contentsWidth() - framed.visibleWidth());
}
