// Scripts that run while their page is being parsed.
#include "mirel/dom-core/documentimpl.h"
#include "mirel/mirel_part.h"
#include "oxa/collector.h"
#include "oxa/runtime.h"
#include "tests/support/httpserver.h"
#include "tests/support/scriptedpage.h"
#include "tests/support/wait.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Joins the text nodes under root in document order, leaving out the source of scripts. Other text
// is taken whether or not it is painted, so what a text area holds counts; a null root gives an
// empty string.
QString visibleText(const NodeImpl* root)
{
    QString text;
    for (const NodeImpl* node = root; node; node = node->traverseNextNode()) {
        // A text node is taken to have a parent, which holds for those below a document.
        if (node->isTextNode() && !node->parentNode()->hasTag(TagId::Script))
            text += node->nodeValue().view();
    }
    return text;
}

// The text that the page has each time that it announces the end of parsing.
QStringList textsAtEnd(const QString& html)
{
    ScriptedPage page;
    QStringList texts;
    // The address lies beside the files that writeFile() makes, so a plain a.js in the markup is
    // found.
    page.part()->begin(VURL(homePath(u"index.html"_s)));
    // Connected after begin(), so as to reach the document that this load fills, and before
    // write(), because parsing may end during any of the calls that follow.
    QObject::connect(page.document(), &DocumentImpl::finishedParsing, [&] { texts << visibleText(page.document()); });
    page.part()->write(html);
    page.part()->end();
    // Scripts with a source may still be on their way when end() returns, so the end of parsing is
    // waited for.
    EXPECT_TRUE(waitUntil([&] { return !texts.isEmpty(); }));
    // A list and not a string, so that an end announced twice shows up as two entries.
    return texts;
}

} // namespace

TEST(ParserScripts, WrittenTextKeepsItsPlace)
{
    writeFile(u"a.js"_s, "document.write('A')");
    // In the first row A stands before B although its script has to be loaded: what the inline
    // script writes next queues behind it. In the second the inner script puts 2 between the 1 and
    // 3 around it. The third ends an unclosed comment at its first closing bracket, so C shows.
    // The inline text of a script with a source is not run, even when the source is missing, and
    // the last row takes the form away while the parser is inside it.
    const struct {
        const char *markup, *text;
    } cases[] = {
        { R"(<script>document.write('<script src=a.js><\/script>');document.write('B')</script>C)", "ABC" },
        { R"(<script>document.write('1<script>document.write(2)<\/script>3');document.write(4)</script>5)", "12345" },
        { "<script src=a.js></script><script src=a.js></script>B<!-- x>C", "AABC" },
        { "<script src=missing.js>document.write('A')</script>B", "B" },
        { "<script language=vbscript src=a.js></script><noscript><script src=a.js></script></noscript>B", "B" },
        { "<div><form><script>b = document.getElementsByTagName('body').item(0); b.removeChild(b.firstChild)</script>"
          "A</div>B",
            "B" },
    };
    for (const auto& [markup, text] : cases)
        EXPECT_EQ(textsAtEnd(u"<body>"_s + markup), QStringList(text)) << markup;
}

// A timer, a handler or another frame's script may write while the page waits for its next piece. What it writes in
// several calls, separated here by "|", stays together.
TEST(ParserScripts, TextWrittenBetweenPiecesWaitsForTheEndOfTheTokenThatTheyCut)
{
    writeFile(u"a.js"_s, "document.write('A')");
    writeFile(u"outer.js"_s, R"(document.write('1<script src=a.js><\/script>3'))");
    // The pieces before and after are the page's own, and written comes between them. Where before
    // breaks off inside a tag, a comment, an entity or a script, T waits until that is complete:
    // x&am and p;B give x&TB. Plain text is no such token, so wo and rd give woTrd. If nothing
    // follows, the cut token is settled at the end and T comes behind it, as in B cT for the open
    // comment.
    const struct {
        const char *before, *after, *written, *text;
    } cases[] = {
        { "<script>document.wr", "ite('S')</script>B", "T", "STB" },
        { "<script src=a.js></s", "cript>B", "T", "ATB" },
        { "<script src=outer.js></s", "cript>B", "T", "1A3TB" },
        { "<b", ">B</b>", "T", "TB" },
        { "x&am", "p;B", "T", "x&TB" },
        { "<!-- c", " -->B", "T", "TB" },
        { "<p title='a", "b'>B", "T", "TB" },
        { "<textarea>a", "b</textarea>B", "T", "abTB" },
        { "wo", "rd", "T", "woTrd" },
        { "B<b", "", "T", "BT" },
        { "B<!-- c", "", "T", "B cT" },
        { "B<script>x", "", "T", "BT" },
        { "B", "C", "<a href='x|'>L</a>", "BLC" },
        { "<b", ">B</b>", "<i|>L</i>", "LB" },
    };
    for (const auto& [before, after, written, text] : cases) {
        ScriptedPage page;
        QStringList texts;
        page.part()->begin(VURL(homePath(u"index.html"_s)));
        QObject::connect(page.document(), &DocumentImpl::finishedParsing,
            [&page, &texts] { texts << visibleText(page.document()); });
        page.part()->write(u"<body>"_s + QString::fromUtf8(before));
        // Each part is a call of its own. The first part of the link ends inside its tag, and the
        // next call has to continue that tag ahead of the page's last piece: B, the link and C
        // give BLC.
        for (const QString& piece : QString::fromUtf8(written).split(u'|'))
            page.document()->write(piece);
        page.part()->write(QString::fromUtf8(after));
        page.part()->end();
        EXPECT_TRUE(waitUntil([&] { return !texts.isEmpty(); }));
        EXPECT_EQ(texts, QStringList(text)) << before << "|" << written << "|" << after;
    }
}

TEST(ParserScripts, AScriptThatWritesItselfComesToAnEnd)
{
    // The file names itself, so each run writes one x and asks for the next run. The y of the page
    // comes after all eight.
    writeFile(u"self.js"_s, R"(document.write('x<script src=self.js><\/script>'))");
    // The cached copies run nested, where the interpreter's limit of eight comes before the tokenizer's.
    EXPECT_EQ(textsAtEnd(u"<body><script src=self.js></script>y"_s), QStringList("xxxxxxxxy"));
}

TEST(ParserScripts, WrittenScriptsEndAtTheTwentiethLevel)
{
    // Each has to be fetched, so none runs inside another: the names are new to each run, as copies that an earlier
    // run left in the memory cache would run nested.
    static int run = 0;
    ++run;
    const auto name = [](int level) { return u"level-%1-%2.js"_s.arg(run).arg(level); };
    // 25 files are more than the 20 levels that run, so the chain is cut by the limit and not by a
    // missing file: only level 24 names one that is not written.
    for (int level = 0; level < 25; ++level) {
        const QString code = uR"(document.write('x<script src=%1><\/script>'))"_s.arg(name(level + 1));
        writeFile(name(level), code.toUtf8());
    }
    // The levels 0 to 19 give an x each. The y shows that the page's inline script still runs
    // after the chain is cut.
    EXPECT_EQ(textsAtEnd(u"<body><script src=%1></script><script>document.write('y')</script>"_s.arg(name(0))),
        QStringList(QString(20, u'x') + u'y'));
}

// On a UTF-8 page: a mark, then the reply's charset, then the element's, then the page's. Unknown names count as none.
TEST(ParserScripts, AnExternalScriptIsReadInTheEncodingOfItsMarkItsReplyItsElementOrItsPage)
{
    // How the bytes of a file are made, whatever the reply or the element say of them.
    enum Encoding { Utf8, Latin1, Utf8Marked, Utf16Marked };
    // In the sixth row the bytes are UTF-8, the reply says so and the element says iso-8859-1, so
    // the reply has to win. In the seventh the mark has to win over both. The last two rows fall
    // through an unknown name to the next source, the page and the element.
    const struct {
        Encoding encoding;
        const char *type, *attributes;
    } cases[] = {
        { Utf8, "application/x-javascript; charset=utf-8", "" },
        { Utf8, "application/x-javascript", "" },
        { Utf8Marked, "application/x-javascript", "" },
        { Utf16Marked, "application/x-javascript", "" },
        { Latin1, "application/x-javascript", "charset=iso-8859-1" },
        { Utf8, "application/x-javascript; charset=utf-8", "charset=iso-8859-1" },
        { Utf8Marked, "application/x-javascript; charset=iso-8859-1", "charset=iso-8859-1" },
        { Utf8, "application/x-javascript", "charset=no-such" },
        { Latin1, "application/x-javascript; charset=no-such", "charset=iso-8859-1" },
    };
    HttpServer server;
    QByteArray html = "<script>var r = {}</script>";
    for (int index = 0; index < int(std::size(cases)); ++index) {
        const auto& [encoding, type, attributes] = cases[index];
        // The accented letter is one character with the code 233 at index 3, so a right reading
        // gives 4 233. Its UTF-8 bytes read as iso-8859-1 would make two characters and give 5
        // 195.
        const QString code = u"var s = 'caf\u00e9'; r.c%1 = s.length + ' ' + s.charCodeAt(3)"_s.arg(index);
        // The mark FF FE announces little-endian units, as a little-endian host holds them in
        // memory. The size is passed in bytes because every second byte of this text is zero and
        // would end a C string.
        const QByteArray bytes = encoding == Latin1 ? code.toLatin1()
            : encoding == Utf8                      ? code.toUtf8()
            : encoding == Utf8Marked
            ? "\xEF\xBB\xBF" + code.toUtf8()
            : "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(code.utf16()), code.size() * 2);
        const QByteArray path = "/" + QByteArray::number(index) + ".js";
        server.serve(path, bytes, type);
        // The attributes go in as they are and may be empty. The inline script at the top has made
        // r, which each file fills at its own index.
        html += "<script src=" + path + " " + attributes + "></script>";
    }
    server.serve("/", html, "text/html; charset=utf-8");
    ScriptedPage page;
    page.open(server.url().url());
    // A script that did not load or parse would leave its entry undefined, so each index is
    // checked by itself.
    for (int index = 0; index < int(std::size(cases)); ++index)
        EXPECT_EQ(page.eval(u"r.c%1"_s.arg(index)), "4 233") << index;
}

TEST(ParserScripts, NoScriptIsAwaitedWithScriptingOff)
{
    writeFile(u"a.js"_s, "document.write('A')");
    // A plain Page leaves scripting off, which is the condition under test.
    Page page;
    page.part()->begin(VURL(homePath(u"index.html"_s)));
    page.part()->write(u"<body><script src=a.js></script>B<p>"_s);
    // Neither end() nor a wait comes first: the B behind the script has to be in the tree as soon
    // as write() returns, and no A is written.
    EXPECT_EQ(visibleText(page.document()), "B");
}

TEST(ParserScripts, XHTMLScriptsRunInOrderEvenWhenRemoved)
{
    // A name of its own: the other tests' a.js may still be in the cache of the process.
    writeFile(u"b.js"_s, "log += 'b'");
    ScriptedPage page;
    // The first script empties the root element, and the scripts behind it run all the same.
    // SCRIPT in capitals is not in the XHTML namespace and is a plain element, so no exclamation
    // mark is logged. The missing file is passed over, and the empty source lets the script's own
    // text run, which adds the last character.
    page.loadXml(uR"(<r xmlns:h="http://www.w3.org/1999/xhtml">
        <h:script>log = 'a'; r = document.documentElement; while (r.firstChild) r.removeChild(r.firstChild)</h:script>
        <h:script src="b.js"/><SCRIPT>log += '!'</SCRIPT><h:script src="missing.js"/>
        <h:script src="">log += <![CDATA['<']]></h:script></r>)"_s);
    EXPECT_EQ(page.eval("log"), "ab<");
}

TEST(ParserScripts, TheLastHandlerAttributeWins)
{
    ScriptedPage page;
    page.load(u"<body onload=\"log = 'load'\"><p id=p onclick=\"log += ' old'\">x"_s);
    // Replaces the handler from the markup instead of adding to it, so the first click logs new
    // and not old.
    page.element("p")->setAttribute(AttrId::OnClick, "log += ' new'");
    page.click(page.box("p").center());
    // With the attribute gone no handler is left, neither the new nor the old one, and the second
    // click must log nothing.
    page.element("p")->removeAttribute(AttrId::OnClick);
    page.click(page.box("p").topLeft());
    EXPECT_EQ(page.part()->executeScript(u"log"_s).toString(), "load new");
}

// A script that writes without end, into the page that is being parsed or as elements' content, is stopped once the
// page holds its allowance of such text. Content that replaces content gives back what it replaces.
TEST(ParserScripts, ScriptsPutABoundedAmountOfTextIntoTheirPage)
{
    // Doubling one character 20 times gives 1048576, a megabyte of text. n is a global, so it can
    // still be read after the script was stopped.
    const QString megabyte = u"var s = 'x'; while (s.length < 1048576) s += s; var n = 0;"_s;
    // The count is of finished rounds, as n grows only after a round's work. The allowance is
    // eight megabytes: plain writing finishes eight rounds, while rounds that also make an element
    // finish seven, the element's share taking the eighth over the bound. In replaced, 12 rounds
    // put in more than the allowance, but each gives back what the one before had put. In refused,
    // a BR takes no content, so its 12 megabytes cost nothing and leave room for the four written
    // at the end.
    const struct {
        const char *name, *body, *count;
    } cases[] = {
        { "written", "for (;; n++) document.write(s)", "8" },
        { "new content", "for (;; n++) document.body.appendChild(document.createElement('p')).innerHTML = s", "7" },
        { "new text", "for (;; n++) document.body.appendChild(document.createElement('p')).innerText = s", "7" },
        { "replaced",
            "var p = document.body.appendChild(document.createElement('p'));"
            "for (; n < 6; n++) p.innerHTML = s + n; for (; n < 12; n++) p.innerText = s + n",
            "12" },
        { "refused",
            "var br = document.createElement('br');"
            "for (; n < 12; n++) try { br.innerHTML = s } catch (e) {} document.write(s + s + s + s)",
            "12" },
    };
    for (const auto& [name, body, count] : cases) {
        ScriptedPage page;
        QStringList status;
        // Connected before the load, since the script runs and may be stopped during it.
        QObject::connect(page.part(), &MirelPart::setStatusBarText, [&](const QString& text) { status << text; });
        page.load(u"<body><script>"_s + megabyte + QString::fromLatin1(body) + u"</script>"_s);
        EXPECT_EQ(page.eval("n"), QString::fromLatin1(count)) << name;
        // The line comes after those of the load, which would cover it.
        const QString notice = u"A script was stopped: it put too much text into its page."_s;
        // These two rows stay within the bound. The view is needed because comparing two char
        // pointers would compare addresses.
        const bool stopped = std::string_view(name) != "replaced" && std::string_view(name) != "refused";
        const auto noticed = [&] { return !status.isEmpty() && status.last() == notice; };
        // A notice that is due gets the full time to come. One that must not come is watched for
        // only 100 ms, and the wait is then expected to fail.
        EXPECT_EQ(waitUntil(noticed, stopped ? waitLimit : std::chrono::milliseconds(100)), stopped) << name;
        // Counting the lines shows that a stopped script is reported once and not over again.
        EXPECT_EQ(status.count(notice), stopped ? 1 : 0) << name;
        // The thousand characters over the allowance leave room for tags and for the script's
        // source, which are part of the markup that is measured.
        EXPECT_LE(page.eval("document.body.innerHTML.length").toLongLong(), 8 * 1048576 + 1000) << name;
        // Stopping one script must leave the page able to run the next.
        EXPECT_EQ(page.eval("1 + 1"), u"2"_s) << name;
    }
}

TEST(ParserScripts, WhatIsWrittenAfterTheEndOfParsingTakesNoShareOfThePage)
{
    ScriptedPage page;
    page.load(u"<body><p id=p>x"_s);
    // Twelve megabytes are more than the eight that a script may write during parsing, yet the
    // loop comes to its end.
    EXPECT_EQ(page.eval("var s = 'x'; while (s.length < 1048576) s += s;"
                        "for (var n = 0; n < 12; n++) document.write(s); n"),
        u"12"_s);
    // The page is still there, and what was written before is not charged to it: another megabyte
    // fits.
    EXPECT_EQ(page.eval("p = document.getElementById('p'); p.innerHTML = s; p.innerHTML.length"), u"1048576"_s);
}

// Each node counts besides its text and attributes, so that dense markup and the nodes and values that scripts make
// one by one reach the bound as well. A node that moves within its page, or that is taken out again, is not counted.
TEST(ParserScripts, ScriptsPutABoundedNumberOfNodesAndValuesIntoTheirPage)
{
    // tags is doubled from three characters to 24576, which makes 8192 P elements in one string. p
    // is an element of the page that many rows reuse.
    const QString setUp = u"var s = 'x'; while (s.length < 1048576) s += s; var tags = '<p>';"
                          "while (tags.length < 24576) tags += tags; var n = 0; var b = document.body;"
                          "var p = b.appendChild(document.createElement('p'));"_s;
    // A loop without a condition has to be stopped, and its count is the number of finished
    // rounds. A loop to 30 with the count 30 handles far more than the eight megabytes of the
    // allowance, so what a round takes has to come back. A lower count there means that rounds
    // keep something: values by other means keeps three megabytes a round, so two rounds make six
    // and the third is stopped. The clones row has a megabyte in p beforehand and so finishes six
    // rounds, not seven.
    const struct {
        const char *name, *body, *count;
    } cases[] = {
        // Text fills most of the allowance, which takes less time than as many nodes.
        { "dense markup", "document.write(s + s + s + s + s + s + s); for (;; n++) document.write(tags)", "3" },
        { "dense content",
            "document.write(s + s + s + s + s + s + s);"
            "for (;; n++) b.appendChild(document.createElement('div')).innerHTML = tags",
            "3" },
        { "text nodes", "for (;; n++) b.appendChild(document.createTextNode(s))", "7" },
        { "appended text", "var t = b.appendChild(document.createTextNode('')); for (;; n++) t.appendData(s)", "7" },
        { "set text", "var t = b.appendChild(document.createTextNode('')); for (;; n++) t.data += s", "7" },
        { "attributes", "for (;; n++) b.appendChild(document.createElement('p')).setAttribute('title', s)", "7" },
        { "properties", "for (;; n++) b.appendChild(document.createElement('p')).title = s", "7" },
        { "clones", "p.title = s; for (;; n++) b.appendChild(p.cloneNode(true))", "6" },
        { "children of clones",
            "var w = document.createElement('div'); w.appendChild(p.cloneNode(false)).title = s;"
            "for (;; n++) b.appendChild(w.cloneNode(true).firstChild)",
            "6" },
        { "replaced by itself",
            "var t = b.appendChild(document.createTextNode(s));"
            "for (;; n++) { b.appendChild(document.createTextNode(s)); try { b.replaceChild(t, t) } catch (e) {} }",
            "6" },
        { "fragment",
            "var f = document.createDocumentFragment(); for (;; n++) f.appendChild(document.createTextNode(s))", "7" },
        { "moved", "p.title = s; for (; n < 30; n++) b.insertBefore(p, b.firstChild)", "30" },
        { "removed", "for (; n < 30; n++) b.removeChild(b.appendChild(document.createTextNode(s)))", "30" },
        { "deleted rows",
            "var t = b.appendChild(document.createElement('table'));"
            "for (; n < 30; n++) { t.insertRow(-1).insertCell(0).innerHTML = s; t.deleteRow(-1) }",
            "30" },
        { "deleted section rows and cells",
            "var h = b.appendChild(document.createElement('table')).createTHead();"
            "for (; n < 30; n++) { var r = h.insertRow(0); r.insertCell(0).innerHTML = s; r.deleteCell(0);"
            "r.insertCell(0).innerHTML = s; h.deleteRow(0) }",
            "30" },
        { "deleted caption",
            "var t = b.appendChild(document.createElement('table'));"
            "for (; n < 30; n++) { t.createCaption().innerHTML = s; if (n % 2) t.deleteCaption(); else t.caption = "
            "null }",
            "30" },
        { "replaced caption and head",
            "var t = b.appendChild(document.createElement('table'));"
            "for (; n < 30; n++) { t.caption = document.createElement('caption'); t.caption.innerHTML = s;"
            "t.tHead = document.createElement('thead'); t.tHead.insertRow(0).insertCell(0).innerHTML = s }",
            "30" },
        { "removed value", "for (; n < 30; n++) { p.setAttribute('title', s); p.removeAttribute('title') }", "30" },
        { "deleted rows emptied on their way",
            "var t = b.appendChild(document.createElement('table'));"
            "t.addEventListener('DOMNodeRemoved', function (e) { var c = e.target.cells;"
            "if (c) c[0].removeChild(c[0].firstChild) }, false);"
            "for (; n < 30; n++) { b.appendChild(document.createTextNode(s));"
            "t.insertRow(-1).insertCell(0).innerHTML = s; t.deleteRow(-1) }",
            "6" },
        { "deleted text",
            "var t = b.appendChild(document.createTextNode('')); for (; n < 30; n++) { t.data = s;"
            "t.deleteData(0, s.length) }",
            "30" },
        { "replaced value", "for (; n < 30; n++) p.setAttribute('title', s + n)", "30" },
        { "values taken through the attribute map",
            "for (; n < 30; n++) { p.setAttribute('title', s + n); p.attributes.removeNamedItem('title') }", "30" },
        { "values given through the attribute map",
            "for (; n < 30; n++) { var a = document.createAttribute('t' + n); a.value = s; "
            "p.attributes.setNamedItem(a) }",
            "7" },
        // What is built apart from the page counts once, as it is built, and not again as it is put in.
        { "rows built apart",
            "var tb = b.appendChild(document.createElement('table')).appendChild(document.createElement('tbody'));"
            "for (; n < 30; n++) { var r = document.createElement('tr'); var c = r.appendChild("
            "document.createElement('td')); c.appendChild(document.createTextNode(s)); tb.appendChild(r);"
            "tb.removeChild(r) }",
            "30" },
        // What is built apart and dropped gives back as it is freed, and only then.
        { "built apart and dropped",
            "for (; n < 30; n++) { var d = document.createElement('div'); d.innerHTML = s + n;"
            "d.appendChild(document.createElement('p')).title = s + n }",
            "30" },
        { "built apart and kept",
            "var kept = []; for (;; n++) { var d = document.createElement('div'); d.innerHTML = s + n; kept[n] = d }",
            "7" },
        { "deleted rows built apart",
            "var t = b.appendChild(document.createElement('table'));"
            "var tb = t.appendChild(document.createElement('tbody'));"
            "for (; n < 30; n++) { var r = document.createElement('tr'); var c = r.appendChild("
            "document.createElement('td')); c.appendChild(document.createTextNode(s)); tb.appendChild(r);"
            "t.deleteRow(0) }",
            "30" },
        { "cells filled apart",
            "var t = b.appendChild(document.createElement('table'));"
            "for (; n < 30; n++) { var c = document.createElement('td'); c.innerHTML = s;"
            "t.insertRow(-1).appendChild(c); t.deleteRow(-1) }",
            "30" },
        { "values set apart",
            "for (; n < 30; n++) { var q = document.createElement('p'); q.setAttribute('title', s); b.appendChild(q);"
            "b.removeChild(q) }",
            "30" },
        { "values by other means",
            "for (; n < 30; n++) { var q = b.appendChild(document.createElement('p')); q.setAttribute('title', '');"
            "q.getAttributeNode('title').value = s; b.appendChild(document.createTextNode('')).nodeValue = s;"
            "var a = document.createAttribute('title'); a.value = s; b.appendChild(document.createElement('p'))"
            ".setAttributeNode(a) }",
            "2" },
        { "text of scripts and text areas",
            "for (; n < 30; n++) { b.appendChild(document.createElement('script')).text = '//' + s;"
            "b.appendChild(document.createElement('textarea')).defaultValue = s }",
            "3" },
        { "values of text fields and text areas",
            "for (; n < 30; n++) { b.appendChild(document.createElement('textarea')).value = s + n;"
            "var i = b.appendChild(document.createElement('input')); i.value = s + n; i.value = s + n + n }",
            "3" },
        // A value that changes without a script, as its text does, or by a reset or as the control comes in, gives back
        // only what it was counted for.
        { "values given back as they were counted",
            "var f = b.appendChild(document.createElement('form')); for (; n < 30; n++) {"
            "b.appendChild(document.createTextNode(s + n)); var t = b.appendChild(document.createElement('textarea'));"
            "t.defaultValue = s; t.firstChild.data = ''; b.removeChild(t); t = document.createElement('isindex');"
            "t.setAttribute('prompt', s); b.appendChild(t); b.removeChild(t); t = document.createElement('input');"
            "t.setAttribute('value', s); f.appendChild(t); t.setAttribute('value', ''); f.reset(); f.removeChild(t) }",
            "6" },
        { "values set again after a reset",
            "var f = b.appendChild(document.createElement('form'));"
            "var t = f.appendChild(document.createElement('textarea'));"
            "var i = f.appendChild(document.createElement('input'));"
            "for (; n < 30; n++) { t.value = s + n; i.value = s + n; f.reset() }",
            "30" },
        { "ranges",
            "var r = document.createRange(); for (; n < 30; n++) { r.selectNodeContents(b); r.collapse(false);"
            "r.insertNode(document.createTextNode(s)); r.selectNode(b.appendChild(document.createTextNode('a')));"
            "var d = document.createElement('div'); d.title = s; r.surroundContents(d) }",
            "3" },
        { "deleted by ranges",
            "var r = document.createRange(); for (; n < 30; n++) {"
            "p.appendChild(document.createElement('i')).appendChild(document.createTextNode(s));"
            "r.selectNodeContents(p); r.deleteContents() }",
            "30" },
        { "extracted by ranges",
            "var r = document.createRange(); for (; n < 30; n++) { p.appendChild(document.createTextNode(s));"
            "r.selectNodeContents(p); r.extractContents() }",
            "30" },
        { "text deleted by ranges",
            "var t = b.appendChild(document.createTextNode('')), r = document.createRange(); for (; n < 30; n++) {"
            "t.appendData(s); r.setStart(t, 1); r.setEnd(t, t.length); r.deleteContents() }",
            "30" },
        { "split off and removed",
            "var t = b.appendChild(document.createTextNode('')); for (; n < 30; n++) { t.data = s;"
            "b.removeChild(t.splitText(1)) }",
            "30" },
        { "split by ranges and removed",
            "var t = b.appendChild(document.createTextNode('')), r = document.createRange(); for (; n < 30; n++) {"
            "t.data = s; r.setStart(t, 1); r.setEnd(t, 1); r.insertNode(document.createElement('i'));"
            "b.removeChild(t.nextSibling.nextSibling); b.removeChild(t.nextSibling) }",
            "30" },
        { "split",
            "var t = b.appendChild(document.createTextNode('')); for (;; n++) { t.appendData(s); t.splitText(1) }",
            "7" },
        { "moved into the page from a range apart from it",
            "var r = document.createRange(); for (;; n++) { var d = document.createElement('div');"
            "d.appendChild(document.createTextNode(s)).addEventListener('DOMNodeRemoved', function (e) {"
            "b.appendChild(e.target) }, false); r.selectNodeContents(d); try { r.deleteContents() } catch (e) {} }",
            "7" },
        { "deleted text emptied on its way",
            "b.addEventListener('DOMCharacterDataModified', function (e) { if (e.target.data) e.target.data = '' },"
            "false); for (;; n++) { b.appendChild(document.createTextNode(s));"
            "b.appendChild(document.createTextNode(s)).deleteData(0, 1) }",
            "6" },
        { "text deleted by ranges and emptied on its way",
            "var r = document.createRange(); b.addEventListener('DOMCharacterDataModified', function (e) {"
            "if (e.target.data) e.target.data = '' }, false); for (;; n++) { b.appendChild(document.createTextNode(s));"
            "var t = b.appendChild(document.createTextNode(s)); r.setStart(t, 0); r.setEnd(t, 1); r.deleteContents();"
            "b.removeChild(t) }",
            "6" },
        { "extracted by ranges and put back",
            "var r = document.createRange(); for (;; n++) { p.appendChild(document.createTextNode(s));"
            "r.selectNodeContents(p); b.appendChild(r.extractContents()) }",
            "7" },
        { "options",
            "var l = b.appendChild(document.createElement('select')); for (; n < 30; n++) {"
            "var o = l.appendChild(document.createElement('option')); o.appendChild(document.createTextNode(''));"
            "o.text = s; o = document.createElement('option'); o.text = s; l.add(o, null);"
            "o = document.createElement('option'); o.text = s; l.options[l.options.length] = o }",
            "2" },
        // Listeners count what they change themselves, and the change that they run in does not count it over again.
        { "children emptied on their way out",
            "b.addEventListener('DOMNodeRemoved', function (e) { var t = e.target;"
            "if (t.nodeName == 'DIV' && t.firstChild) t.removeChild(t.firstChild) }, false); for (; n < 30; n++) {"
            "b.appendChild(document.createTextNode(s)); var d = b.appendChild(document.createElement('div'));"
            "d.appendChild(document.createTextNode(s)); b.removeChild(d) }",
            "6" },
        { "listeners of changes",
            "var t = b.appendChild(document.createTextNode('')), d = b.appendChild(document.createElement('div'));"
            "var add = function () { b.appendChild(document.createTextNode(s)) };"
            "p.addEventListener('DOMAttrModified', add, false); t.addEventListener('DOMCharacterDataModified', add,"
            "false); d.addEventListener('DOMNodeInserted', add, false); for (; n < 30; n++) { add();"
            "p.setAttribute('title', 'a' + n); t.data = 'a' + n; d.innerHTML = '<i>x</i>' }",
            "2" },
        { "listeners of a refused removal",
            "var q = b.appendChild(document.createElement('div')), once;"
            "b.addEventListener('DOMNodeRemoved', function (e) { if (e.target.nodeName == 'SPAN' && !once++) {"
            "b.appendChild(document.createTextNode(s)); q.appendChild(e.target) } }, false); for (; n < 30; n++) {"
            "b.appendChild(document.createTextNode(s)); once = 0;"
            "try { b.removeChild(b.appendChild(document.createElement('span'))) } catch (e) {} }",
            "4" },
    };
    // Some counts are lower because of what a round holds for a moment. With children emptied on
    // their way out, a round keeps one megabyte but needs two at its peak, so after six rounds the
    // seventh reaches eight and the nodes take it over the bound.
    for (const auto& [name, body, count] : cases) {
        // A new page for each row, so that what one row used up is not missing in the next.
        ScriptedPage page;
        // Nothing is laid out, which would take most of the time.
        page.load(u"<body style='display: none'><script>"_s + setUp + QString::fromLatin1(body) + u"</script>"_s);
        // Reads the number of the last finished round, whether the script came to its end or was
        // stopped on the way.
        EXPECT_EQ(page.eval("n"), QString::fromLatin1(count)) << name;
        // Nodes are bounded only through their share of the allowance; this would catch a row in
        // which elements had cost almost nothing.
        EXPECT_LE(page.eval("document.getElementsByTagName('*').length").toInt(), 300000) << name;
        EXPECT_EQ(page.eval("1 + 1"), u"2"_s) << name;
    }
}

// What scripts build apart from the page and drop is given back as the collector frees it, which it does as they go
// on, though they make no garbage of their own: here collections come only when they are due, as in a page.
TEST(ParserScripts, WhatScriptsBuildApartAndDropIsGivenBackAsTheyGoOn)
{
    const QString setUp = u"var s = 'x'; while (s.length < 1048576) s += s; var n = 0;"_s;
    // Thirty rounds of a megabyte each fit into the allowance only if dropped elements are freed
    // along the way. The row named kept is the counterpart: the array holds on to its elements,
    // nothing is given back, and the eighth round is stopped.
    const struct {
        const char *name, *body, *count;
    } cases[] = {
        { "markup from a kept string", "for (; n < 30; n++) document.createElement('div').innerHTML = s", "30" },
        { "text from a kept string", "for (; n < 30; n++) document.createElement('p').title = s", "30" },
        { "kept", "var kept = []; for (;; n++) (kept[n] = document.createElement('div')).innerHTML = s", "7" },
    };
    for (const auto& [name, body, count] : cases) {
        ScriptedPage page;
        // Set for each row after its page is made and before the load runs the script, as the
        // setting has to hold while the loop makes its elements.
        Oxa::Collector::setCollectsAtEveryStatement(false);
        page.load(u"<body style='display: none'><script>"_s + setUp + QString::fromLatin1(body) + u"</script>"_s);
        EXPECT_EQ(page.eval("n"), QString::fromLatin1(count)) << name;
    }
}

// Long values take long to parse: the scripts that reach the bound with them are given the time that they need.
TEST(ParserScripts, ScriptsPutABoundedAmountOfStyleIntoTheirPage)
{
    Oxa::Runtime::setRunLimit(std::chrono::minutes(10));
    // The limit belongs to the runtime and not to a page, so it would stay for later tests. The
    // guard puts ten seconds back on every way out of this one.
    const auto restoreRunLimit = qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
    const QString setUp = u"var s = 'x'; while (s.length < 1048576) s += s; var n = 0; var b = document.body;"
                          "var p = b.appendChild(document.createElement('p'));"_s;
    // Five megabytes of text leave three. A font family of one megabyte fits twice, and the third
    // goes over together with its element; setProperty puts in two at a time, so one round
    // finishes. Rows that reach the end of their own loops, such as 5 for replaced styles or 8 for
    // deleted and refused rules, would go over if what is replaced, deleted or refused stayed
    // counted. A loop to 4 with the count 2 means that the rules do stay counted.
    const struct {
        const char *name, *body, *count;
    } cases[] = {
        // An element's own style holds what a script sets in it apart from its STYLE attribute. Text fills most of the
        // allowance, so that a few values, which take long to parse, reach it.
        { "styles",
            "document.write(s + s + s + s + s); for (;; n++) "
            "b.appendChild(document.createElement('p')).style.fontFamily"
            " = s",
            "2" },
        { "style properties",
            "document.write(s + s + s + s + s); for (;; n++) b.appendChild(document.createElement('p')).style"
            ".setProperty('font-family', s + ',' + s, '')",
            "1" },
        { "styles set apart",
            "document.write(s + s + s + s + s); for (;; n++) { var q = document.createElement('p');"
            "q.style.fontFamily = s; b.appendChild(q) }",
            "2" },
        { "replaced styles", "document.write(s + s + s + s + s); for (; n < 5; n++) p.style.fontFamily = s + n", "5" },
        // What a STYLE attribute gives its element's style counts once, as the attribute's text.
        { "styled content",
            "document.write(s + s + s + s + s); for (;; n++) b.appendChild(document.createElement('div')).innerHTML = "
            "'<i style=\"font-family: ' + s + '\">x</i>'",
            "2" },
        { "styled elements",
            "document.write(s + s + s + s + s); for (;; n++) b.appendChild(document.createElement('i'))"
            ".setAttribute('style', 'font-family: ' + s)",
            "2" },
        { "inserted rules",
            "document.write(s + s + s + s + s); document.documentElement.insertBefore(document.createElement('head'), "
            "b)"
            ".appendChild(document.createElement('style')).appendChild(document.createTextNode('p {}'));"
            "var sh = document.styleSheets.item(0); for (;; n++) sh.insertRule('p.x { font-family: ' + s + ' }', 0)",
            "2" },
        { "deleted and refused rules",
            "document.write(s + s + s + s + s); document.documentElement.insertBefore(document.createElement('head'),"
            "b).appendChild(document.createElement('style')).appendChild(document.createTextNode('p {}'));"
            "var sh = document.styleSheets.item(0); for (; n < 4; n++) sh.deleteRule(sh.insertRule("
            "'p.x { font-family: ' + s + ' }', 0)); for (; n < 8; n++) try { sh.insertRule(s, 0) } catch (e) {}",
            "8" },
        // Inserted rules go with the sheet that holds them, as it is replaced or taken out with its element; a sheet
        // that its element has let go of, or that is for another medium, still holds those put in later.
        { "rules of replaced sheets",
            "document.write(s + s + s + s + s + '<style>p {}</style>'); var st = "
            "document.getElementsByTagName('style')[0];"
            "for (; n < 4; n++) { st.firstChild.data = 'p { color: red }';"
            "document.styleSheets.item(0).insertRule('p.x { font-family: ' + s + ' }', 0) }",
            "4" },
        { "rules of removed sheets",
            "document.write(s + s + s + s + s); var h = document.documentElement.insertBefore("
            "document.createElement('head'), b); for (; n < 4; n++) { var st = h.appendChild("
            "document.createElement('style')); st.appendChild(document.createTextNode('p {}'));"
            "document.styleSheets.item(0).insertRule('p.x { font-family: ' + s + ' }', 0); h.removeChild(st) }",
            "4" },
        { "rules of sheets let go",
            "document.write(s + s + s + s + s + '<style>p {}</style>'); var sh = document.styleSheets.item(0);"
            "document.getElementsByTagName('style')[0].firstChild.data = 'p { color: red }';"
            "for (; n < 4; n++) sh.insertRule('p.x { font-family: ' + s + ' }', 0)",
            "2" },
        { "rules of sheets for another medium",
            "document.write(s + s + s + s + s + '<style>p {}</style>'); var sh = document.styleSheets.item(0);"
            "document.getElementsByTagName('style')[0].setAttribute('media', 'print');"
            "for (; n < 4; n++) sh.insertRule('p.x { font-family: ' + s + ' }', 0)",
            "2" },
        { "removed styles",
            "document.write(s + s + s + s + s); for (; n < 3; n++) { p.style.setProperty('font-family', s, '');"
            "p.style.removeProperty('font-family'); p.style.backgroundImage = 'url(' + s + ')';"
            "p.style.backgroundImage = '' }",
            "3" },
    };
    for (const auto& [name, body, count] : cases) {
        ScriptedPage page;
        // Nothing is laid out, which would take most of the time.
        page.load(u"<body style='display: none'><script>"_s + setUp + QString::fromLatin1(body) + u"</script>"_s);
        EXPECT_EQ(page.eval("n"), QString::fromLatin1(count)) << name;
        EXPECT_LE(page.eval("document.getElementsByTagName('*').length").toInt(), 300000) << name;
        EXPECT_EQ(page.eval("1 + 1"), u"2"_s) << name;
    }
}

// What the table's own methods make is counted, or deleting it would give back more than was taken.
TEST(ParserScripts, TheTableMethodsCountWhatTheyMakeAsWhatTheyTakeOut)
{
    ScriptedPage page;
    // The text of 65536 characters is counted first, so that the total has something to lose if
    // too much is given back. parts() makes a caption, a foot and a row with a cell and removes
    // all three; cells() makes a row of ten cells and deletes the row, which has to give back the
    // cells with it.
    page.load(u"<body style='display: none'><script>var b = document.body, s = 'x';"
              "while (s.length < 65536) s += s; b.appendChild(document.createTextNode(s));"
              "var t = b.appendChild(document.createElement('table')), h = t.createTHead();"
              "function parts() { t.createCaption(); t.createTFoot(); t.insertRow(-1).insertCell(0);"
              "t.deleteCaption(); t.tFoot = null; t.deleteRow(-1) }"
              "function cells() { var r = h.insertRow(0); for (var i = 0; i < 10; i++) r.insertCell(-1);"
              "h.deleteRow(0) }</script>"_s);
    // Refers to the document of this load, so nothing below may load another page.
    const DOM::DocumentImpl& document = *page.part()->xmlDocImpl();
    for (const char* make : { "parts()", "cells()" }) {
        page.eval(make); // The first may make a body for the rows, which stays.
        // From here on a round removes all that it makes, so the total has to come back to this
        // value.
        const qsizetype before = document.scriptText();
        // A hundred rounds turn a small imbalance into a plain one: one character too many per
        // round is a hundred at the end.
        page.eval(u"for (var n = 0; n < 100; n++) %1"_s.arg(QString::fromLatin1(make)));
        // Equal, not merely no higher: what is never given back raises the total, and what is
        // given back without having been counted lowers it.
        EXPECT_EQ(document.scriptText(), before) << make;
    }
}

// Laid out after a rule for first letters came, the text that ends an inline element that holds a block has a first
// letter of its own; a block that comes into the element after that, parsed, written or inserted, takes the text back
// among the blocks. The page is then the one that has the block in its markup.
TEST(ParserScripts, ABlockAfterALaidOutFirstLetterGivesThePageOfTheMarkup)
{
    // The rows put this sheet behind the last text of the span, so that text is in the tree before
    // a rule for first letters exists.
    const QString letter = u"<style>span:first-letter { float: left }</style>"_s;
    // Asking for offsetHeight forces a layout on the spot. Without it the first letter need not
    // have been split off when the block arrives, and the case would not come about.
    const QString layout = u"<script>document.body.offsetHeight</script>"_s;
    // %1 is the node that the new DIV goes before: null puts it at the end of the span,
    // s.firstChild at its start.
    const QString insert
        = uR"(<script>var s = document.getElementById('s'); s.insertBefore(document.createElement('div'), %1)</script>)"_s;
    // Both sides of a row describe the same final boxes. The markup side keeps the style sheet in
    // its place, leaves out the forced layout and has the block where the other side's parser or
    // script puts it. For the insertion before s.firstChild that is in front of bc, ahead of the
    // sheet.
    const struct {
        QString scripted, markup;
    } cases[] = {
        { "<div>a<span>b<div>X</div>cd"_L1 + letter + layout + "<div>Y</div></span>f</div>"_L1,
            "<div>a<span>b<div>X</div>cd"_L1 + letter + "<div>Y</div></span>f</div>"_L1 },
        { "<div>a<span>b<div>X</div>cd"_L1 + letter + layout + "<table><tr><td>Y</table></span>f</div>"_L1,
            "<div>a<span>b<div>X</div>cd"_L1 + letter + "<table><tr><td>Y</table></span>f</div>"_L1 },
        { "<div>a<span>b<div>X</div>cd"_L1 + letter + layout
                + R"(<script>document.write('<p>Y<\/p>')</script></span>f</div>)"_L1,
            "<div>a<span>b<div>X</div>cd"_L1 + letter + "<p>Y</p></span>f</div>"_L1 },
        { "<ul><li><span>b<p>X</p>cd"_L1 + letter + layout + "<p>Y</p></span></ul>"_L1,
            "<ul><li><span>b<p>X</p>cd"_L1 + letter + "<p>Y</p></span></ul>"_L1 },
        { "<div>a<span id=s>b<div>X</div>cd"_L1 + letter + layout + insert.arg("null"_L1) + "</span>e</div>"_L1,
            "<div>a<span id=s>b<div>X</div>cd"_L1 + letter + "<div></div></span>e</div>"_L1 },
        { "<div>a<span id=s>bc<div>X</div>d"_L1 + letter + layout + insert.arg("s.firstChild"_L1) + "</span>e</div>"_L1,
            "<div>a<span id=s><div></div>bc<div>X</div>d"_L1 + letter + "</span>e</div>"_L1 },
        { "<div>a<span><span id=s>b<div>X</div>cd"_L1 + letter + layout + insert.arg("null"_L1)
                + "</span></span>e</div>"_L1,
            "<div>a<span><span id=s>b<div>X</div>cd"_L1 + letter + "<div></div></span></span>e</div>"_L1 },
    };
    for (const auto& [scripted, markup] : cases) {
        ScriptedPage page(u"<body>"_s + scripted);
        ScriptedPage expected(u"<body>"_s + markup);
        // Compares the boxes and not the documents, which differ by their SCRIPT elements. The
        // scripted side is printed to tell which row failed.
        EXPECT_EQ(page.renderTree(), expected.renderTree()) << scripted.toStdString();
    }
}
