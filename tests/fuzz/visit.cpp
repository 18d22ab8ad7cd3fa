/*
 * Drives the whole engine with one generated page at a time. setUpEngine must run once first: it
 * makes the application, the files that pages refer to, and a grammar extended with the engine's
 * own names. visit then loads the page in two halves, paints it, searches it, sends mouse and key
 * events, resizes it and paints again. Engine settings are process-wide, so visit sets those that
 * depend on the input anew for each page.
 */
#include "tests/fuzz/visit.h"

#include "dropin/gui/vapplication.h"
#include "dropin/gui/vmessagebox.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/css/propertysyntax.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/html/attrid.h"
#include "mirel/html/tagid.h"
#include "mirel/mirel_extensions.h"
#include "mirel/rendering/textmetrics.h"
#include "nuv/vprotocolmanager.h"
#include "oxa/collector.h"
#include "oxa/runtime.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QScrollBar>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using mirel::PropertySyntax;

namespace Fuzz {
namespace {

// Keeps just the name of each table entry, so these arrays follow the engine's tables without a
// second list.
#define FUZZ_NAME(id, name) name,
constexpr const char* tagNames[] = { MIREL_HTML_TAGS(FUZZ_NAME) };
constexpr const char* attributeNames[] = { MIREL_HTML_ATTRIBUTES(FUZZ_NAME) };
// The empty first entry makes an index equal to the enum value that addDeclarations casts it to; a
// table without it would pair names with the wrong syntax.
constexpr const char* propertyNames[] = { "", MIREL_CSS_PROPERTIES(FUZZ_NAME) };
constexpr const char* keywordNames[] = { "", MIREL_CSS_KEYWORDS(FUZZ_NAME) };
#undef FUZZ_NAME

void addDeclarations(Grammar& grammar)
{
    for (size_t property = 1; property < std::size(propertyNames); ++property) {
        const PropertySyntax& syntax = mirel::syntaxOf(DOM::CSSProperty(property));
        const QByteArray start = propertyNames[property] + ":"_ba;
        grammar.add("anyProperty", propertyNames[property]);
        // A plain text comes first among these, as the first alternative is what expand takes when
        // a text has to end.
        grammar.add("anyDeclaration", start + "inherit");
        grammar.add("anyDeclaration", start + (syntax.form == PropertySyntax::Simple ? "$length" : "$cssValue{4}"));
        // Pairs a property only with keywords that its syntax accepts, so the values get past the
        // parser and reach styling.
        for (size_t keyword = 1; keyword < std::size(keywordNames); ++keyword) {
            if (syntax.accepts(DOM::CSSKeyword(keyword)))
                grammar.add("anyDeclaration", start + keywordNames[keyword]);
        }
    }
    // Starts at the empty entry, which gives the rule an alternative with no text.
    for (const char* name : keywordNames)
        grammar.add("anyKeyword", name);
}

void writeFiles()
{
    Test::writeFile(u"a.png"_s, Test::plainImage(30, 20, Qt::red));
    // Red, then blue beside it where the red is cleared, for ever.
    Test::writeFile(u"a.gif"_s,
        QByteArray::fromHex("47494638396102000100800000ff00000000ff21ff0b4e45545343415045322e30030100000021f90408000000"
                            "002c000000000100010000020244010021f90400000000002c01000000010001000002024c01003b"));
    Test::writeFile(u"a.css"_s, "p { float: left } .a { display: table-cell } #b { position: absolute }");
    Test::writeFile(u"a.js"_s, "document.write('<p id=c>written<table><td>')");
    Test::writeFile(u"a.html"_s, "<body onload='parent.f()' onunload='parent.g()'><p id=a>framed<input>");
}

void paint(const Test::Page& page)
{
    // A page may be left without a document, and then there is nothing to paint.
    if (page.document())
        page.picture();
}

void load(const Test::Page& page, const QByteArray& html)
{
    // The type must be known before begin(), which starts the parsing.
    if (html.startsWith("<?xml"))
        page.part()->browserExtension()->setURLArgs({ false, 0, 0, u"text/xml"_s });
    // A base in the test's home lets relative names such as a.png find the files from writeFiles.
    page.part()->begin(VURL(Test::homePath(u"index.html"_s)));
    const int half = int(html.size() / 2);
    page.part()->write(html.constData(), half);
    // Laying out the first half means that the second one changes a tree that already has boxes.
    // For 101 bytes the halves are 50 and 51.
    if (page.document())
        page.document()->updateLayout();
    page.part()->write(html.constData() + half, int(html.size()) - half);
    page.part()->end();
    // The outcome does not matter: a page still waiting after 30 ms is used as it is.
    std::ignore = Test::waitUntil([&] { return page.part()->isComplete(); }, 30ms);
    Test::runEventLoopTurn();
}

void useMouseAndKeys(Test::Page& page)
{
    // The points lie within the 320 by 240 view that visit sets up.
    for (const QPoint point : { QPoint(15, 15), QPoint(60, 40), QPoint(150, 120) }) {
        page.moveMouse(point);
        page.click(point);
        QTest::keyClick(page.view(), Qt::Key_Tab);
    }
    QTest::keyClick(page.view(), Qt::Key_Return);
    // A scroll area gets its mouse events on the viewport, while the keys go to the view itself.
    QTest::mouseDClick(page.view()->viewport(), Qt::LeftButton, {}, QPoint(25, 25));
    Test::runEventLoopTurn();
}

// Goes on with the search begun before the mouse and the keys, whose handlers may have changed what it found.
void selectAndFind(MirelPart& part)
{
    part.findTextNext(u"word"_s, true, false);
    part.selectAll();
    // The text is thrown away; collecting it walks the whole selection.
    part.selectedText();
}

} // namespace

Grammar setUpEngine(int& argc, char** argv, const QByteArray& grammarFile)
{
    // With the signal ignored, the system reaps ended child processes itself, so none pile up over
    // a long run.
    std::signal(SIGCHLD, SIG_IGN);
    writeFiles();
    new VApplication(argc, argv, "wand-embed"); // libFuzzer exits from wherever it is, so this is never destroyed.
    VProtocolManager::setHTTPProxy(u"http://127.0.0.1:1"_s); // Whatever an input names, nothing leaves the machine.
    VGlobal::config()->sync();
    Oxa::registerLibrary();
    // Bounds a script that never ends, so that it is not taken for a hang of the engine.
    Oxa::Runtime::setRunLimit(200ms);

    Grammar grammar;
    grammar.read(grammarFile);
    // These are added after the file is read, so alternatives that the file gives for the same
    // rule stay in front.
    for (const char* name : tagNames)
        grammar.add("anyTag", name);
    for (const char* name : attributeNames)
        grammar.add("anyAttribute", name);
    addDeclarations(grammar);
    return grammar;
}

void visit(const QByteArray& html, Scripts scripts)
{
    // Declared before the page, so it outlives it and still answers a box raised while the page is
    // torn down. Without an answer, a box would stop the run.
    const VMessageBox::Responder responder([](const VMessageBox::Box&) {
        Test::runEventLoopTurn(); // As a real box would.
        return VMessageBox::No;
    });
    // The markers in the page's text choose the mode, so a saved input carries its own settings.
    Oxa::Collector::setCollectsAtEveryStatement(html.contains("<!--collect-->"));
    Test::Page page;
    mirel::TextMetrics::useFixedMetrics(!html.contains("<!--fonts-->"));
    page.part()->setJScriptEnabled(scripts == Scripts::On);
    page.view()->resize(320, 240);
    load(page, html);
    paint(page);
    page.part()->findTextBegin();
    // Leaves a search open, which selectAndFind resumes after handlers may have removed the text
    // found.
    page.part()->findTextNext(u"word"_s, true, false);
    useMouseAndKeys(page);
    selectAndFind(*page.part());
    // A narrower view makes the lines wrap anew, and the scroll to the middle has the second
    // painting start away from the top.
    page.view()->resize(90, 300);
    page.view()->verticalScrollBar()->setValue(page.view()->verticalScrollBar()->maximum() / 2);
    paint(page);
}

} // namespace Fuzz

// Fontconfig keeps offsets in place of pointers, so what it holds looks lost.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this function by its name and skips leaks whose stack matches the
    // pattern.
    return "leak:libfontconfig";
}
