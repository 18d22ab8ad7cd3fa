// The DOM's core as scripts see it.
#include "mirel/dom-api/node.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/documentptr.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/renderroot.h"
#include "oxa/runtime.h"
#include "tests/support/scriptedpage.h"
#include <QScopeGuard>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// The cases of these tests run in order on one page, so a case relies on the tree and the
// variables that the ones before it left behind; moving or dropping a case can change what later
// ones expect. Each pairs a script with its result as text, where arrays are joined by commas and
// "throws" stands before the code or value of an exception. In this page d starts with two
// children, the B element and the text "hello", and two attributes, id and title. The tests on
// collection, work and layout use their own pages and compare counters around scripts instead.
const QString sample
    = u"<div id=d title=t><b id=b>x</b>hello</div><script>var d = document.getElementById('d')</script>"_s;

// Counts the requests that show or hide a view's scroll bars and give the viewport the room that is left.
class BarPlacements : public QObject {
public:
    // The filter is set on the view alone and sees the events that arrive from now on, so create
    // the object after any loading or layout that must not be counted. Qt drops the filter when
    // this object is destroyed.
    explicit BarPlacements(QWidget* view) { view->installEventFilter(this); }
    int count = 0;

protected:
    // Adds one for a layout request and nothing for other events. Returning false passes each
    // event on, so the view still places its bars as it would without the filter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

} // namespace

TEST(ScriptedNodes, ChangeTheTreeAndKeepTheirIdentity)
{
    // The lone "0;" in the case with the mark is a statement of its own between storing and
    // reading, so a collection can run while the script holds no reference to the node. The mark
    // must still be there when the node is reached by another way, through childNodes instead of
    // firstChild.
    ScriptedPage(sample).expect({
        { "d.lastChild.splitText(2).data", "llo" },
        { "[d.childNodes.length, d.childNodes[2].data, d.firstChild.parentNode === d]", "3,llo,true" },
        { "d.insertBefore(document.createComment('c')) === d.lastChild", "true" },
        { "d.replaceChild(document.createElement('i'), d.firstChild).nodeName", "B" },
        { "d.normalize(); d.childNodes.length", "3" },
        { "[d.cloneNode().hasChildNodes(), d.cloneNode(true).hasChildNodes()]", "false,true" },
        { "[d, d.lastChild, document, d.childNodes].join(' ')",
            "[object DIV] [object DOMNode] [object DOMNode] [object NodeList]" },
        { "[d.nodeValue === null, d.offsetParent === d.parentNode, d.ownerDocument === document]", "true,true,true" },
        { "[Node.ELEMENT_NODE, Node.NOTATION_NODE, typeof d.ELEMENT_NODE, Node === Node]", "1,12,undefined,true" },
        { "d.nodeName = 'x'; d.lastChild.nodeValue = 5; d.nodeName + d.lastChild.data", "DIV5" },
        { "d.firstChild.mark = 7; 0; d.childNodes[0].mark", "7" },
        { "['clientWidth' in d, 'tagName' in d, 'length' in d.childNodes, 'nothing' in d]", "true,true,true,false" },
        { "[document.implementation === document.implementation, document.implementation.hasFeature('HTML', '1.0')]",
            "true,true" },
    });
}

// A copy must have the same children as its source, white space included, although the lists
// refuse ordinary text from scripts. Comparing both the child count and innerHTML catches text
// that was dropped as well as text that ended up in the wrong place.
TEST(ScriptedNodes, CopiesHoldTheWhiteSpaceBetweenThePartsOfListsAndTables)
{
    // The list u has 5 children: two items and the line breaks before, between and after them. The
    // list l has only 3, because the open dt and dd take in the line breaks that follow them. The
    // later count of 2 cells in the copied body includes the row that the case before it appended
    // to the table.
    ScriptedPage(u"<ul id=u>\n<li>a</li>\n<li>b</li>\n</ul><table id=t>\n<tr>\n<td>x</td>\n</tr>\n</table>"
                 "<dl id=l>\n<dt>t\n<dd>d\n</dl><script>var u = document.getElementById('u'),"
                 " t = document.getElementById('t'), l = document.getElementById('l')</script>"_s)
        .expect({
            { "var c = u.cloneNode(true); [c.childNodes.length, c.innerHTML == u.innerHTML]", "5,true" },
            { "var c = l.cloneNode(true); [c.childNodes.length, c.innerHTML == l.innerHTML]", "3,true" },
            { "var c = t.cloneNode(true); [c.rows.length, c.innerHTML == t.innerHTML]", "1,true" },
            { "var r = t.rows[0], c = r.cloneNode(true); t.tBodies[0].appendChild(c);"
              " [t.rows.length, c.cells.length, c.childNodes.length == r.childNodes.length]",
                "2,1,true" },
            { "document.body.cloneNode(true).getElementsByTagName('td').length", "2" },
            // A script still cannot put text there.
            { "u.appendChild(document.createTextNode('x'))", "throws 3" },
        });
    // Ranges copy the lists and tables that they cut through.
    ScriptedPage(u"<div id=w>pre<ul>\n<li id=a>alpha</li>\n<li>beta</li>\n</ul>post</div><table id=t>\n<tr>\n"
                 "<td id=x>x</td>\n<td>y</td>\n</tr>\n</table><script>var w = document.getElementById('w'),"
                 " a = document.getElementById('a'), t = document.getElementById('t'), r = document.createRange()"
                 "</script>"_s)
        .expect({
            // From before the list into its last item, and from a cell to after its table.
            { "var e = document.createRange(), b = a.parentNode.childNodes[3]; e.setStart(w.firstChild, 1);"
              " e.setEnd(b.firstChild, 2); var g = e.cloneContents(); [g.lastChild.childNodes.length,"
              " g.lastChild.firstChild.nodeType, g.lastChild.childNodes[1].firstChild.data,"
              " g.lastChild.lastChild.firstChild.data]",
                "4,3,alpha,be" },
            { "e.setStart(document.getElementById('x').firstChild, 0); e.setEndAfter(t); g = e.extractContents();"
              " [g.firstChild.rows[0].childNodes.length, g.firstChild.rows[0].cells[1].firstChild.data,"
              " t.rows[0].cells.length, t.rows[0].cells[0].firstChild.length]",
                "4,y,1,0" },
            { "r.setStart(a.firstChild, 2); r.setEnd(w.lastChild, 2); var f = r.cloneContents();"
              " [f.firstChild.childNodes.length, f.firstChild.firstChild.firstChild.data, f.lastChild.data]",
                "4,pha,po" },
            { "f = r.extractContents(); [f.firstChild.childNodes.length, f.firstChild.lastChild.previousSibling"
              ".firstChild.data, w.getElementsByTagName('li').length, a.firstChild.data, w.lastChild.data]",
                "4,beta,1,al,st" },
        });
}

// The cases share the lists, so each expected shape starts from the one before. For example u2
// begins as _LI_ and gets _LI_LI_ from u1, which gives _LI__LI_LI_. The doubled mark in the middle
// is two separate text nodes that meet there, which moving must not join. The table case then
// finds 3 cells in r2, its own first and the 2 moved ones after it, so cell 1 holds "1".
TEST(ScriptedNodes, MoveTheWhiteSpaceBetweenThePartsOfListsAndTablesWithTheParts)
{
    // Each list or table part written over several lines keeps the white space between its parts; '_' stands for it.
    ScriptedPage(u"<ul id=u1>\n<li>a</li>\n<li>b</li>\n</ul><ul id=u2>\n<li>c</li>\n</ul>"
                 "<ol id=o1>\n<li>a\n<li>b\n</ol><ol id=o2></ol><dl id=l1>\n<dt>t\n<dd>d\n</dl><dl id=l2></dl>"
                 "<menu id=m>\n<li>m\n</menu><select id=s>\n<option>o\n</select><div id=v>\n<li>v\n</div>"
                 "<table id=t>\n<tbody id=b1>\n<tr id=r1>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n"
                 "<tbody id=b2>\n<tr id=r2>\n<td>3</td>\n</tr>\n</tbody>\n</table>"
                 "<script>function $(id) { return document.getElementById(id) }"
                 " function shape(e) { var s = []; for (var n = e.firstChild; n; n = n.nextSibling)"
                 " s.push(n.nodeType == 3 ? '_' : n.nodeName); return s.join('') }"
                 " function move(a, b) { a = $(a); b = $(b); while (a.firstChild) b.appendChild(a.firstChild);"
                 " return shape(a) + '|' + shape(b) }"
                 " function space(text) { return document.createTextNode(text) }</script>"_s)
        .expect({
            { "move('u1', 'u2')", "|_LI__LI_LI_" },
            { "move('o1', 'o2')", "|_LILI" },
            { "move('l1', 'l2')", "|_DTDD" },
            { "move('r1', 'r2')", "|_TD__TD_TD_" },
            { "move('b1', 'b2')", "|_TR__TR_" },
            { "[$('t').rows.length, $('r2').cells.length, $('t').rows[0].cells[1].innerHTML]", "2,3,1" },
            { "var f = document.createDocumentFragment(), u = $('u2');"
              " while (u.firstChild) f.appendChild(u.firstChild); u.appendChild(f); [shape(u), f.childNodes.length]",
                "_LI__LI_LI_,0" },
            { "u.appendChild(u.firstChild); shape(u)", "LI__LI_LI__" },
            { "u.insertBefore(space(' \\t\\r\\n'), u.firstChild); shape(u)", "_LI__LI_LI__" },
            { "u.replaceChild(space('\\n'), u.childNodes[1]).nodeName + shape(u)", "LI____LI_LI__" },
            { "$('m').replaceChild(u.lastChild, $('m').firstChild).nodeType + shape($('m')) + '|' + shape(u)",
                "3_LI|____LI_LI_" },
            { "$('t').insertBefore(space('\\n'), $('b2')); $('t').appendChild(space(' ')); shape($('t'))",
                "_TBODY__TBODY__" },
            { "var g = document.createRange(); g.selectNodeContents($('v'));"
              " g.surroundContents(document.createElement('ul')); shape($('v')) + shape($('v').firstChild)",
                "UL_LI" },
            // Text with anything but white space in it is refused, as is white space where the page drops it.
            { "u.appendChild(space(' x '))", "throws 3" },
            { "u.appendChild(space('\\u00a0'))", "throws 3" },
            { "u.appendChild(space('\\f'))", "throws 3" },
            { "u.appendChild(space(''))", "throws 3" },
            { "u.insertBefore(space('.'), u.firstChild)", "throws 3" },
            { "u.replaceChild(space('x'), u.firstChild)", "throws 3" },
            { "$('r2').appendChild(space('1'))", "throws 3" },
            { "$('b2').appendChild(space('\\n-'))", "throws 3" },
            { "$('t').appendChild(space('x'))", "throws 3" },
            { "$('s').appendChild(space(' '))", "throws 3" },
            { "$('o2').appendChild(document.createComment(' '))", "throws 3" },
            // What is let in is judged again by what it holds when it moves.
            { "var w = u.appendChild(space(' ')); w.data = 'x'; u.appendChild(w)", "throws 3" },
            { "w.data = '\\t'; u.insertBefore(w, u.firstChild) == w", "true" },
        });
}

// Nodes are held by the tree and by scripts in different ways, and a stored property must outlive
// a collection in each of them. Many cases build their nodes inside a function that returns a
// single one, so the variables of the function are gone and only that node, list or range leads
// back to the marked one. Others set their variable to 0 for the same reason.
TEST(ScriptedNodes, KeepWhatScriptsStoredWhileTheNodeCanBeReachedAgain)
{
    // The page collects before every statement; each case also sees a collection between its two halves.
    ScriptedPage page(u"<div id=d><p id=p>x</p></div><button id=h>h</button>"
                      "<table><form id=tf><tr><td><input id=ti></td></tr></form></table>"
                      "<table><form id=fi><tr><td><input type=image id=ii></td></tr></form></table>"
                      "<table><form id=ff><tr><td><fieldset id=fs></fieldset></td></tr></form></table>"_s);
    // Runs the script with the button as its node, so the variable it declares is stored on the
    // button and not on the window. One of the cases below has nothing to store and reads this one
    // back as a property of h.
    page.part()->executeScript(DOM::Node(page.document()->getElementById("h")), u"var declared = 'handler'"_s);
    // In the cases with tf, fi and ff the form is taken out of the document while its control
    // stays there, since getElementById still finds the control afterwards. The link from the
    // control to its form is then the only way back to the mark, and each of the three kinds of
    // control has to keep that link alive by itself.
    const struct {
        const char *store, *readBack, *expected;
    } cases[] = {
        { "document.getElementById('d').mark = 'in'", "document.getElementById('d').mark", "in" },
        { "var a = document.createElement('i'); a.id = 'a'; a.mark = 'shown'; document.body.appendChild(a); a = 0",
            "document.getElementById('a').mark", "shown" },
        { "var tree = document.createElement('div'); tree.appendChild(document.createElement('b')).mark = 'child'",
            "tree.firstChild.mark", "child" },
        { "var leaf = (function () { var r = document.createElement('div'); r.id = 'root';"
          " return r.appendChild(document.createElement('b')).appendChild(document.createTextNode('x')) })()",
            "leaf.parentNode.parentNode.id", "root" },
        { "var owned = (function () { var e = document.createElement('div'); e.setAttribute('lang', 'x');"
          " e.getAttributeNode('lang').mark = 'owned'; return e.appendChild(document.createElement('b')) })()",
            "owned.parentNode.getAttributeNode('lang').mark", "owned" },
        { "var kids = (function () { var u = document.createElement('ul'); u.mark = 'list';"
          " u.appendChild(document.createElement('li')); return u.childNodes })()",
            "kids[0].parentNode.mark", "list" },
        { "var p = document.getElementById('p'); p.mark = 'removed'; p.parentNode.removeChild(p)", "p.mark",
            "removed" },
        { "0", "document.getElementById('h').declared", "handler" },
        { "var li = (function () { var u = document.createElement('ul'); u.mark = 'up';"
          " return u.appendChild(document.createElement('li')) })()",
            "li.parentNode.mark", "up" },
        { "var input = (function () { var f = document.createElement('form'); f.mark = 'form';"
          " return f.appendChild(document.createElement('div')).appendChild(document.createElement('input')) })()",
            "input.form.mark", "form" },
        { "var fragment = document.createDocumentFragment();"
          " fragment.appendChild(document.createElement('b')).appendChild(document.createElement('i')).mark = 'deep'",
            "fragment.firstChild.firstChild.mark", "deep" },
        { "var mapped = (function () { var e = document.createElement('div'); e.attributes.mark = 'map';"
          " return e.appendChild(document.createElement('b')) })()",
            "mapped.parentNode.attributes.mark", "map" },
        { "document.getElementById('d').attributes.mark = 'shown'", "document.getElementById('d').attributes.mark",
            "shown" },
        { "var attr = document.createAttribute('lang'); attr.mark = 'attr';"
          " document.body.setAttributeNode(attr); attr = 0",
            "document.body.getAttributeNode('lang').mark", "attr" },
        { "var range = (function () { var r = document.createElement('div'); r.mark = 'range';"
          " r.appendChild(document.createElement('i')).mark = 'inside';"
          " var g = document.createRange(); g.selectNodeContents(r); return g })()",
            "[range.startContainer.mark, range.startContainer.firstChild.mark]", "range,inside" },
        { "var f = document.getElementById('tf'); f.mark = 'apart'; f.parentNode.removeChild(f); f = 0",
            "document.getElementById('ti').form.mark", "apart" },
        { "var f = document.getElementById('fi'); f.mark = 'image'; f.parentNode.removeChild(f); f = 0",
            "document.getElementById('ii').form.mark", "image" },
        { "var f = document.getElementById('ff'); f.mark = 'set'; f.parentNode.removeChild(f); f = 0",
            "document.getElementById('fs').form.mark", "set" },
        { "document.mark = 1; window.mark = 2; screen.mark = 3; history.mark = 4",
            "[document.mark, window.mark, screen.mark, history.mark]", "1,2,3,4" },
    };
    // All cases use the same page, so the names and ids they choose must not clash in a way that
    // keeps a node alive for a later case. The explicit collection runs after the storing script
    // has ended, when nothing on the script's own stack can hold the node any more.
    for (const auto& [store, readBack, expected] : cases) {
        page.eval(store);
        Oxa::Collector::collect();
        EXPECT_EQ(page.eval(readBack).toStdString(), expected) << store;
    }
}

// The counterpart of the test that stored properties survive: what keeps a node alive must not do
// so for ever. It looks for growth with the number of turns instead of demanding zero, because a
// loop may leave a fixed number of objects behind, such as those its variables still hold after
// the last turn.
TEST(ScriptedNodes, DetachedNodesThatScriptsStoredOnOrListenedToAreFreed)
{
    ScriptedPage page(u"<div id=o>-</div><script>var o = document.getElementById('o')</script>"_s);
    // The page collects before every statement unless told otherwise. That would free nodes in the
    // middle of a loop and make the number of collections given for each case meaningless.
    Oxa::Collector::setCollectsAtEveryStatement(false);
    // Takes the reference count of the document's shared pointer as the measure of live nodes.
    // Only the difference between two readings is used, so holders that stay the same throughout
    // cancel out.
    const auto liveNodes = [&] { return page.document()->docPtr()->refCount(); };
    // Each turn stores on a node that it makes, and lets go of it. A list that a turn reads holds its node until the
    // collection that frees the list.
    const struct {
        const char* turn;
        int collections;
    } cases[] = {
        { "var e = document.createElement('span'); e.data_ = i", 1 },
        { "var d = document.createElement('div'); d.vx = 3; o.appendChild(d); o.removeChild(d)", 1 },
        { "var e = document.createElement('ul'); e.data_ = i; e.childNodes.length", 2 },
        { "var t = document.createElement('table'); t.data_ = i; t.rows.length", 2 },
        { "var d = document.createElement('div'); d.data_ = i; d.appendChild(document.createElement('b')).data_ = i",
            1 },
        { "var f = document.createDocumentFragment(); f.data_ = i; var b = f.appendChild(document.createElement('b'));"
          " b.data_ = i; b.appendChild(document.createElement('i')).data_ = i",
            1 },
        { "var f = document.createElement('form'); f.data_ = i; f.appendChild(document.createElement('input'));"
          " f.appendChild(document.createElement('input')).type = 'image';"
          " f.appendChild(document.createElement('fieldset'))",
            1 },
        // Listeners whose functions lead back to their node.
        { "(function () { var d = document.createElement('div');"
          " d.addEventListener('click', function () { return d }, false); o.appendChild(d); o.removeChild(d) })()",
            1 },
        { "(function () { var t = document.createElement('p');"
          " t.appendChild(document.createElement('b')).addEventListener('click', function () { return t }, true) })()",
            1 },
        // An attribute that leads back to its element.
        { "(function () { var e = document.createElement('div'); e.setAttribute('title', 'x');"
          " e.getAttributeNode('title').addEventListener('click', function () { return e }, false) })()",
            1 },
        { "(function () { var e = document.createElement('div'); e.setAttribute('title', 'x');"
          " e.getAttributeNode('title').back = e })()",
            1 },
        // A map of attributes that leads back to its element.
        { "(function () { var e = document.createElement('div'); e.setAttribute('title', 'x');"
          " var m = e.attributes; m.back = e; e.map = m })()",
            1 },
    };
    // Returns how many script objects and how many nodes remain after a loop of the given number
    // of turns. The first collection clears what earlier loops left, so it is not part of the
    // starting values. The differences are unsigned: a count that falls wraps round to a large
    // number, which still compares equal to the same fall in another loop.
    const auto growthOfLoop = [&](const char* turn, int collections, int count) {
        Oxa::Collector::collect();
        const size_t objectsBefore = Oxa::Collector::objectCount();
        const uint32_t nodesBefore = liveNodes();
        // Both places are filled by one call of arg, so a percent sign followed by a digit in the
        // script of a turn would be left as it is. With two calls in a row, the second could
        // replace text that the first had put in.
        page.eval(u"for (var i = 0; i < %1; i++) { %2 }"_s.arg(QString::number(count), QLatin1String(turn)));
        // Runs just as many collections as the case allows. If a change made nodes need one more,
        // those of every turn would still be there and show up as growth.
        for (int collection = 0; collection < collections; ++collection)
            Oxa::Collector::collect();
        return std::pair(Oxa::Collector::objectCount() - objectsBefore, liveNodes() - nodesBefore);
    };
    // A single object left behind in each turn would make 2000 against 100, so the two results
    // would differ. The order in which the two loops run is not fixed by the language and does not
    // matter, because each takes its own starting values.
    for (const auto& [turn, collections] : cases) {
        growthOfLoop(turn, collections, 10); // The first loop makes what stays, such as the variables.
        EXPECT_EQ(growthOfLoop(turn, collections, 2000), growthOfLoop(turn, collections, 100)) << turn;
    }
}

// A script may hold only the map while the element it came from is out of reach, either because it
// was never in the document or because it was removed. The map must still answer by length, by
// name and by position.
TEST(ScriptedNodes, AnAttributeMapKeepsItsElementsAttributes)
{
    // The page collects before every statement; each case also sees a collection between its two halves.
    ScriptedPage page(u"<p id=p title=kept>x</p>"_s);
    // The first map belongs to an element that only the function knew, so nothing but the map
    // leads to it afterwards. In the second case the first child of the body is the paragraph
    // itself, whose attributes are id and title in that order, hence 2 and "p" for item 0.
    const struct {
        const char *store, *readBack, *expected;
    } cases[] = {
        { "var made = (function () { var e = document.createElement('div'); e.setAttribute('title', 't');"
          " return e.attributes })()",
            "[made.length, made.getNamedItem('title').value]", "1,t" },
        { "var removed = document.getElementById('p').attributes; document.body.removeChild(document.body.firstChild)",
            "[removed.length, removed.getNamedItem('title').value, removed.item(0).value]", "2,kept,p" },
    };
    for (const auto& [store, readBack, expected] : cases) {
        page.eval(store);
        Oxa::Collector::collect();
        EXPECT_EQ(page.eval(readBack).toStdString(), expected) << store;
    }
}

// Each read of a method makes a new function, so two reads are never identical. The function
// remembers the object it was read from: called through o, it still takes 2 characters from offset
// 1 of "kept", which is "ep". The statement between lets a collection run while only the function
// holds the text node.
TEST(ScriptedNodes, MethodsAreNewAndBoundToTheirObject)
{
    ScriptedPage(sample).expect({
        { "[d.cloneNode === d.cloneNode, d.cloneNode + '']", "false,[function]" },
        { "var o = { has: document.createTextNode('kept').substringData }; 0; o.has(1, 2)", "ep" },
    });
}

// The cases tell apart an argument that is a node but does not belong in that place, such as the
// body that contains d, and one that is no node at all. The last two go together: the title is
// still "t" because the failing conversion stopped the call before anything was set.
TEST(ScriptedNodes, ExceptionsOfCallsCarryTheirCode)
{
    ScriptedPage(sample).expect({
        { "try { d.removeChild(document.body) } catch (e) { r = e.code == DOMException.NOT_FOUND_ERR } r", "true" },
        { "d.appendChild(document.body)", "throws 3" },
        { "d.appendChild({})", "throws 8" },
        { "d.dispatchEvent(5)", "throws 11" },
        { "d.setAttributeNode(d)", "throws 8" },
        // An argument that fails to convert stops the call.
        { "d.setAttribute('title', { toString: function () { throw 'no' } })", "throws no" },
        { "d.getAttribute('title')", "t" },
    });
}

// A missing attribute reads as empty text through getAttribute but as null through
// getAttributeNode, which is how a script tells it from one that is set and empty. Leaving out the
// value stores the text "undefined". The count of 4 is made up of id and title from the page and
// lang and dir from the cases before.
TEST(ScriptedNodes, AttributesAreReachedByNameAndAsNodes)
{
    ScriptedPage(sample).expect({
        { "[d.getAttribute('lang') === '', d.getAttributeNode('lang') === null]", "true,true" },
        { "d.setAttribute('lang', ''); d.getAttributeNode('lang').value === ''", "true" },
        { "d.setAttribute('lang'); d.getAttribute('lang')", "undefined" },
        { "var a = document.createAttribute('dir'); a.value = 'ltr'; d.setAttributeNode(a)", "null" },
        { "[d.attributes.getNamedItem('dir') === a, a.nodeValue, d.attributes.length]", "true,ltr,4" },
        { "[d.attributes[0].value, d.attributes[9] === null, d.attributes.item(-1) === null]", "d,true,true" },
        { "d.attributes.mark = 1; [d.attributes.mark, d.attributes == document.body.attributes]", "1,false" },
        { "d.attributes.removeNamedItem('dir') === a", "true" },
    });
}

// Positions may be given as text, even in hexadecimal, and a name that is no position is looked up
// as an id. The method item cuts 1.9 down to 1, while the brackets treat 1.5 as an unknown
// property. A mark stays on the list object it was set on, as every read of childNodes gives
// another object. The last case removes B and expects the lists fetched earlier to show it.
TEST(ScriptedNodes, ListsAreLiveAndReadByIndexOrId)
{
    ScriptedPage(sample).expect({
        { "var l = d.childNodes; [l[''].nodeName, l['0x1'].data, l[2] === null, l.b === l[0]]", "B,hello,true,true" },
        { "[l.item('x') === null, l.item(-1) === null, l.item(1.9).data, typeof l[1.5]]", "true,true,hello,undefined" },
        { "l.mark = 1; [l.mark, typeof d.childNodes.mark]", "1,undefined" },
        { "var bold = document.getElementsByTagName('b'); [bold.length, document.getElementsByTagName('i').length]",
            "1,0" },
        { "d.removeChild(l[0]); [bold.length, l.length, d.childNodes.length]", "0,1,1" },
    });
}

TEST(ScriptedNodes, LoopsThatAskForTheirListsInEveryTurnAreLinear)
{
    // The work is counted, not timed, so a busy machine must not stop the script at the run limit instead.
    Oxa::Runtime::setRunLimit(std::chrono::minutes(10));
    // The run limit belongs to the whole runtime and not to one page, so it has to be put back for
    // the tests that follow. The guard does this however the test ends.
    const auto restoreRunLimit = qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
    const auto stepsOfLoop = [](int count) {
        ScriptedPage page;
        Oxa::Collector::setCollectsAtEveryStatement(false);
        page.load(u"<div id=d>"_s + u"<b></b><i></i>"_s.repeated(count) + u"</div>"_s);
        const uint64_t before = DOM::WalkCounter::steps();
        // With 500 pairs there are 1000 children and the first loop runs 500 turns. A wrong list
        // or neighbour ends it early and leaves n too small. The second loop takes a child from
        // the front and one from the back in each turn, which comes out even, so innerHTML is
        // empty and the result is just the count. The line break after "break" ends that statement
        // and must stay.
        EXPECT_EQ(page.eval(R"(
            for (var parent = d, n = 0; n < parent.childNodes.length / 2; n++) {
                var bold = parent.getElementsByTagName('b'), italic = parent.getElementsByTagName('i');
                if (bold == italic || bold[n].nextSibling != italic[n] || bold[n] != parent.childNodes[2 * n]) break
                bold[n].id = 'b' + n
            }
            for (var all = parent.childNodes; all.length; parent.removeChild(all[all.length - 1]))
                parent.removeChild(all[0])
            n + parent.innerHTML)"),
            QString::number(count));
        return DOM::WalkCounter::steps() - before;
    };
    // Nodes stepped on, not time: eight times the nodes may cost at most 24 times the steps.
    const uint64_t stepsAt500 = stepsOfLoop(500);
    const uint64_t stepsAt4000 = stepsOfLoop(4000);
    // Linear work would grow 8 times and quadratic work 64 times, so the factor of 24 leaves room
    // for fixed costs and still tells the two apart.
    EXPECT_LT(stepsAt4000, 24 * stepsAt500);
}

// An offset of -1 becomes a huge unsigned number, which lies past the end and throws, while a
// count of -1 becomes just as huge but is cut to what is left, so substringData(2, -1) gives
// "llo". The long case ends with the text ">hELlo1", followed by its length of 7.
TEST(ScriptedNodes, TextOffsetsAreUnsignedAndCountsAreClipped)
{
    ScriptedPage(sample).expect({
        { "var t = d.lastChild; t.substringData(2, -1)", "llo" },
        { "t.substringData(-1, 1)", "throws 1" },
        { "t.insertData(6, 'x')", "throws 1" },
        { "t.replaceData(1, 2, 'EL'); t.appendData(1); t.insertData(0, '>'); t.data + t.length", ">hELlo17" },
        { "t.deleteData(1, -1); t.data", ">" },
        { "t.data = ''; t.data === ''", "true" },
        { "var c = document.createComment('c'); [typeof c.appendData, typeof c.splitText]", "function,undefined" },
    });
}

// The client width is 50 and not 54, so on this page the padding lies within the given width. The
// scroll offsets of the element are the negatives of its position: -30 to the left, and a top that
// adds up to 0 with offsetTop. Once the element is out of the document it has no box, and its
// geometry is undefined instead of 0.
TEST(ScriptedNodes, GeometryIsThatOfTheRenderer)
{
    const ScriptedPage page(
        u"<body style='margin: 0'><div id=d style='margin: 20px 0 0 30px; width: 50px; height: 40px;"
        "padding: 2px'></div><script>var d = document.getElementById('d')</script>"_s);
    page.expect({
        { "[d.offsetLeft, d.clientWidth, d.clientHeight, d.scrollLeft, d.scrollTop + d.offsetTop]", "30,50,40,-30,0" },
        { "document.body.removeChild(d); [typeof d.offsetLeft, typeof d.scrollTop]", "undefined,undefined" },
    });
}

TEST(ScriptedNodes, GeometryIsLaidOutAnewOnlyAfterAChange)
{
    ScriptedPage page(u"<body style='margin: 0'><div id=d style='width: 50px'>x</div>"
                      "<script>var d = document.getElementById('d')</script>"_s);
    Oxa::Collector::setCollectsAtEveryStatement(false);
    const auto* root = static_cast<const mirel::RenderRoot*>(page.document()->renderer());
    // Finishes any layout still due from loading, so that the count read next is a settled
    // starting value and the loops below are not charged for it.
    page.document()->updateLayout();
    const int layouts = root->layoutCount();
    // Each turn adds an offset of 0 and a width of 50, so 10000 turns make 500000. Nothing changes
    // in between, so none of these reads may cause a layout.
    EXPECT_EQ(page.eval("for (var n = 0, sum = 0; n < 10000; n++) sum += d.offsetLeft + d.clientWidth; sum"), "500000");
    const BarPlacements placements(page.view());
    // Asks for a scroll and reads the view's size and offsets in every turn. Neither may lay out
    // the page or place the bars anew, which the two counters check afterwards.
    EXPECT_EQ(
        page.eval("for (var n = 0; n < 1000; n++) scrollBy(0, innerWidth + pageYOffset + d.scrollTop); n"), "1000");
    EXPECT_EQ(root->layoutCount(), layouts);
    EXPECT_EQ(placements.count, 0);

    // The first case sets two styles but reads geometry only after both, so they share one layout.
    // The new text doubles the height from 10 to 20, which shows that the read waited for the
    // layout. Hiding the element is the third change.
    page.expect({
        { "d.style.width = '70px'; d.style.marginLeft = '5px'; [d.clientWidth, d.offsetLeft, d.clientHeight]",
            "70,5,10" },
        { "d.firstChild.data = 'x x x x x x x x'; d.clientHeight", "20" },
        { "d.style.display = 'none'; typeof d.offsetTop", "undefined" },
    });
    EXPECT_EQ(root->layoutCount(), layouts + 3); // One for each change.
}

// A page that grows past the view gets its bar before a script reads the room that is left beside it.
TEST(ScriptedNodes, GeometryMakesRoomForTheScrollBarsThatAChangeBrings)
{
    // The bars get a fixed width of 20 before the page is loaded, so the results do not depend on
    // the platform's style. The height brings the vertical bar and leaves 780 of 800, and the
    // width brings the horizontal one and leaves 580 of 600. Scrolling to 5000 therefore stops at
    // 3000 - 580 = 2420. When both sizes go back to auto, the bars and the scroll offset must go
    // too.
    ScriptedPage page;
    page.view()->verticalScrollBar()->setStyleSheet(u"QScrollBar { width: 20px }"_s);
    page.view()->horizontalScrollBar()->setStyleSheet(u"QScrollBar { height: 20px }"_s);
    page.load(u"<body style='margin: 0'><div id=d>x</div><script>var d = document.getElementById('d')</script>"_s);
    page.expect({
        { "[innerWidth, innerHeight, d.clientWidth]", "800,600,800" },
        { "d.style.height = '3000px'; [innerWidth, innerHeight, d.clientWidth]", "780,600,780" },
        { "d.style.width = '2000px'; [innerWidth, innerHeight]", "780,580" },
        { "scrollTo(0, 5000); pageYOffset", "2420" },
        { "d.style.height = d.style.width = 'auto'; [innerWidth, innerHeight, pageYOffset, d.clientWidth]",
            "800,600,0,800" },
    });
}

// Qt places no bars in a view that is not shown, such as one behind another in the window, when its page ends.
TEST(ScriptedNodes, GeometryMakesRoomForTheBarsOfAViewThatIsNotShown)
{
    // The view is hidden before the page is loaded, so no layout is made while it is shown. The
    // bar must take its 20 from the width when the content grows and give it back when the content
    // shrinks, each time by the very next read.
    ScriptedPage page;
    page.view()->verticalScrollBar()->setStyleSheet(u"QScrollBar { width: 20px }"_s);
    page.view()->hide();
    page.load(u"<body style='margin: 0'><div id=d>x</div>"_s);
    EXPECT_EQ(page.eval("[innerWidth, document.body.clientWidth]"), "800,800");
    EXPECT_EQ(page.eval("d.style.height = '3000px'; [innerWidth, document.body.clientWidth]"), "780,780");
    EXPECT_EQ(page.eval("d.style.height = '10px'; [innerWidth, document.body.clientWidth]"), "800,800");
}

// The target of a processing instruction ignores being set, while its data can be changed and is
// also its nodeValue. Character data can be split like text. A document type is there although the
// source declares none, with empty maps that refuse new entries, and the document lacks the write
// method.
TEST(ScriptedNodes, XmlHasItsOwnKinds)
{
    ScriptedPage page;
    page.loadXml(u"<?first old?><root><![CDATA[text]]></root>"_s);
    page.expect({
        { "var pi = document.firstChild; pi.data = 'new'; pi.target = 'x'; [pi.target, pi.nodeValue]", "first,new" },
        { "pi.sheet", "null" },
        { "[document.documentElement, typeof document.write].join()", "[object root],undefined" },
        { "document.documentElement.firstChild.splitText(1).data", "ext" },
        { "[document.doctype.entities.length, document.doctype.notations.length]", "0,0" },
        { "document.doctype.entities.setNamedItem(pi)", "throws 7" },
    });
}
