// Script listeners, handler attributes and the events that they see.
#include "mirel/dom-core/walkcounter.h"
#include "oxa/runtime.h"
#include "tests/support/scriptedpage.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// The script keeps its helpers and variables global, so later statements on the same page share
// them. In click(), the text is joined only after dispatchEvent() has returned, so it holds what
// the listeners logged: "true:1,2,3" means that nothing cancelled the event and that it was heard
// while capturing, at its target and while bubbling. Each call puts a new array in log, so a
// click() made from inside a listener discards what the outer one had logged.
const QString sample = uR"(<div id=d><b>target</b></div><script>
    var d = document.getElementById('d'), b = d.firstChild, log = [];
    function phase(e) { log.push(e.eventPhase) }
    function click(type) {
        var e = document.createEvent('MouseEvents');
        e.initEvent(type || 'click', true, true);
        log = [];
        return b.dispatchEvent(e) + ':' + log;
    }</script>)"_s;

} // namespace

TEST(ScriptedEvents, ListenersRunOnceInEachPhase)
{
    // The rows run on one page and build on each other. Adding phase twice to b counts once, but
    // on d the capturing and the bubbling registration are separate, so removing one leaves "2,3";
    // removing click, which was never added, changes nothing. In the third row the value false
    // returned by a listener does not cancel, and neither the object with handleEvent nor null
    // adds an entry. In the last, stopPropagation() takes away d's 3, while b's own listeners have
    // all run.
    ScriptedPage(sample).expect({
        { "d.addEventListener('click', phase, true); d.addEventListener('click', phase, false);"
          "b.addEventListener('click', phase, false); b.addEventListener('click', phase, false); click()",
            "true:1,2,3" },
        { "d.removeEventListener('click', phase, true); d.removeEventListener('click', click, false); click()",
            "true:2,3" },
        { "b.addEventListener('click', function () { log.push(this === window); return false }, false);"
          "b.addEventListener('click', { handleEvent: phase }, false); b.addEventListener('click', null); click()",
            "true:2,true,3" },
        { "b.addEventListener('click', function (e) { e.preventDefault(); e.stopPropagation() }, false); click()",
            "false:2,true" },
    });
}

// A page that adds thousands of listeners of its own must not have each one compared with all those before it.
TEST(ScriptedEvents, ManyListenersAreAddedWithComparisonsThatGrowWithTheirNumber)
{
    Oxa::Runtime::setRunLimit(std::chrono::minutes(10)); // Only so that a slow machine does not stop the page.
    // The guard sets ten seconds outright instead of reading the earlier limit. It runs however
    // the test is left, so the long limit does not reach the tests that follow.
    const auto restoreRunLimit = qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
    // With a count of 3, the two anonymous listeners log 0 and 1, then the re-added one logs
    // 'first', giving "3,0,first". Had the second adding been ignored, 'first' would come at the
    // front; had it made a duplicate, the length would be 4. The capturing registration is added
    // and removed again to show that it leaves the other in place.
    const auto comparedFor = [](int count) {
        ScriptedPage page(sample);
        // Read after the page has loaded, so that only comparisons made by the script below are
        // counted.
        const uint64_t before = DOM::WalkCounter::comparedListeners();
        // The first listener, added again, moves to the end.
        EXPECT_EQ(page.eval(uR"(var first = function () { log.push('first') };
            b.addEventListener('click', first, false);
            for (var n = 1; n < %1; n++)
                b.addEventListener('click', function () { log.push(log.length) }, false);
            b.addEventListener('click', first, false); b.addEventListener('click', first, true);
            b.removeEventListener('click', first, true); click();
            [log.length, log[0], log[log.length - 1]].join())"_s.arg(count)),
            u"%1,0,first"_s.arg(count));
        return DOM::WalkCounter::comparedListeners() - before;
    };
    // A few comparisons for each listener; searching all those before each one would make about eight million.
    EXPECT_LE(comparedFor(4000), 8u * 4000);
}

// Each row leaves a different path to the node: the document, a variable, a held parent, a range,
// an attribute's element, or a child whose parent carries the attribute. The setup statements end
// in 0, so that their value is not the node. A '?' in the result would mean that the listener ran
// but had lost its node variable. Near the end, f is also added to a b that nothing holds; the
// loss of that b must not take f from d, hence "af". A removed listener adds no 'x'.
TEST(ScriptedEvents, ListenersLiveWhileTheirNodeCanHearEvents)
{
    // The page collects before every statement: only what leads to its node keeps a listener's function.
    ScriptedPage(uR"(<div id=d>-</div><script>
        var heard = '';
        function fire(node) {
            var e = document.createEvent('HTMLEvents');
            e.initEvent('click', true, true);
            heard = '';
            node.dispatchEvent(e);
            return heard;
        }
        function listen(node, mark) {
            node.addEventListener('click', function () { heard += node ? mark : '?' }, false);
            return node;
        }</script>)"_s)
        .expect({
            { "listen(document.getElementById('d'), 'a'); 0", "0" },
            { "fire(document.getElementById('d'))", "a" },
            { "var x = listen(document.createElement('b'), 'b'); 0", "0" },
            { "document.body.appendChild(x); x = 0; fire(document.body.lastChild)", "b" },
            { "var t = document.createElement('div'); listen(t.appendChild(document.createElement('i')), 'c'); 0",
                "0" },
            { "fire(t.firstChild)", "c" },
            { "var g = (function () { var r = document.createElement('div');"
              " var g = document.createRange(); g.selectNodeContents(listen(r.appendChild(document.createElement('i')),"
              " 'r')); return g })(); 0",
                "0" },
            { "fire(g.startContainer)", "r" },
            { "var at = document.createAttribute('lang'); document.body.setAttributeNode(at); listen(at, 't'); at = 0",
                "0" },
            { "fire(document.body.getAttributeNode('lang'))", "t" },
            { "var u = (function () { var e = document.createElement('div'); e.setAttribute('title', 'x');"
              " listen(e.getAttributeNode('title'), 'u'); return e.appendChild(document.createElement('i')) })(); 0",
                "0" },
            { "fire(u.parentNode.getAttributeNode('title')) + fire(u.parentNode.getAttributeNode('title'))", "uu" },
            { "var f = function () { heard += 'f' };"
              "(function () { document.createElement('b').addEventListener('click', f, false) })();"
              "document.getElementById('d').addEventListener('click', f, false); f = 0",
                "0" },
            { "fire(document.getElementById('d'))", "af" },
            { "var once = function () { heard += 'x' }; document.getElementById('d').addEventListener('click', once, "
              "false);"
              "document.getElementById('d').removeEventListener('click', once, false); once = 0",
                "0" },
            { "fire(document.getElementById('d'))", "af" },
        });
}

TEST(ScriptedEvents, AListenerThatThrowsOrRemovesItselfDoesNotStopTheNext)
{
    // The mark set before the throw reaches the third listener because all of them get the same
    // event object. The second removes itself while the event is being delivered, which must not
    // make the third be skipped. On the next click() it is gone, so only "seen" is left, and the
    // throw still does not count as cancelling.
    ScriptedPage(sample).expect({
        { "b.addEventListener('click', function (e) { e.mark = 'seen'; throw 1 }, false);"
          "b.addEventListener('click', function () {"
          "    b.removeEventListener('click', arguments.callee, false); log.push('once') }, false);"
          "b.addEventListener('click', function (e) { log.push(e.mark) }, false); click()",
            "true:once,seen" },
        { "click()", "true:seen" },
    });
}

TEST(ScriptedEvents, EndlessRedispatchRaisesAnError)
{
    // Listeners that each send two events must be ended by the depth of their nesting, whatever the machine's pace:
    // the run limit is put out of the way.
    Oxa::Runtime::setRunLimit(std::chrono::minutes(10));
    const auto restore = qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
    // The count 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64: seven nested levels run their listener, and
    // the next one raises the error. That error ends only the listener that it reaches, so the
    // level above goes on to its second click('x'). The last row checks that the depth is counted
    // down again: after a run into the limit, 'late' can be sent both inside the outer listener
    // and after it, each time with an empty log.
    ScriptedPage(sample).expect({
        { "b.addEventListener('click', function () { try { click() } catch (e) { error = e.name } }, false);"
          "click(); error",
            "RangeError" },
        { "var calls = 0; b.addEventListener('x', function () { ++calls; click('x'); click('x') }, false);"
          "click('x'); calls",
            "127" },
        { "var after = []; b.addEventListener('outer', function () { click(); after.push(click('late')) }, false);"
          "click('outer'); after.push(click('late')); after",
            "true:,true:" },
    });
}

TEST(ScriptedEvents, InitMethodsTakeTheirArgumentsInOrder)
{
    // Distinct numbers show up any swapped arguments, and alt alone is set because it comes before
    // shift. Some values also test conversion: -6.9 is cut to -6, and 65537 becomes 1 as a 16-bit
    // button number. The time stamp must exceed what 32 bits can hold. An element passed as the
    // view gives null, and a text node has no style to return, so the result is undefined.
    ScriptedPage(sample).expect({
        { "var view = document.defaultView, m = document.createEvent('MouseEvents');"
          "m.initMouseEvent('mouseup', 1, 0, view, 2, 3, 4, 5, -6.9, 0, 1, 0, 0, 65537, d);"
          "[m.type, m.bubbles, m.cancelable, m.view === view, m.detail, m.screenX, m.screenY, m.clientX, m.clientY]",
            "mouseup,true,false,true,2,3,4,5,-6" },
        { "[m.ctrlKey, m.altKey, m.shiftKey, m.metaKey, m.button, m.relatedTarget === d, m.timeStamp > 4294967295]",
            "false,true,false,false,1,true,true" },
        { "var u = document.createEvent('UIEvents'); u.initUIEvent('x', 0, 0, d, 1); [u.view === null, typeof "
          "u.button]",
            "true,undefined" },
        { "var c = document.createEvent('MutationEvents'); c.prevValue === ''", "true" },
        { "c.initMutationEvent('x', 0, 0, d, 'p', 'n', 'a', 2);"
          "[c.relatedNode === d, c.prevValue, c.newValue, c.attrName, c.attrChange]",
            "true,p,n,a,2" },
        { "document.createEvent('None')", "throws 9" },
        { "[view.document === document, typeof view.getComputedStyle(b.firstChild)]", "true,undefined" },
        { "[view.getComputedStyle(b) === null, typeof document.getOverrideStyle(b.firstChild)]", "true,undefined" },
    });
}

TEST(ScriptedEvents, AHandlerAttributeSeesItsElementAndMayCancel)
{
    ScriptedPage page(sample);
    // The name tagName is found on the element without "this", and return false cancels here,
    // unlike in a function given to addEventListener(). The variable n keeps its value between
    // calls, so B1 is followed by B2, even though the script let go of b and fetched it again in
    // between.
    page.expect({
        { "b.setAttribute('onmouseup', 'var n = n ? n + 1 : 1; log.push(tagName + n); return false');"
          "click('mouseup')",
            "false:B1" },
        { "b = null; 0; b = d.firstChild; click('mouseup')", "false:B2" },
    });
}
