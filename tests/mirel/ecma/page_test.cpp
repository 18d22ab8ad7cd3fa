// Interpreters: how long they live, and whose scripts may reach into them.
#include "mirel/dom-api/eventlistener.h"
#include "mirel/dom-core/eventid.h"
#include "mirel/ecma/oxa_window.h"
#include "tests/support/scriptedpage.h"
#include "tests/support/wait.h"

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Loads pages into one or two views, runs snippets in them and compares the results, to pin down
// how long a page's script state lives and which pages may use each other's. TwoWindows stores
// each view's window in the other as `other`; navigating the second view then changes its origin
// or replaces its page under the reference that the first still holds. Tests of lifetime compare
// the collector's object counts around loads, collecting first so that only reachable objects are
// counted. runInterrupted() lets native code replace or close a page while its script is still on
// the stack.
const QString home = u"http://home/"_s;
// Differs from `home` in the port alone, which is enough to make it another origin.
const QString abroad = u"http://home:81/"_s;

// Two views that hold each other's window, as `other`.
class TwoWindows : public testing::Test {
protected:
    void SetUp() override
    {
        // This also gives the second page its `other`, so only the first still needs one.
        navigateSecond(home);
        introduce(first, second);
    }

    // A load drops what was put into the page's window, so `other` is set again in the second
    // view. The first view's `other` is deliberately left alone: tests check that the window kept
    // there follows the part to its new page.
    void navigateSecond(const QString& url)
    {
        // One global is declared and one merely assigned, so that both ways of making a global are
        // covered.
        second.load(u"<p id=p>text<script>var v = 1; w = 2</script>"_s, url);
        introduce(second, first);
    }

    static void introduce(const Page& page, const Page& other)
    {
        // DontEnum keeps `other` out of for-in loops over the window.
        Oxa::Window::retrieve(page.part())->put("other", Oxa::Window::retrieve(other.part()), Oxa::DontEnum);
    }

    ScriptedPage first { u"text"_s, home };
    ScriptedPage second;
};

// Runs native code in the middle of a script, as a dialog's event loop would.
class Interruption : public DOM::EventListener {
public:
    explicit Interruption(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    void handleEvent(DOM::Event&) override { m_action(); }

private:
    std::function<void()> m_action;
};

// The listener runs synchronously inside dispatchEvent(), so the action happens between the
// script's setting of `own` and its reading of it. The result is "still here" only if the script
// goes on with its own variables, whatever the action did to the page.
QVariant runInterrupted(const ScriptedPage& page, const std::function<void()>& action)
{
    page.document()->addEventListener(DOM::EventId::Reset, new Interruption(action), false);
    return page.part()->executeScript(u"var own = 'still'; var e = document.createEvent('HTMLEvents');"
                                      "e.initEvent('reset'); document.dispatchEvent(e); own + ' here'"_s);
}

} // namespace

TEST(ScriptOrigins, MatchInAllButPathQueryAndFragment)
{
    const VURL url(u"http://u:p@h:81/a"_s);
    EXPECT_TRUE(Oxa::originCheck(url, VURL(u"http://u:p@h:81/b?q#f"_s)));
    // Each address changes one part only: protocol, user, password, host, then port.
    for (const char* other :
        { "https://u:p@h:81/", "http://v:p@h:81/", "http://u:q@h:81/", "http://u:p@i:81/", "http://u:p@h:82/" })
        EXPECT_FALSE(Oxa::originCheck(url, VURL(QString::fromLatin1(other)))) << other;
}

TEST(ScriptOrigins, ABlankPageHasItsCreatorsOrNone)
{
    const ScriptedPage creator(u"x"_s, u"http://a/"_s);
    const ScriptedPage made;
    const ScriptedPage first;
    const ScriptedPage second;
    // Only `made` gets a creator; `first` and `second` have neither an address nor a creator.
    made.part()->setCreator(*creator.part());
    const auto match = [](const Page& one, const Page& another) {
        return Oxa::ScriptPage::of(one.part()).sharesOriginWith(Oxa::ScriptPage::of(another.part()));
    };
    EXPECT_TRUE(match(made, creator));
    EXPECT_TRUE(match(first, first));
    // A page without an origin matches itself, but not another page without one.
    EXPECT_FALSE(match(first, second));
    EXPECT_FALSE(match(first, creator));
}

TEST(ScriptPages, GivePrimitiveResultsAsVariants)
{
    const ScriptedPage page(u"x"_s);
    // Numbers arrive as doubles. Null, an object, a syntax error and an uncaught exception all
    // give an invalid variant, so a caller cannot tell them apart by the result.
    const struct {
        const char* code;
        QVariant result;
    } cases[] = {
        { "1 + 1", 2.0 },
        { "'a'", u"a"_s },
        { "this === window", true },
        { "null", {} },
        { "document", {} },
        { "1 +", {} },
        { "throw 1", {} },
    };
    for (const auto& [code, result] : cases)
        EXPECT_EQ(page.part()->executeScript(QString::fromLatin1(code)), result) << code;
}

TEST(ScriptPages, LeaveNothingBehind)
{
    Oxa::Collector::collect(); // What earlier tests let go of would otherwise go at the end and be counted here.
    const size_t objectsBefore = Oxa::Collector::objectCount();
    {
        // The page ties script objects to its document in two ways: a function stored on the body,
        // and a listener that closes over `v`.
        const QString html = u"<body><script>var v = 1; w = 2; document.body.mark = function () {};"
                             "document.addEventListener('click', function () { return v }, false)</script>"_s;
        ScriptedPage page(html);
        page.load(u"x"_s);
        page.expect({ { "typeof v + typeof w", "undefinedundefined" } });
        // The first load was ended by another page; this one is ended by the view's destruction,
        // so both ways of going are counted.
        page.load(html);
    }
    Oxa::Collector::collect(); // The literals of a function are released only when it is freed.
    EXPECT_EQ(Oxa::Collector::objectCount(), objectsBefore);
}

TEST(ScriptPages, AScriptFinishesWhenItsPageIsReplaced)
{
    ScriptedPage page(u"x"_s);
    // The new page has an `own` too: the old script must neither read it nor overwrite it.
    EXPECT_EQ(runInterrupted(page, [&] { page.load(u"<script>var own = 'new'</script>"_s, u"http://b/"_s); }),
        u"still here"_s);
    page.expect({ { "own", "new" } });
}

TEST(ScriptPages, AScriptFinishesWhenItsPartIsClosed)
{
    const ScriptedPage page(u"x"_s);
    EXPECT_EQ(runInterrupted(page, [&] { page.part()->destroyWhenIdle(); }), u"still here"_s);
    // The part outlives the running script and goes only once the event loop turns.
    runEventLoopTurn();
    EXPECT_FALSE(page.part());
}

TEST(ScriptPages, ListenersAndStoredValuesOutlastOtherViews)
{
    ScriptedPage page(uR"(<title>A</title><p id=d>text</p><script>
        document.getElementById('d').mark = 7;
        document.getElementById('d').addEventListener('mousedown', function (e) {
            seen = document.getElementsByTagName('title')[0].firstChild.data + e.currentTarget.mark }, false);
        </script>)"_s,
        u"http://a/"_s);
    {
        // This view loads pages of another origin and is gone before the click. The listener must
        // still find its own document's title and the `mark` on an element that no script variable
        // holds, giving "A" and 7.
        ScriptedPage second;
        for (int i = 0; i < 3; ++i)
            second.load(u"<title>B</title><script>seen = document</script>"_s, u"http://b/"_s);
    }
    page.click(page.box("d").topLeft() + QPoint(5, 5));
    page.expect({ { "seen", "A7" } });
}

TEST_F(TwoWindows, AKeptWindowFollowsItsPartAndAnswersOnlyItsOrigin)
{
    first.expect({ { "other.x = 3; [other.v, other.w, other.other === window]", "1,2,true" } });
    second.expect({ { "x", "3" } });

    navigateSecond(abroad);
    // The window is tried directly and through its own `self`, which must not open a way round the
    // check. Across origins `closed` stays readable, while writes and deletes have no effect and
    // no names are listed.
    for (const char* window : { "other", "other.self" }) {
        first.eval(u"var w = "_s + window);
        first.expect({
            { "[typeof w.v, typeof w.w, typeof w.eval, typeof w.document, w.closed]",
                "undefined,undefined,undefined,undefined,false" },
            { "w.v = w.w = 9; delete w.v; var names = ''; for (var name in w) names += name; names", "" },
        });
    }
    // `names` does exist in the first page by now, so undefined here shows that the check works in
    // this direction too.
    second.expect({ { "[v, w, typeof other.names]", "1,2,undefined" } });

    navigateSecond(home);
    // `x` was set on an earlier page of this view, so it does not come back with the origin.
    first.expect({ { "[other.v, typeof other.x, other.document === other.self.document]", "1,undefined,true" } });
    delete second.part();
    first.expect({ { "[other.closed, typeof other.v, typeof other.document]", "true,undefined,undefined" } });
}

TEST_F(TwoWindows, AListenerRunsInItsOwnPageAndEndsWithIt)
{
    first.eval("var log = []; function fire() { var e = document.createEvent('HTMLEvents'); e.initEvent('reset');"
               "document.dispatchEvent(e); return [log, document.mark] }");
    // The first page has no `v`, so a logged 1 shows that `this` in the listener is the window of
    // the page that made it.
    second.eval("var log = other.log; other.document.mark = 'kept'; other.twice = function (n) { return 2 * n };"
                "other.document.addEventListener('reset', function () { log.push(this.v) }, false)");
    first.expect({ { "fire()", "1,kept" } });
    navigateSecond(abroad);
    // The log would read "1,1,kept" if the listener had outlived its page. The mark and the
    // function stay, as the first page holds them.
    first.expect({ { "fire()", "1,kept" }, { "twice(2)", "4" } });
}

TEST_F(TwoWindows, NodesAndViewsSurviveTheirDocument)
{
    first.eval("var p = other.document.getElementById('p'), view = other.document.defaultView");
    navigateSecond(abroad);
    navigateSecond(abroad);
    // The kept node can still be changed and read, but has no document any more, and so no scroll
    // position.
    first.expect({
        { "p.firstChild.data = 'x'; p.setAttribute('title', 't'); p.firstChild.data + p.getAttribute('title')", "xt" },
        { "[p.ownerDocument === null, view.document === null, typeof p.scrollTop]", "true,true,undefined" },
    });
}

TEST_F(TwoWindows, PagesThatHoldEachOthersWindowsLetThePagesBeforeThemGo)
{
    // Each page holds the window of the other view's page, which held the one before it, and so on back: in a variable,
    // and under a name assigned without one, which its window keeps.
    size_t objectsEarly = 0;
    for (int load = 0; load < 40; ++load) {
        ScriptedPage& page = load % 2 ? first : second;
        // A thousand objects for each page make even one page kept too long stand out in the
        // count.
        page.load(u"<script>var kept = []; for (var i = 0; i < 1000; i++) kept[i] = {}</script>"_s, home);
        introduce(page, load % 2 ? second : first);
        page.eval("held = other");
        // Ten loads let the count settle; the thirty that follow would add over 30,000 objects if
        // their pages stayed.
        if (load == 9) {
            Oxa::Collector::collect();
            objectsEarly = Oxa::Collector::objectCount();
        }
    }
    first.expect({ { "[other.kept.length, held === other]", "1000,true" } });
    Oxa::Collector::collect();
    EXPECT_LT(Oxa::Collector::objectCount(), objectsEarly + 1000);
}

TEST_F(TwoWindows, AWindowReachedWithScriptingOffIsClearedAllTheSame)
{
    // The script in the page no longer runs, so `v` is never set, yet the first page can still
    // store `x` in the window. The next load must clear that as well.
    second.part()->setJScriptEnabled(false);
    navigateSecond(home);
    first.expect({ { "other.x = 1; [other.x, typeof other.v]", "1,undefined" } });
    navigateSecond(home);
    first.expect({ { "typeof other.x", "undefined" } });
}
