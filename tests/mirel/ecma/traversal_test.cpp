// Ranges, iterators, walkers and filters as scripts see them.
#include "tests/support/scriptedpage.h"

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Runs DOM ranges, iterators and walkers from script on one small page, and checks their results,
// their errors and the lifetime of their filters. In document order the paragraph holds P, a, B,
// b, I, c, which is what the expected lists are made of. The page's own helpers build a traversal
// with a given filter, and visit() drains it with nextNode() until null. The cases of one expect()
// share a page and run in order, so later ones use variables that earlier ones set.
const QString sample = uR"(<p id=p>a<b>b</b><i>c</i></p><div id=d>hello</div><script>
    var p = document.getElementById('p'), d = document.getElementById('d');
    function visit(traversal) {
        var seen = [], node;
        while (node = traversal.nextNode())
            seen[seen.length] = node.nodeValue || node.nodeName;
        return seen;
    }
    function walker(filter) { return document.createTreeWalker(p, NodeFilter.SHOW_ALL, filter, false) }
    function iterator(filter) { return document.createNodeIterator(p, NodeFilter.SHOW_ALL, filter, false) }
    function notB(node) { return node.nodeName == 'B' ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT }
</script>)"_s;

} // namespace

TEST(ScriptedRanges, SelectDeleteAndDetach)
{
    // The range covers offsets 1 to 4 of "hello", so "ell" is selected and deleting it leaves "ho"
    // once the text is normalized. The copy is collapsed to offset 4, which puts the start of `r`
    // before it, hence -1. Detaching comes last, because the range cannot be used afterwards.
    ScriptedPage(sample).expect({
        { "var r = document.createRange(); r.setStart(d.firstChild, 1); r.setEnd(d.firstChild, 4); r.toString()",
            "ell" },
        { "var copy = r.cloneRange(); copy.collapse(false); [copy === r, copy.toString() === '']", "false,true" },
        { "r.compareBoundaryPoints(Range.START_TO_START, copy)", "-1" },
        { "r.compareBoundaryPoints(0, {})", "throws 8" },
        { "r.compareBoundaryPoints(-7, copy)", "throws 12" },
        { "r.selectNode(document)", "throws 2" },
        { "r.deleteContents(); d.normalize(); d.firstChild.data", "ho" },
        { "r.detach(); r.startContainer", "undefined" },
        { "r.collapse(true)", "throws 11" },
        { "r.detach()", "throws 11" },
    });
}

TEST(ScriptedTraversal, TakesEveryFormOfFilter)
{
    ScriptedPage(sample).expect({
        { "visit(document.createNodeIterator(p, NodeFilter.SHOW_TEXT))", "a,b,c" },
        { "visit(walker(null))", "a,B,b,I,c" },
        { "visit(walker(notB))", "a,I,c" },
        { "visit(iterator(notB))", "P,a,b,I,c" },
        { "visit(walker({ own: notB, acceptNode: function (node) { return this.own(node) } }))", "a,I,c" },
        { "visit(walker(iterator(notB).filter))", "a,I,c" },
        { "[visit(walker({})).length, visit(walker(5)).length]", "0,0" },
        { "iterator(function () { return 65538 }).filter.acceptNode(p)", "2" },
        { "iterator().whatToShow", "4294967295" },
        { "var w = walker(); w.currentNode = p.lastChild; w.currentNode = 'x'; w.previousNode().data", "b" },
        { "var i = iterator(); i.detach(); i.nextNode()", "throws 11" },
    });
}

// Each filter is made in one statement and used in a later one, so it has to survive a collection
// while only the traversal, or in the last pair only the filter's wrapper, leads to it. The
// walker's 3 skips B but not its child, so "b" is still visited.
TEST(ScriptedTraversal, AFilterLivesWhileItsTraversalOrItsWrapperCanBeReached)
{
    // The page collects before every statement.
    ScriptedPage(sample).expect({
        { "var kept = iterator(function () { return 1 }); 0", "0" },
        { "visit(kept)", "P,a,B,b,I,c" },
        { "var w = walker(function (node) { return node.nodeName == 'B' ? 3 : 1 }); 0", "0" },
        { "visit(w)", "a,b,I,c" },
        { "var only = iterator(function (node) { return node.nodeName == 'I' ? 2 : 1 }).filter; 0", "0" },
        { "[only.acceptNode(p.lastChild), only.acceptNode(p)]", "2,1" },
    });
}

TEST(ScriptedTraversal, AFilterThatLeadsBackToItsTraversalIsFreedWithIt)
{
    const ScriptedPage page(sample);
    Oxa::Collector::setCollectsAtEveryStatement(false);
    // Collecting before both counts leaves only reachable objects in the difference. Each turn
    // runs in a function of its own, so its traversal and filter refer to each other but nothing
    // outside refers to them.
    const auto growthOfLoop = [&](const char* turn, int count) {
        Oxa::Collector::collect();
        const size_t objectsBefore = Oxa::Collector::objectCount();
        page.eval(
            u"for (var i = 0; i < %1; i++) (function () { %2 })()"_s.arg(QString::number(count), QLatin1String(turn)));
        Oxa::Collector::collect();
        return Oxa::Collector::objectCount() - objectsBefore;
    };
    for (const char* turn : { "var it = iterator(function () { return it ? 1 : 2 }); it.nextNode()",
             "var w = walker(function () { return w ? 1 : 2 }); w.nextNode()" }) {
        growthOfLoop(turn, 10); // The first loop makes what stays, such as the variables.
        // Growth must not depend on the number of turns: one object leaked in each would make the
        // two differ by 1900.
        EXPECT_EQ(growthOfLoop(turn, 2000), growthOfLoop(turn, 100)) << turn;
    }
}

TEST(ScriptedTraversal, AFilterThatThrowsStopsTheWalk)
{
    // Both traversals stop at the first throw instead of trying the next node, so there are two
    // calls in all, and the walker stays at its root.
    ScriptedPage(sample).expect({
        { "var calls = 0; function fail() { ++calls; throw 'no' } iterator(fail).nextNode()", "throws no" },
        { "var w = walker(fail); w.nextNode()", "throws no" },
        { "[calls, w.currentNode === p]", "2,true" },
        { "iterator(fail).filter.acceptNode(p)", "throws no" },
    });
}

TEST(ScriptedTraversal, AFilterThatReentersRaisesAnError)
{
    const ScriptedPage page(sample);
    // Otherwise each level of the deep recursion below would collect as well.
    Oxa::Collector::setCollectsAtEveryStatement(false);
    // The first filter calls its own walker from script; the second is the walker's native
    // nextNode itself, with no script function between. Both must end in an error that the script
    // can catch, not in an exhausted stack.
    page.expect({
        { "var w = walker(function () { return w.nextNode() }); w.nextNode()", "throws RangeError" },
        { "var f = {}; w = walker(f); f.acceptNode = w.nextNode; w.nextNode()", "throws RangeError" },
    });
}
