// What scripts see of HTML documents, elements and collections.
#include "dropin/ralkobject.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/loader/cache.h"
#include "oxa/oxa.h"
#include "oxa/runtime.h"
#include "tests/support/host.h"
#include "tests/support/scriptedpage.h"
#include "tests/support/wait.h"
#include "vylcore/datastream.h"
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Pages prepend this so that the scripts given to expect can call both functions as globals.
// join() puts commas between the texts and turns null and undefined into nothing, so an empty
// option shows only as two commas side by side, as in "a,x,c,,,f".
const QString helpers = uR"(<script>
    function $(id) { return document.getElementById(id) }
    function texts(select) {
        var all = []
        for (var i = 0; i < select.length; i++) all[i] = select[i].text
        return all.join()
    }
    </script>)"_s;

// Stands at the cookie service's address, and answers every call with one cookie.
struct CookieRecorder : RalkObject {
    // Taking the id is what brings the cookie calls here, so a page reads an empty cookie until a
    // recorder has been constructed. Tests choose the moment of construction for that reason.
    CookieRecorder() { setObjId("vcookiejar"); }

    // The function name is ignored, so reading and setting a cookie get the same reply and both
    // leave their arguments in received.
    bool process(const QByteArray&, const QByteArray& data, QByteArray& replyType, QByteArray& reply) override
    {
        // Arguments stay packed and run together call after call, so tests search for a piece of
        // text or check for emptiness instead of comparing the whole.
        received += data;
        // The type name has to match what is packed into the reply on the next line, since the
        // caller unpacks by it.
        replyType = "QString";
        reply = pack(u"k=v"_s);
        return true;
    }

    QByteArray received;
};

} // namespace

TEST(HtmlScripts, PropertiesReflectAttributesByKind)
{
    // The line break in v is a real CR LF, which HTML parsing turns into one LF, while the
    // character references after it keep their CR and LF. The value is therefore a, LF, CR, LF,
    // which the script spells aNRN, once for each of the three ways of reading it.
    ScriptedPage page(helpers
        + "<a id=a></a><h3 id=h align=right>x</h3><img id=i width=5><form id=f class=c></form>"
          "<input type=hidden id=v value='a\r\n&#13;&#10;'>"
          "<table id=t><colgroup id=g span=2><col id=c></colgroup><tr id=r><td id=d>x</table>");
    // Rows run in order in one page, so a, d and bad carry over from row to row, and an array
    // result is compared as its comma-joined text. The span of a colgroup is not reflected: it
    // reads undefined, then the 7 just stored, while the attribute keeps its 2. Numbers written to
    // colSpan lose their fraction, and 'x' or infinity become 0. An object whose toString throws
    // can be stored under a name of the script's own, but assigning it to title passes the
    // exception on and leaves the old title.
    page.expect({
        { "[$('a').href === null, $('h').align, typeof $('i').width, $('i').isMap, $('c').span]",
            "true,right,string,false,0" },
        { "$('f').id + $('f').className", "fc" },
        { "v = $('v'); (v.value + v.defaultValue + v.getAttribute('value')).replace(/\\r/g, 'R').replace(/\\n/g, 'N')",
            "aNRNaNRNaNRN" },
        { "typeof $('g').span + ($('g').span = 7, $('g').span) + $('g').getAttribute('span')", "undefined72" },
        { "a = $('a'); a.href = ''; a.href === ''", "true" },
        { "a.href = undefined; a.getAttribute('href')", "undefined" },
        { "a.href = null; a.getAttributeNode('href')", "null" },
        { "d = $('d'); d.colSpan = 2.9; d.getAttribute('colspan')", "2" },
        { "d.colSpan = 'x'; d.rowSpan = 1 / 0; d.getAttribute('colspan') + d.getAttribute('rowspan')", "00" },
        { "d.noWrap = 'no'; d.noWrap", "true" },
        { "d.cellIndex = 9; d.cellIndex", "0" },
        { "d.innerHTML = '<b>y</b>z'; d.firstChild.tagName + d.innerText", "Byz" },
        { "d.innerHTML = ''; d.firstChild", "null" },
        { "$('r').innerHTML = ''; $('r').cells.length", "1" },
        { "bad = { toString: function () { throw 'converted' } }; d.own = bad; d.own === bad", "true" },
        { "d.title = 'kept'; d.title = bad", "throws converted" },
        { "d.title", "kept" },
        { "['href' in a, 'focus' in a, 'value' in d, 'own' in d, 'tagName' in d]", "true,true,false,true,true" },
    });
}

TEST(HtmlScripts, IdentityAndLabelsReadEmptyWhenAbsent)
{
    ScriptedPage page(
        helpers + "<div id=d></div><form id=f></form><a id=a></a><p id=p class=c title=t lang=en dir=rtl></p>");
    // Five empty strings joined by a bar give four bars, but null and undefined would look the
    // same there, so the second row checks the types as well. Writing '' keeps the attribute with
    // an empty value, while writing null removes it. After that title reads as '' again, unlike
    // href, which reads null when absent.
    page.expect({
        { "d = $('d'); [d.className, d.title, d.lang, d.dir, document.createElement('b').id].join('|')", "||||" },
        { "[typeof d.className, typeof $('f').title, d.className.indexOf('x')]", "string,string,-1" },
        { "d.className += ' active'; d.getAttribute('class')", " active" },
        { "p = $('p'); [p.id, p.className, p.title, p.lang, p.dir]", "p,c,t,en,rtl" },
        { "p.className = ''; p.getAttribute('class') === ''", "true" },
        { "p.title = null; [p.getAttributeNode('title') === null, p.title === '', $('a').href === null]",
            "true,true,true" },
    });
}

TEST(HtmlScripts, OptionsWithoutTextReadEmptyText)
{
    ScriptedPage page(helpers
        + "<select id=s><option> </option><option></option><option label=''></option>"
          "<option label=L></option><option>a</option></select>");
    // Text of white space alone counts as empty. The label stands in only when there is no text
    // and the label is not empty, so the fourth option reads L.
    page.expect({
        { "o = $('s').options; t = []; for (i = 0; i < o.length; ++i) t.push(typeof o[i].text + ':' + o[i].text); t",
            "string:,string:,string:,string:L,string:a" },
        { "[o[0].text.length, o[1].text === '', new Option().text === '', new Option('', 'v').text.length]",
            "0,true,true,0" },
    });
}

// Controls of a form can be reached by name or index, and a control's name wins over the form's
// own property: f.action is the input here. Its length counts the controls of that name in its
// form, which gives 1, while lone belongs to no form and gives 0 although it is also called r.
TEST(HtmlScripts, FormsAndControlsAnswerNamesAndIndexes)
{
    ScriptedPage page(helpers
            + "<form name=f id=g><input name=r type=radio><input name=action><input name=r type=radio checked>"
              "<select name=s><option>a<option>b</select></form><input id=lone name=r><form id=plain></form>",
        "http://host/dir/page");
    Host host(page.part());
    page.expect({
        { "f = document.f; [f.r.length, f.r[1].checked, typeof f.r[2], f.action.length, $('lone').length]",
            "2,true,undefined,1,0" },
        { "[document.forms('f').id, document.forms(0) === f, document.forms('1').id, document.forms(2) === null]",
            "g,true,plain,true" },
        { "s = f.s; [s[1].text, s[''].text, s[9] === null, typeof s[-1], 's' in f]", "b,a,true,undefined,true" },
        { "p = $('plain'); p.action = '../x'; p.action", "http://host/x" },
        { "p.action = null; p.action", "http://host/dir/page" },
        { "p.action = ' \\n../y z\\t'; p.action", "http://host/y%20z" },
        { "p.action = '../w\\n1.c\\r\\ngi\\t'; p.action", "http://host/w1.cgi" },
        { "p.action = '   '; p.action", "http://host/dir/page" },
        { "$('lone').submit()", "undefined" },
        { "s.options[3] = new Option('d', '4'); s.selectedIndex = 3; s.submit(); s.length", "4" },
    });
    // The request does not have to exist when the script returns, so the test waits for it.
    // Stopping on failure keeps the lines below from indexing an empty list.
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    // Exactly one request also proves that submit on lone, which has no form, sent nothing.
    ASSERT_EQ(host.requests.size(), 1);
    // Controls are sent in document order. The unchecked first radio is left out, the checked one
    // has no value and gives "r=", and s sends the value 4 of the added option, not its text d.
    EXPECT_TRUE(host.requests[0].url.query().endsWith("action=&r=&s=4")) << qPrintable(host.requests[0].url.url());
    // Reset goes back to what the markup says: the second radio is the checked one, and with no
    // option marked selected the list returns to its first.
    page.expect({ { "f.r[0].checked = true; f.reset(); [f.r[0].checked, s.selectedIndex]", "false,0" } });
}

TEST(HtmlScripts, WritesToTheOptionsChangeTheSelect)
{
    ScriptedPage page(helpers + "<select id=s><option>a<optgroup label=g><option>b<option>c</optgroup></select>");
    // Indexes count through the optgroup, so o[1] replaces b inside it. Strings, other elements, a
    // huge index and a larger or negative length change nothing. Writing index 5 of a list of
    // three adds empty options at 3 and 4, giving a,x,c,,,f. Writing null there removes an option,
    // and a smaller length then cuts the list to a,c. Setting text twice must replace the text
    // node, not add a second one.
    page.expect({
        { "s = $('s'); o = s.options; o[1] = new Option('x'); texts(s)", "a,x,c" },
        { "o[0] = o[0]; o[0] = 'text'; o[0] = document.body; o[4e9] = new Option('far'); texts(s)", "a,x,c" },
        { "o.length = 5; o.length = -2e9; o.length = 'x'; s.length = 0; s[0] = null; s.remove(); texts(s)", "a,x,c" },
        { "o.selectedIndex = 2; o.selectedIndex", "0" },
        { "o[5] = new Option('f', 'v', false, true); [texts(s), o.selectedIndex, s.value]", "a,x,c,,,f,5,v" },
        { "o[1] = null; o.length = 2; texts(s)", "a,c" },
        { "n = new Option(); n.text = 'one'; n.text = 'two'; s.add(n, o[0]); s.add('x'); texts(s)", "two,a,c" },
        { "[n.childNodes.length, n.value === null, new Option('a', 'b', true).defaultSelected]", "1,true,true" },
        { "Option('a')", "null" },
    });
}

// In a list of one choice, the option selected first keeps the selection over one that comes selected after it, also
// when the list was not read in between, so taking the first out afterwards leaves none selected.
TEST(HtmlScripts, AnOptionThatComesSelectedLosesAtOnce)
{
    // In list(), a, b and the select are reachable from each row because a and b are assigned as
    // globals. With a group, b is put into it before the group joins the select, so the selected
    // option arrives inside a subtree and not as a direct child.
    ScriptedPage page(helpers
        + "<select id=other></select><script>"
          "function opt(text, selected) {"
          "  var o = new Option(text); if (selected) o.setAttribute('selected', ''); return o }"
          "function list(group) {"
          "  var s = document.createElement('select'); s.appendChild(a = opt('a', 1));"
          "  s.appendChild(opt('x')); (group || s).appendChild(b = opt('b', 1));"
          "  if (group) s.appendChild(group); return s }"
          "</script>");
    // First means the place in the list, not the time: c inserted before a takes the selection
    // from it, and removing c does not give it back. Once a is out, x stands at index 0 and b at
    // 1, so the index 0 shows that b did not take over. A multiple list keeps both selected, also
    // when the attribute is written again, but making a list multiple later does not bring back
    // what b has lost.
    page.expect({
        { "s = list(); $('other').appendChild(a); [s.selectedIndex, b.selected]", "0,false" },
        { "s = list(document.createElement('optgroup')); s.removeChild(a); [s.selectedIndex, b.selected]", "0,false" },
        { "s = list(); s.insertBefore(c = opt('c', 1), a); s.removeChild(c); [s.selectedIndex, a.selected]",
            "0,false" },
        { "s = list(); b.removeAttribute('selected'); b.setAttribute('selected', ''); s.removeChild(a); b.selected",
            "false" },
        { "s = list(document.createElement('optgroup')); b.parentNode.removeChild(b); s.removeChild(a); b.selected",
            "false" },
        { "s = document.createElement('select'); s.multiple = true; s.appendChild(a = opt('a', 1));"
          "s.appendChild(b = opt('b', 1)); s.removeChild(a); b.selected",
            "true" },
        { "s = list(); a.removeAttribute('selected'); [s.selectedIndex, b.selected]", "0,false" },
        { "s = list(); a.defaultSelected = false; b.selected", "false" },
        { "s = list(); s.multiple = true; [a.selected, b.selected]", "true,false" },
        { "s = document.createElement('select'); s.multiple = true; s.appendChild(a = opt('a', 1));"
          "s.appendChild(b = opt('b', 1)); s.setAttribute('multiple', 'multiple'); a.removeAttribute('selected');"
          "b.selected",
            "true" },
    });
}

TEST(HtmlScripts, TablePartsAreMadeAndRemoved)
{
    ScriptedPage page(helpers + "<table id=t><caption>c</caption><tr id=a><td>1<td>2<tr id=b><td>3</table>");
    // Assigning a number or an element of the wrong kind as caption is ignored, while null removes
    // it. An insert index of -5 puts the row first. The comparison before && must hold for the
    // length 3 to come out at all. In the last row the cells go from 1,2 to 1,n,2 and then to n,2.
    page.expect({
        { "t = $('t'); t.caption = 5; t.caption = t.rows[0]; t.caption.innerText", "c" },
        { "t.caption = null; [t.caption === null, t.firstChild.tagName]", "true,TBODY" },
        { "t.createTHead() === t.tHead && t.createTHead() === t.tHead", "true" },
        { "t.tFoot = document.createElement('tfoot'); t.deleteTHead(); [t.tHead === null, t.tFoot.tagName]",
            "true,TFOOT" },
        { "b = t.tBodies[0]; b.insertRow(-5) === t.rows[0] && t.rows.length", "3" },
        { "b.deleteRow('x'); b.deleteRow(); t.rows[0].id", "a" },
        { "r = t.rows.a; r.insertCell(1).innerText = 'n'; r.deleteCell(0); r.innerText", "n2" },
    });
}

TEST(HtmlScripts, CollectionsAreLiveObjects)
{
    ScriptedPage page("<!-- c --><html><img name=i><form id=f><input name=x><b></b></form><form id=g></form>");
    // item() reads its argument as a 32-bit integer: 4294967297 is 2^32 + 1 and wraps to 1, 1.9 is
    // cut to 1, and NaN or no argument means 0. For -1 the result is null, which leaves the gap
    // between the commas. tags('b') finds the b in the form although elements counts only the
    // input. The images collection is fetched before the clone is appended and still answers 2.
    page.expect({
        { "c = document.f.elements; [c.length, c.x.name, c.item(0) === c.namedItem('x'), c.item('x') === c.item(0)]",
            "1,x,true,true" },
        { "f = document.forms; [f.item(NaN) === document.f, f.item() === document.f, f.item(4294967297) === "
          "document.g, "
          "f.item(-1), f.item(1.9) === document.g]",
            "true,true,true,,true" },
        { "c[1] === null && c.missing === null", "true" },
        { "c.own = 3; c.own + ' ' + c", "3 [object HostObject]" },
        { "[c == c, c == document.g.elements, document.g.elements ? 1 : 0]", "true,false,1" },
        { "[c.tags('b').length, document.all.tags('form').length, document.images.tags('img') === null]", "1,2,true" },
        { "images = document.images; document.body.appendChild(document.i.cloneNode(false)); images.length", "2" },
        { "'length' in images && typeof document.write.length", "undefined" },
    });
}

TEST(HtmlScripts, TheDocumentFindsNamesInOrder)
{
    ScriptedPage page(u"<title>T</title><a name=f></a><form name=f></form><a name=title></a><img name=domain>"
                      "<a name=x></a><p id=x><b id=write></b><div id=d></div>"_s,
        u"http://host/page"_s);
    // A form named f is preferred to the earlier anchor, while document.all.f takes the first in
    // the tree. An image hides domain, but an anchor does not hide title, nor an element with an
    // id the write function. Lookups follow each change: once the paragraph's id is y, x falls to
    // the anchor. Values stored by script then win for y and writeln, while forms ignores the
    // write. Only a fitting element or null has an effect on body.
    page.expect({
        { "[document.f, document.title, document.domain, document.x, document.all.f]",
            "[object FORM],T,[object IMG],[object P],[object A]" },
        { "[typeof document.write, typeof document.createElementNS, typeof document.nothing, document.URL]",
            "function,function,undefined,http://host/page" },
        { "['x' in document, 'writeln' in document, 'nothing' in document]", "true,true,false" },
        { "document.x.id = 'y'; [document.x, document.y]", "[object A],[object P]" },
        { "document.d.innerHTML = '<i id=z></i>'; document.z", "[object I]" },
        { "z = document.d.removeChild(document.z); typeof document.z", "undefined" },
        { "a = document.createAttribute('name'); a.value = 'w'; document.d.setAttributeNode(a); document.w.id", "d" },
        { "document.y = 1; document.writeln = 2; document.forms = 3; [document.y, document.writeln, "
          "document.forms.length]",
            "1,2,1" },
        { "document.body = 5; document.body = z; document.body.tagName", "BODY" },
        { "document.body = null; document.body", "null" },
    });
}

TEST(HtmlScripts, WrittenArgumentsAreJoined)
{
    ScriptedPage page("<body><script>document.open(); document.write('<b id=x>', 1, '</b><pre id=p>');"
                      "document.write(); document.writeln('a', 1); document.close()</script>z");
    // Called without arguments, write puts out the word undefined, and writeln adds a line break
    // that the pre element keeps, so p reads "undefineda1\nz". The z comes from the markup behind
    // the script, which shows that close() during parsing does not end the page. The late write
    // leaves p unchanged for the script that is still running.
    page.expect({
        { "x.innerText", "1" },
        { "document.write('late'); p.innerText", "undefineda1\nz" },
    });
}

TEST(HtmlScripts, TheDocumentsLocationIgnoresTheBaseTarget)
{
    ScriptedPage page("<base target=other><body>", "http://host/dir/page");
    Host host(page.part());
    // The assignment yields the string assigned, "next", while the navigation itself resolves it
    // against the page's directory.
    page.expect({ { "document.location === window.location", "true" }, { "document.location = 'next'", "next" } });
    ASSERT_TRUE(waitUntil([&] { return !host.requests.isEmpty(); }));
    EXPECT_EQ(host.requests[0].url.url(), "http://host/dir/next");
    // The base target applies to links, so going by location must stay in the page's own frame.
    EXPECT_NE(host.requests[0].args.frameName, "other");
}

TEST(HtmlScripts, CookiesCanBeSetUntilThePageIsUnloaded)
{
    ScriptedPage page(R"(<body onunload="document.cookie = 'left=1'">)", "http://host/page");
    page.expect({ { "document.cookie === ''", "true" } });
    // Constructed only now, so that the row above sees a page without a cookie service and the row
    // below sees one with it.
    CookieRecorder service;
    page.expect({ { "document.cookie", "k=v" } });
    // Loading the next page fires onunload on the old one, whose document must still be able to
    // reach the cookie service at that moment.
    page.load("<body>", "http://host/next");
    EXPECT_TRUE(service.received.contains("Set-Cookie: left=1\n"));
}

TEST(HtmlScripts, ObjectsOfAPageThatIsGoneDoNotReachTheNext)
{
    ScriptedPage keeper("<body>", "http://host/keeper");
    ScriptedPage page("<form name=f><input name=i></form>", "http://host/page");
    Host host(page.part());
    {
        // Puts the window of page into keeper's globals as other, so scripts in keeper can hold on
        // to objects of page. The block ends the entry before any script is evaluated.
        Oxa::ScriptPage& own = Oxa::ScriptPage::of(keeper.part());
        const Oxa::Entry entry(own.interpreter());
        Oxa::OxaO(Oxa::Window::retrieve(keeper.part())).put("other", Oxa::Window::retrieve(page.part()));
    }
    // Takes the document, the Option constructor and an image while their page is still loaded,
    // and shows that the constructor works until then.
    keeper.expect({ { "d = other.document; O = other.Option; i = new other.Image; new O('a').text", "a" } });
    page.load("<body>", "http://bank/");
    // Made after the load, so whatever it records happened once the old document was gone.
    CookieRecorder service;
    // Writes and calls on the old document do nothing and raise no error, and the image counts as
    // complete because no load starts. Only the kept constructor throws.
    keeper.expect({
        { "typeof d.location + typeof d.cookie", "undefinedundefined" },
        { "d.location = 'javascript:hit = 1'; d.cookie = 'a=b'; d.write('x'); d.f.submit(); d.f.i.focus()",
            "undefined" },
        { "i.src = 'a.png'; i.complete", "true" },
        { "new O('a')", "throws TypeError" },
        { "typeof other.Option + typeof other.Image", "undefinedundefined" },
    });
    // A navigation or a javascript: address may be carried out later, so without this turn the
    // checks below could pass merely because nothing had run yet.
    runEventLoopTurn();
    page.expect({ { "typeof hit", "undefined" } });
    EXPECT_TRUE(host.requests.isEmpty());
    EXPECT_TRUE(service.received.isEmpty());
}

TEST(HtmlScripts, AnImageLoadsItsSource)
{
    // The file exists but does not decode as an image, so the load finishes in failure, and
    // complete has to become true even then.
    writeFile(u"broken.png"_s, "no picture");
    // A run before this one in the same process leaves the image in the cache, where it would be complete at once.
    if (mirel::CachedObject* cached = mirel::Cache::find(VURL(homePath(u"broken.png"_s)).url()))
        mirel::Cache::removeCacheEntry(cached);
    ScriptedPage page("<body>");
    // The first image is dropped as soon as its load is asked for, and i changes its source while
    // first.png may still be loading. Neither may disturb the load of broken.png. src reads back
    // as written, not as a full address.
    page.expect({
        { "i = new Image(10, 20); [i.complete, i.src === '', typeof i.width]", "true,true,undefined" },
        { "new Image().src = 'dropped.png'; i.src = 'first.png'; i.src = 'broken.png'; [i.complete, i.src]",
            "false,broken.png" },
    });
    EXPECT_TRUE(waitUntil([&] { return page.eval("i.complete") == "true"; }));
}

TEST(HtmlScripts, NamedControlsFollowChanges)
{
    const ScriptedPage page(u"<form id=f><input name=r value=0><input name=r value=1><input name=r value=2></form>"_s);
    // f.r answers for the first control of that name, while last stays bound to the third and its
    // length counts those still called r in the form. Renaming the first leaves values 1 and 2,
    // and removing the next leaves only 2, so the pairs go 0,3 then 1,2 then 2,1.
    page.expect({
        { "var last = f.r[2]; [f.r.value, last.length]", "0,3" },
        { "f.r.name = 's'; [f.r.value, last.length]", "1,2" },
        { "f.removeChild(f.r); [f.r.value, last.length]", "2,1" },
    });
}

TEST(HtmlScripts, EmptyingATableFromItsEndIsLinear)
{
    // The test counts steps, so a slow machine should not fail it by hitting the run limit.
    Oxa::Runtime::setRunLimit(std::chrono::minutes(10));
    // The limit is shared by the whole process, so the guard puts back ten seconds however the
    // test ends.
    const auto restoreRunLimit = qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
    const auto stepsOfDeleting = [](int count) {
        ScriptedPage page;
        // Collecting at every statement would make a loop of thousands of turns very slow.
        Oxa::Collector::setCollectsAtEveryStatement(false);
        page.load(u"<table id=t><thead><tr><td>h</thead>"_s + u"<tr><td>r"_s.repeated(count) + u"</table>"_s);
        // Read after the load, so that parsing the table is not counted.
        const uint64_t before = DOM::WalkCounter::steps();
        // Deleting count times from the end must take exactly the body rows and leave the header
        // row, hence one row containing h.
        EXPECT_EQ(page.eval("for (var i = 0; i < " + QString::number(count)
                      + "; i++) t.deleteRow(-1);"
                        "[t.rows.length, t.rows[0].cells[0].innerHTML]"),
            "1,h");
        return DOM::WalkCounter::steps() - before;
    };
    const uint64_t stepsAt500 = stepsOfDeleting(500);
    const uint64_t stepsAt4000 = stepsOfDeleting(4000);
    // The larger table has eight times the rows: linear work costs about 8 times the steps and
    // quadratic work about 64 times, so 24 separates the two with room for fixed costs.
    EXPECT_LT(stepsAt4000, 24 * stepsAt500);
}

TEST(HtmlScripts, LoopsOverALargeDocumentAreLinear)
{
    // The work is counted, not timed, so a busy machine must not stop the script at the run limit instead.
    Oxa::Runtime::setRunLimit(std::chrono::minutes(10));
    const auto restoreRunLimit = qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
    const auto stepsOfLoops = [](int count) {
        ScriptedPage page;
        Oxa::Collector::setCollectsAtEveryStatement(false);
        page.load(u"<form name=f>"_s + u"<input type=hidden name=r>"_s.repeated(count) + u"</form><table id=t>"_s
            + u"<tr><td><a href=x></a>"_s.repeated(count) + u"</table>"_s);
        const uint64_t before = DOM::WalkCounter::steps();
        // The loops index live collections, write values between such reads, grow the tree while
        // looking up the form, and look names up in document.all. The final i equals count only if
        // each link and row was found in the first loop, making n equal to count, and the last
        // loop never broke off.
        EXPECT_EQ(page.eval(R"(
            for (var i = 0, n = 0; i < document.links.length; i++) if (document.links[i] && t.rows[i]) n++
            for (i = 0; i < document.f.r.length; i++) document.f.r[i].value = i
            for (i = 0; i < n; i++) document.f.appendChild(document.createElement('b')).id = 'b' + i
            for (i = 0; i < n; i++) if (!document.all['b' + i]) break
            i)"),
            QString::number(count));
        return DOM::WalkCounter::steps() - before;
    };
    // Nodes stepped on, not time: eight times the nodes may cost at most 24 times the steps.
    const uint64_t stepsAt500 = stepsOfLoops(500);
    const uint64_t stepsAt4000 = stepsOfLoops(4000);
    EXPECT_LT(stepsAt4000, 24 * stepsAt500);
}
