/*
 * Checks the HTML document handle in three areas: reading the parsed or written tree, keeping the
 * title in step with that tree, and passing cookies to a separate service. Most tests parse markup
 * straight into a document; those that need a part, a view or a window id load a Page instead. The
 * cookie tests put a CookieCalls object in the service's place and compare the recorded call byte
 * for byte with one packed by the test.
 */
#include "mirel/dom-api/htmldocument.h"

#include "dropin/ralkobject.h"
#include "mirel/dom-api/htmlembeddedelements.h"
#include "tests/support/handles.h"
#include "tests/support/page.h"
#include "tests/support/tree.h"
#include "vylcore/datastream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

namespace {

TEST(HTMLDocumentHandle, AcceptsOnlyHTMLDocuments)
{
    // A default HTMLDocument is a real, empty document, so it survives the round trip through
    // Node, whereas a plain Document is refused.
    const HTMLDocument fresh;
    EXPECT_FALSE(HTMLDocument(Node(fresh)).isNull());
    EXPECT_TRUE(fresh.title().isNull());
    EXPECT_TRUE(fresh.body().isNull());
    EXPECT_TRUE(HTMLDocument(Document()).isNull());
    EXPECT_TRUE(HTMLDocument(Node()).all().isNull());

    // A page has no HTML document until something is loaded into it. The domain then is the host
    // part of the loaded address.
    Page page;
    EXPECT_TRUE(page.part()->htmlDocument().isNull());
    page.load("<title>Hi</title>", "http://a.example.com/p");
    EXPECT_EQ(textOf(page.part()->htmlDocument().title()), "Hi");
    EXPECT_EQ(textOf(page.part()->htmlDocument().domain()), "a.example.com");
}

TEST(HTMLDocumentHandle, CollectsItsElementsByKind)
{
    // The two a elements differ on purpose: the one with a name counts as an anchor and the one
    // with href as a link. A length of 1 in both collections shows that neither takes in the
    // other's element.
    const HTMLDocument document = parse("<img><applet></applet><form></form><a name=n></a><a href=x></a><map><area>");
    const NodeList aElements = document.getElementsByTagName("a");
    const auto first = [&document](const char* tag) { return document.getElementsByTagName(tag).item(0); };
    const struct {
        HTMLCollection collection;
        Node member;
    } cases[] = {
        { document.images(), first("img") },
        { document.applets(), first("applet") },
        { document.forms(), first("form") },
        { document.links(), aElements.item(1) },
        { document.anchors(), aElements.item(0) },
        { HTMLMapElement(first("map")).areas(), first("area") },
    };
    for (const auto& [collection, member] : cases) {
        EXPECT_EQ(collection.length(), 1u) << labelOf(member);
        EXPECT_EQ(collection.item(0), member) << labelOf(member);
    }
    EXPECT_EQ(document.all().namedItem("n"), document.getElementsByName("n").item(0));
    EXPECT_EQ(document.images().base(), document);
    // This collection starts from the document's first child, while images() starts from the
    // document itself.
    EXPECT_EQ(document.all().base(), document.firstChild());
}

TEST(HTMLDocumentHandle, TakesTextOnlyWhileOpen)
{
    const HTMLDocument document;
    // Both writes go to one parser run, so "a" and "b" end up in a single text node. Once close()
    // has run, a further write leaves the tree as it is.
    document.open();
    document.write("<p>a");
    document.write("b</p>");
    document.close();
    document.write("<p>c</p>");
    EXPECT_EQ(childrenOf(document.body()), "p('ab')");
}

// The title is kept as the tree changes, so each case reads it before and after the change.
TEST(HTMLDocumentHandle, TheTitleFollowsTheTree)
{
    // The title is returned without being put into the document. A case that ignores the result
    // therefore leaves a loose title, which must not count.
    const auto titleWith = [](const HTMLDocument& document, const Node& text) {
        const Element title = document.createElement("title");
        title.appendChild(text);
        return title;
    };
    const auto byId = [](const HTMLDocument& document, const char* id) { return document.getElementById(id); };
    const auto headOf = [](const HTMLDocument& document) { return document.getElementsByTagName("head").item(0); };
    // Each case gets a freshly parsed document, so changes don't add up. The last case shows that
    // setTitle leaves the title read from the tree at "Old".
    const struct {
        const char* html;
        const char* before;
        std::function<void(const HTMLDocument&)> change;
        const char* after;
    } cases[] = {
        { "<base>", "null",
            [&](const HTMLDocument& d) { headOf(d).appendChild(titleWith(d, d.createTextNode("New"))); }, "New" },
        { "<base>", "null", [&](const HTMLDocument& d) { titleWith(d, d.createTextNode("Loose")); }, "null" },
        { "<title id=t>Old</title>", "Old", [&](const HTMLDocument& d) { headOf(d).removeChild(byId(d, "t")); },
            "null" },
        { "<title id=t>Old</title>", "Old",
            [&](const HTMLDocument& d) { Text(byId(d, "t").firstChild()).setData("New"); }, "New" },
        { "<title id=t>Old</title>", "Old",
            [&](const HTMLDocument& d) { byId(d, "t").removeChild(byId(d, "t").firstChild()); }, "null" },
        { "<title id=t>Old</title>", "Old",
            [&](const HTMLDocument& d) {
                // The second title must already be in place when the first one goes, since the
                // document has to fall back to the one that remains.
                headOf(d).appendChild(titleWith(d, d.createTextNode("Second")));
                headOf(d).removeChild(byId(d, "t"));
            },
            "Second" },
        { "<title id=t>Old</title>", "Old",
            [&](const HTMLDocument& d) {
                // With two titles present, the one earlier in the tree wins, even though it was
                // added later.
                headOf(d).insertBefore(titleWith(d, d.createTextNode("First")), byId(d, "t"));
            },
            "First" },
        { "<title>Old</title>", "Old",
            [&](const HTMLDocument& d) {
                // The title element itself isn't touched here; it leaves the document along with
                // its parent, and that must clear the title too.
                const Node head = headOf(d);
                head.parentNode().removeChild(head);
            },
            "null" },
        { "<title>Old</title>", "Old", [](const HTMLDocument& d) { d.setTitle("New"); }, "Old" },
    };
    for (const auto& [html, before, change, after] : cases) {
        const HTMLDocument document = parse(html);
        // A null title is spelled out as "null", so that it can't be mistaken for an empty one.
        const auto title = [&document] {
            const DOMString title = document.title();
            return title.isNull() ? std::string("null") : textOf(title);
        };
        EXPECT_EQ(title(), before) << html;
        change(document);
        EXPECT_EQ(title(), after) << html;
    }
}

// Records the calls that reach the cookie service's address.
class CookieCalls : public RalkObject {
public:
    // Calls are delivered by this id while the object exists, so the moment a test creates it
    // decides when the service starts to answer.
    CookieCalls() { setObjId("vcookiejar"); }

    // Signature and packed arguments are stored as one byte string, so a single comparison covers
    // both. The reply is "k=v" for whatever function is called, and returning true reports the
    // call as handled.
    bool process(const QByteArray& function, const QByteArray& data, QByteArray& type, QByteArray& reply) override
    {
        lastCall = function + data;
        type = replyType;
        reply = pack(u"k=v"_s);
        return true;
    }

    QByteArray lastCall;
    // It matches the packed reply by default. A test changes it to make the declared type disagree
    // with the data.
    QByteArray replyType = "QString";
};

TEST(HTMLDocumentHandle, SendsACookieAsOneHeaderLine)
{
    const QString url = u"http://a.example.com/"_s;
    // The cookie is expected in UTF-8, where é is the bytes c3 a9, and with one closing newline.
    // The argument types matter as well, because they shape the packed bytes.
    const auto call = [&url](qint32 windowId) {
        return "addScriptCookies(QString,QCString,long int)"
            + pack(url, CString { "Set-Cookie: k=\xc3\xa9\n" }, windowId);
    };
    CookieCalls service;
    const HTMLDocument document;
    document.handle()->setURL(url);
    // The value is cut at the first newline, carriage return or null character, so all four give
    // the same call and no second header line gets through. The _s literal keeps its length, so
    // the text after \0 is really part of the input.
    for (const QString& value : { u"k=é"_s, u"k=é\nSet-Cookie: x=1"_s, u"k=é\rx"_s, u"k=é\0x"_s }) {
        document.setCookie(value);
        // Taking the record out empties it, so a cookie that is never sent can't pass on the
        // previous call. The window id is 0 because this document isn't shown in a view.
        EXPECT_EQ(std::exchange(service.lastCall, {}), call(0));
    }
    HTMLDocument(Node()).setCookie("k=v");
    EXPECT_TRUE(service.lastCall.isEmpty());

    Page page;
    page.load("<p>", url);
    page.part()->htmlDocument().setCookie(u"k=é"_s);
    EXPECT_EQ(service.lastCall, call(qint32(page.view()->window()->winId())));
}

TEST(HTMLDocumentHandle, TheCookieIsNullWithoutAProperAnswer)
{
    const HTMLDocument document;
    document.handle()->setURL("http://a/");
    // This has to come before the service is created, as it checks the answer when nobody replies.
    EXPECT_TRUE(document.cookie().isNull());

    CookieCalls service;
    EXPECT_EQ(textOf(document.cookie()), "k=v");
    EXPECT_EQ(service.lastCall, "findDOMCookies(QString)" + pack(u"http://a/"_s));
    // The reply still holds the packed string, but the declared type alone is enough to have it
    // rejected.
    service.replyType = "void";
    EXPECT_TRUE(document.cookie().isNull());
}

} // namespace
