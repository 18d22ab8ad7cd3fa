/*
 * Loads small HTML pages and checks the styles that their elements end up with, from selector
 * matching and the ranking of declarations to single properties, the default sheet and imported
 * sheets. A test usually builds its text with html(), opens it as a page and reads the result
 * through styleOf(), which brings the rendering up to date first, so that a change made by the
 * test has taken effect. Whether openAsFile() gives a strict or a quirks page depends on the
 * DOCTYPE in front of the text. The user sheet is shared by all documents, so a test that sets one
 * has to do so before it opens its page, and puts back an empty sheet afterwards.
 */
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstyleselector.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/selectormatcher.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedobject.h"
#include "mirel/loader/docloader.h"
#include "mirel/rendering/renderstyle.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"

#include <gtest/gtest.h>

#include <QFontInfo>

using namespace DOM;
using namespace mirel;
using namespace Qt::StringLiterals;

namespace {

// Put in front of the text for openAsFile() to get a strict page. The text from html() has no
// DOCTYPE, so without this the page is in quirks mode.
const QString strictDoctype
    = uR"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">)"_s;

// Both parts go into the page as they are, without escaping, so bodies may leave out end tags and
// a sheet must not contain the end tag of STYLE.
QString html(const QString& sheet, const QString& body)
{
    return "<html><head><style>" + sheet + "</style></head><body>" + body + "</body></html>";
}

// Unlike Page::load(), whose documents are always strict, this lets the DOCTYPE decide.
void openAsFile(::Test::Page& page, const QString& text)
{
    // Latin-1 holds characters up to U+00FF only. A page with others has to be written as UTF-8 by
    // the test itself, as CaseFoldsByLetterInQuirksMode does.
    page.open(::Test::writeFile("page.html", text.toLatin1()));
}

// The id must belong to an element that has a style, since neither pointer is checked. The
// reference is to the style that the element has now, so read it before changing the document
// again.
const RenderStyle& styleOf(const ::Test::Page& page, const char* id = "t")
{
    // Attribute and sheet changes are only pending until this runs; without it a test would read
    // the style from before its change.
    page.document()->updateRendering();
    return *page.element(id)->style();
}

// name() gives lower-case "#rrggbb", so lime reads as "#00ff00". An invalid colour reads as
// "#000000" like black, which is why tests that must tell the two apart ask isValid() instead.
QString colorOf(const ::Test::Page& page, const char* id = "t")
{
    return styleOf(page, id).color().name();
}

Length pixels(int value)
{
    return { value, LengthType::Fixed };
}

Length percent(int value)
{
    return { value, LengthType::Percent };
}

} // namespace

// Four properties show five ranks. From weakest to strongest they are the user's normal rules,
// attribute hints such as ALIGN, the author's sheet, the STYLE attribute and the user's important
// rules.
TEST(Cascade, RanksUserSheetHintsAuthorSheetAndInlineStyle)
{
    ::Test::Page page;
    // Has to come before the page is loaded, because the document's selector takes up the user
    // sheet when it is built.
    CSSStyleSelector::setUserStyle("p{color:blue!important;margin-left:1px;margin-right:1px;text-align:center}");
    page.load(html("p{color:red;margin-left:2px} #t{text-align:left}",
        "<p id=t align=right style='color:green'>a<p id=u align=right>b"));
    // The user's important blue beats both the inline green and the author's red. The user's
    // normal margins are weaker: the left one gives way to the author's 2px, and the right one
    // stays at 1px since nobody else sets it.
    EXPECT_EQ(colorOf(page), "#0000ff");
    EXPECT_EQ(styleOf(page).marginLeft(), pixels(2));
    EXPECT_EQ(styleOf(page).marginRight(), pixels(1));
    EXPECT_EQ(styleOf(page).textAlign(), ETextAlign::Left);
    // This paragraph has no author rule for its alignment, so the ALIGN hint is set against the
    // user's "center" alone and wins.
    EXPECT_EQ(styleOf(page, "u").textAlign(), ETextAlign::Right);

    // The document's selector outlives the user sheet that it was built from.
    CSSStyleSelector::setUserStyle("");
    // Replacing the attribute also takes away the inline green, so that the author's red is what
    // is left once the user's blue has gone.
    page.element("t")->setAttribute(AttrId::Style, "top:0");
    EXPECT_EQ(colorOf(page), "#0000ff");
    // Makes the document take up the emptied user sheet. The restyle caused by the attribute
    // change alone still used the old selector, hence the blue just above.
    page.document()->applyChanges();
    EXPECT_EQ(colorOf(page), "#ff0000");
}

TEST(Cascade, ImportanceThenSpecificityThenOrderDecide)
{
    // In each row lime must win. One id outranks the three class-level parts and the type in
    // "p.a.b[class]", an important "*" outranks the STYLE attribute, and between two important
    // declarations the inline one wins. In the last row "inherit" beats the red of the P rule and
    // then fetches the lime of BODY.
    const struct {
        const char *sheet, *inlineStyle;
    } casesThatGiveLime[] = {
        { "p{color:red} p{color:lime}", "" },
        { ".a{color:red} .b{color:red} .a{color:lime}", "" },
        { "#t{color:lime} p.a.b[class]{color:red}", "" },
        { "#t{color:red}", "color:lime" },
        { "*{color:lime!important} #t{color:red}", "color:red" },
        { "#t{color:red!important}", "color:lime!important" },
        { "body{color:lime} p{color:red} #t{color:inherit}", "" },
    };
    ::Test::Page page;
    for (const auto& [sheet, inlineStyle] : casesThatGiveLime) {
        // The class "a" stands twice in the attribute. The repetition must not change which of
        // several equally specific rules comes last.
        page.load(html(sheet, u"<p id=t class='a b a' style='%1'>x"_s.arg(inlineStyle)));
        EXPECT_EQ(colorOf(page), "#00ff00") << sheet;
    }
}

TEST(Cascade, SelectorsMatch)
{
    // Some rows need the matcher to go on after a first failure. For "ul > li a" the nearest LI
    // has an OL as parent, so the search must continue to the outer LI. A "+" passes over text and
    // comments but not over elements. A form feed is white space in CSS and a vertical tab is not.
    // In ".x\31 b" the single space ends the escape, which leaves the one class "x1b"; with two
    // spaces the second is a combinator, and the selector is ".x1 b".
    const struct {
        const char *selector, *body;
        bool matches;
    } cases[] = {
        { "ul > li a", "<ul><li><ol><li><a id=t>x</a></ol></ul>", true },
        { ".a.b p", "<div class='a b'><div class=a><p id=t>x</div></div>", true },
        { "div > b", "<div><i><b id=t>x</b></i></div>", false },
        { "i + b", "<i>x</i> <!-- c --> <b id=t>x</b>", true },
        { "i + b", "<i>x</i><u>x</u><b id=t>x</b>", false },
        { "h1 + div b", "<h1>x</h1><div><div><b id=t>x</b></div></div>", true },
        { "p.x#t[lang|=en]", "<p id=t lang=en-GB class='w\nx'>x", true },
        { "p.x#t[lang|=en]", "<p id=t lang=eng class='w\nx'>x", false },
        { ".NOTE#T", "<p id=t class=note>x", true },
        { ".note", "<p id=t class=notes>x", false },
        { "div[data-x]", "<div id=t>x</div>", false },
        { "div[data-x=y]", "<div id=t DATA-X=y>x</div>", true },
        { "b:first-child", "<p>x<b id=t>x</b>", true },
        { "b:first-child", "<p><i>x</i><b id=t>x</b>", false },
        { ":link b", "<a href=x><b id=t>x</b></a>", true },
        { ":link, :visited", "<a id=t name=x>x</a>", false },
        { "p:before, foo, p:first-line b", "<p><b id=t>x</b>", false },
        { "div\vp", "<div><p id=t>x</div>", false },
        { "div\fp", "<div><p id=t>x</div>", true },
        // Ancestors, the siblings of the element and of its ancestors.
        { "p + span b", "<p>x</p><span><b id=t>x</b></span>", true },
        { "div > p + span", "<div><p>x</p><span id=t>x</span></div>", true },
        { "div > p + span", "<p>x</p><span id=t>x</span>", false },
        { "em + p b", "<em>x</em><div><p><b id=t>x</b></p></div>", false },
        { "#OUTER .IN b", "<div id=outer><p class='x in'><b id=t>x</b></p></div>", true },
        { "#outer .in b", "<div id=outer><p class='x'><b id=t>x</b></p></div>", false },
        { "div.a.b > p > b", "<div class='b a'><p><b id=t>x</b></p></div>", true },
        { "div.a.c > p > b", "<div class='b a'><p><b id=t>x</b></p></div>", false },
        { "body ul li.x b", "<ul><li class=x><b id=t>x</b></ul>", true },
        { "frob b", "<div><b id=t>x</b></div>", false },
        // Escapes stand for the characters they name; a white space after hex digits belongs to them.
        { ".md\\:flex", "<p id=t class='md:flex'>x", true },
        { ".w-1\\/2.a\\.b", "<p id=t class='w-1/2 a.b'>x", true },
        { "#\\31 23 b", "<p id=123><b id=t>x</b>", true },
        { ".\\31 0", "<p id=t class=10>x", true },
        { ".u\\E9x, .v\\0000E9\ty", "<p id=t class=v&eacute;y>x", true },
        { "d\\69v > b", "<div><b id=t>x</b></div>", true },
        { "d\\69 v > b, \\62 ", "<div><b id=t>x</b></div>", true },
        { "\\64 iv.a b", "<div class=a><b id=t>x</b></div>", true },
        { "[\\74 itle]", "<p id=t title=x>x", true },
        { "[title=\"a\\\"b\"]", "<p id=t title='a\"b'>x", true },
        { "[ti\\tle='x\\79']", "<p id=t title=xy>x", true },
        { ".\\:x", "<p id=t class=':x'>x", true },
        { ".a\\ b", "<p id=t class='a b'>x", false },
        { ".x\\31  b", "<p class=x1><b id=t>x</b>", true },
        { ".x\\31\r\n\tb, .x\\31 b", "<p class=x1><b id=t>x</b>", true },
        { ".x\\31 b", "<p class=x1><b id=t>x</b>", false },
    };
    ::Test::Page page;
    for (const auto& [selector, body, matches] : cases) {
        // There is no DOCTYPE, so ids and classes match in either case here, as the rows with
        // ".NOTE#T" and "#OUTER .IN b" expect.
        openAsFile(page, html(selector + "{z-index:7}"_L1, body));
        // The value 7 serves as a mark that the rule applied. A selector that is dropped as
        // invalid gives the same result as one that does not match, so the false rows do not tell
        // these apart.
        EXPECT_EQ(styleOf(page).zIndex() == 7, matches) << selector << " on " << body;
    }
}

// The matching of class words must give what splitting the attribute into words gives.
TEST(SelectorMatcher, FindsAWordAsTheSplitListWould)
{
    // The plain way to do the search, used as the reference: take the words off one by one and
    // compare each as a whole.
    const auto split = [](QStringView list, QStringView wanted, Qt::CaseSensitivity sensitivity) {
        // takeWord() shortens the list that it is given, and an empty word means that the end is
        // reached. A wanted word that is empty or holds a blank, such as "a b", therefore equals
        // none of the words, and the answer is false.
        for (QStringView word = takeWord(list); !word.isEmpty(); word = takeWord(list)) {
            if (word.size() == wanted.size() && word.compare(wanted, sensitivity) == 0)
                return true;
        }
        return false;
    };
    // The lists have the word at the start, in the middle, at the end and inside longer words,
    // with single, repeated and mixed blanks between. The vertical tab and the no-break space are
    // not blanks in HTML. The letters at the end have unusual case partners: the Kelvin sign
    // U+212A folds to "k" and the long s U+017F to "s".
    const QStringList lists = { "", " ", "a", "ab", "ba", "aba", "a b", " a", "a ", "\ta\t", "x\na", "a\rx", "b\fa\fb",
        "aa a", "ab  a", "ba\t\nab", "b  b a", "A", "x A y", "é", "É x", "ab ab", "a-b a_b", "\va", "a\u00a0",
        "xa ax xax", "item item-active", "item-active item", "\U00010428", "\U00010400 x", "\u212a", "x \u017f", "K k",
        "\u00df", "ss SS", "\u1e9e", "\u0130 i", "I\u0307", "\ufb00", "ff", "\u03c2 \u03a3" };
    // Besides plain words these hold some that cannot be found, being empty or containing a blank,
    // and the case partners of the letters in the lists, so that both sensitivities get something
    // to disagree about.
    const QStringList words = { "a", "A", "ab", "b", "x", "item", "item-active", "é", "É", "\U00010400", "", " ", "a b",
        "a\t", "\va", "a\u00a0", "k", "s", "\u212a", "\u00df", "ss", "\u1e9e", "\u0130", "i", "i\u0307", "\ufb00", "FF",
        "\u03c3" };
    // An element's classes answer alike, and so does a list long enough to be taken apart into a set.
    ::Test::Page page(html({}, u"<p id=t>x"_s));
    DOM::ElementImpl& element = *page.element("t");
    // Two characters repeated 300 times make 600, well beyond the lengths around 256 that are
    // tried with blanks below.
    const QString longTail = u" y"_s.repeated(300);
    // Blanks of every kind that bring a list to just below, at and just over the length where it is taken apart.
    const auto blanksTo = [](qsizetype size) {
        // Goes round the five blanks in turn: a size of 7 gives space, tab, line feed, carriage
        // return, form feed, space, tab. A size of zero or less gives an empty string.
        QString blanks;
        while (blanks.size() < size)
            blanks += u" \t\n\r\f"_s[blanks.size() % 5];
        return blanks;
    };
    // Each list is tried in nine forms: alone, with the long tail after and before it, and padded
    // with blanks after or before to 255, 256 and 257 characters. For "ab" the size 257 means 255
    // blanks.
    for (const QString& shortList : lists) {
        QStringList variants = { shortList, shortList + longTail, longTail + shortList };
        for (const qsizetype size : { 255, 256, 257 })
            variants
                += { shortList + blanksTo(size - shortList.size()), blanksTo(size - shortList.size()) + shortList };
        for (const QString& list : variants) {
            element.setAttribute(AttrId::Class, list);
            for (const auto sensitivity : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
                // A new object for each list and sensitivity, then asked for all the words in
                // turn, so that later answers may come from what an earlier question left in it.
                ClassWords classes(sensitivity);
                for (const QString& word : words) {
                    const bool expected = split(list, word, sensitivity);
                    // The free function works on the text and ClassWords on the element; both are
                    // held against the same expected answer, so a failure shows which of the two
                    // went astray.
                    EXPECT_EQ(containsWord(list, word, sensitivity), expected)
                        << "\"" << list.toStdString() << "\" ~= \"" << word.toStdString() << "\", " << sensitivity;
                    EXPECT_EQ(classes.contains(element, word), expected)
                        << "\"" << list.toStdString() << "\" has \"" << word.toStdString() << "\", " << sensitivity;
                }
            }
        }
    }
}

// An element of many classes, each asked for by a rule of its own, on itself or as an ancestor, takes each of them
// once.
TEST(Cascade, ManyClassesOfOneElementMatchTheirRules)
{
    constexpr int count = 20000;
    QString classes;
    for (int i = 0; i < count; ++i)
        classes += u"c%1 "_s.arg(i);
    // arg() replaces both places of %1 with the same number, so rule 5 of the first form reads
    // ".c5{z-index:5}". The three forms ask for the class on the element itself, on an ancestor,
    // and on a parent in a compound with other parts.
    for (const char* rule : { ".c%1{z-index:%1}", ".c%1 p{z-index:%1}", "div.x.c%1>p{z-index:%1}" }) {
        QString sheet;
        for (int i = 0; i < count; ++i)
            sheet += QString::fromLatin1(rule).arg(i);
        for (const bool strict : { true, false }) {
            // The counter runs on through the whole program, so only the difference across this
            // page says anything. It is read before the page is made, as styling may already
            // happen during loading.
            const uint64_t before = classCharactersRead();
            // The P carries the long list as well as the DIV, so the first form of rule finds its
            // classes on the P and the other two find them on the DIV.
            const ::Test::Page page((strict ? strictDoctype : QString())
                + html(sheet, u"<div class='x %1'><p id=t class='%1'>x</div>"_s.arg(classes)));
            // All the rules match and are equally specific, so the last one decides and gives
            // 19999. Any smaller number means that rules at the end were missed or put in the
            // wrong order.
            EXPECT_EQ(styleOf(page).zIndex(), count - 1) << rule << strict;
            // The lists of the DIV and the P are each read once or twice, not once for each rule.
            EXPECT_LE(classCharactersRead() - before, 4 * uint64_t(classes.size())) << rule << strict;
        }
    }
}

TEST(Cascade, ClassSelectorsFollowTheAttributeInBothModes)
{
    // The changed values test whole words: "bb" and "b-x" do not contain the class "b", while
    // "c\fb" does, with a form feed between its words. In the strict rows ".B" matches only the
    // capital letter, and in the quirks rows it matches both.
    const struct {
        const char *selector, *before, *after;
        bool strict, matchesBefore, matchesAfter;
    } cases[] = {
        { ".b .a", "b", "x  b\t", true, true, true },
        { ".b .a", "b", "bb", true, true, false },
        { ".b .a", "xb b", "b-x", true, true, false },
        { ".B .a", "b", "B", true, false, true },
        { ".B .a", "b", "x\nb", false, true, true },
        { ".b > .a", "  B  ", "Bx", false, true, false },
        { "div.b p.a", "", "c\fb", true, false, true },
    };
    ::Test::Page page;
    // Also as lists long enough to be taken apart into words: a change must not be answered from the old words.
    for (const QString& more : { QString(), u" z z"_s.repeated(100) }) {
        // The second time round, 400 characters of other words are added, so that the same rows
        // run on a long list too.
        for (const auto& [selector, before, after, strict, matchesBefore, matchesAfter] : cases) {
            const QString body = u"<div id=d class='%1'><p id=t class=a>x</div>"_s.arg(before + more);
            openAsFile(page, (strict ? strictDoctype : QString()) + html(selector + "{z-index:7}"_L1, body));
            EXPECT_EQ(styleOf(page).zIndex() == 7, matchesBefore) << selector << " in " << before << more.size();
            // The added words now come first, whereas they came last in the page as loaded. The
            // word that decides thus moves from the start of a long list to its end.
            page.element("d")->setAttribute(AttrId::Class, more + u" "_s + after);
            EXPECT_EQ(styleOf(page).zIndex() == 7, matchesAfter) << selector << " in " << after << more.size();
        }
    }
}

// A change to an element's attributes restyles the next siblings that a "+" combinator can reach from it, and what
// lies inside them, as loading the changed page whole would style them.
TEST(Cascade, AChangedAttributeRestylesTheSiblingsThatSelectorsReach)
{
    // The attribute changes on the first item, "a", and the style is read from the target. ".on +
    // li + li + li" reaches three siblings on, to "d", and ".on + li span" goes down into the next
    // sibling. Two rows must stay without a match: in "li + .on + li" the first item has no LI
    // before it, and in ".on li" it is a sibling and not an ancestor of what is asked for.
    const struct {
        const char *selector, *before;
        AttrId attr;
        const char *after, *target;
        bool matchesBefore, matchesAfter;
    } cases[] = {
        { ".on + li", "", AttrId::Class, "on", "b", false, true },
        { ".on + li + li", "", AttrId::Class, "x on", "c", false, true },
        { ".on + li + li + li", "", AttrId::Class, "on", "d", false, true },
        { ".on + li span", "", AttrId::Class, "on", "s", false, true },
        { ".on + li > span", "on", AttrId::Class, "off", "s", true, false },
        { "li + .on + li", "", AttrId::Class, "on", "b", false, false },
        { "[title] + li", "", AttrId::Title, "t", "b", false, true },
        { "#x + li", "", AttrId::Id, "x", "b", false, true },
        { ".on li", "", AttrId::Class, "on", "s", false, false },
    };
    ::Test::Page page;
    for (const auto& [selector, before, attr, after, target, matchesBefore, matchesAfter] : cases) {
        // The comment between the first two items must not keep "+" from seeing them as
        // neighbours.
        const QString body = u"<ul><li id=a class='%1'></li><!-- c --><li id=b><span id=s>x</span></li>"
                             "<li id=c></li><li id=d></li></ul>"_s.arg(before);
        openAsFile(page, html(selector + "{z-index:7}"_L1, body));
        // Reading the style here also gives the page its first styles. Without that the check
        // after the change would test a first styling instead of a restyle.
        EXPECT_EQ(styleOf(page, target).zIndex() == 7, matchesBefore) << selector << " before";
        page.element("a")->setAttribute(attr, after);
        EXPECT_EQ(styleOf(page, target).zIndex() == 7, matchesAfter) << selector << " after";
    }
}

// A changed attribute does not build the selector again while sheets come and go: the restyle that follows builds it
// once.
TEST(Cascade, AttributeChangesBuildNoSelectorWhileTheSheetsChange)
{
    QString sheets;
    for (int i = 0; i < 8; ++i)
        sheets += u"<style id=s%1>p{}</style>"_s.arg(i);
    ::Test::Page page;
    // Written out by hand because html() makes a single STYLE element, and here eight more are
    // needed that can be removed one at a time.
    openAsFile(page,
        "<html><head><style>.on + li{z-index:7}</style>" + sheets
            + "</head><body><ul><li id=a></li><li id=b></li></ul></body></html>");
    // Called for its effect: the first styling and the selector built for it must be done before
    // the counter is read.
    styleOf(page, "b");
    const uint64_t before = WalkCounter::selectors();
    for (int i = 0; i < 8; ++i) {
        ElementImpl* const sheet = page.element(u"s%1"_s.arg(i).toLatin1().constData());
        int exceptioncode = 0;
        // Taking the element out of the tree takes its sheet out of the document, so the selector
        // in use is out of date when the attribute changes right after.
        sheet->parentNode()->removeChild(sheet, exceptioncode);
        // The class alternates, and the last round, with i = 7, leaves "on". That is why the rule
        // must hold for "b" at the end.
        page.element("a")->setAttribute(AttrId::Class, i % 2 ? "on"_L1 : "off"_L1);
    }
    EXPECT_EQ(styleOf(page, "b").zIndex(), 7);
    // Exactly one: none would mean that the page was still styled by a selector holding the
    // removed sheets, and more would mean that changes were not gathered.
    EXPECT_EQ(WalkCounter::selectors() - before, 1u);
}

// In a quirks page an id or class matches in the other case, letters beyond the first plane too, on the element and on
// its ancestors alike.
TEST(Cascade, CaseFoldsByLetterInQuirksMode)
{
    // U+10400 and U+10428 are the capital and small form of one letter and take two UTF-16 units
    // each. Folding unit by unit would not bring them together; it takes the whole code point. The
    // last row does the same for an accented letter in the first plane.
    const struct {
        QString selector, body;
    } cases[] = {
        { u".\U00010400"_s, u"<b id=t class='x \U00010428'>x</b>"_s },
        { u".\U00010400 b"_s, u"<div class=\U00010428><b id=t>x</b></div>"_s },
        { u"#\U00010400 > b"_s, u"<div id=\U00010428><b id=t>x</b></div>"_s },
        { u".\u00c9 b"_s, u"<div class=\u00e9><b id=t>x</b></div>"_s },
    };
    ::Test::Page page;
    for (const auto& [selector, body] : cases) {
        // The META element names the encoding, without which the bytes written below might be read
        // as something other than UTF-8.
        const QString text = "<html><head><meta http-equiv=Content-Type content='text/html; charset=utf-8'><style>"
            + selector + "{z-index:7}</style></head><body>" + body + "</body></html>";
        page.open(::Test::writeFile("page.html", text.toUtf8()));
        EXPECT_EQ(styleOf(page).zIndex(), 7) << selector.toStdString() << " on " << body.toStdString();
    }
}

TEST(Cascade, BacktrackingDoesNotExplode)
{
    // There is no P in the page, so the selector fails whatever DIVs are chosen for its other
    // parts. Trying each choice of 39 out of the 80 ancestors would take about 10 to the power of
    // 23 attempts, so the matcher must give up as soon as no other choice can help.
    const ::Test::Page page(
        html("p" + u" div"_s.repeated(40) + "{z-index:7}", u"<div>"_s.repeated(80) + "<div id=t>x"));
    // The result is the smaller part of this check; that the styling comes to an end in reasonable
    // time is the larger.
    EXPECT_EQ(styleOf(page).zIndex(), 0);
}

TEST(Cascade, StrictDocumentsNeedUnitsAndExactCase)
{
    // The same text is opened twice and only the DOCTYPE differs. In quirks mode "width:100" means
    // 100px and ".A" matches the class "a"; in strict mode the width is dropped, so it stays
    // automatic, and the class does not match.
    const QString text = html("p{width:100} .A{z-index:7}", "<p id=t class=a>x");
    ::Test::Page page;
    openAsFile(page, text);
    EXPECT_EQ(styleOf(page).width(), pixels(100));
    EXPECT_EQ(styleOf(page).zIndex(), 7);
    openAsFile(page, strictDoctype + text);
    EXPECT_TRUE(styleOf(page).width().isVariable());
    EXPECT_EQ(styleOf(page).zIndex(), 0);
}

TEST(Cascade, DynamicStatesMarkTheStyleAndApplyOnlyWhenHeld)
{
    const ::Test::Page page(html("p:hover b{z-index:1} :active{z-index:2}", "<p><b id=t>x</b><a id=a href=x>y</a>"));
    // The B is marked for hover although ":hover" stands on its ancestor P, since its own style
    // depends on it. The bare ":active" counts for the link and not for the B.
    EXPECT_TRUE(styleOf(page).hasHover());
    EXPECT_FALSE(styleOf(page).hasActive());
    EXPECT_TRUE(styleOf(page, "a").hasActive());
    // Asks the selector directly for the style in a given state. This needs no pointer over the
    // element and leaves the style kept by the element alone.
    const auto zIndex = [&](const char* id, int state) {
        return page.document()->styleSelector()->styleForElement(page.element(id), state)->zIndex();
    };
    EXPECT_EQ(zIndex("t", StyleSelector::Active), 0);
    // The state is given for the B, yet it satisfies the ":hover" asked of the P around it.
    EXPECT_EQ(zIndex("t", StyleSelector::Hover), 1);
    EXPECT_EQ(zIndex("a", StyleSelector::Hover | StyleSelector::Active), 2);
}

TEST(Cascade, PseudoElementsGetStylesOfTheirOwn)
{
    const ::Test::Page page(html("p{font-size:20px} body p:first-letter{font-size:2em;color:red}", "<p id=t>x"));
    // Null when no rule addresses the pseudo-element, as the last check expects for the first
    // line; hence the assertion before it is used.
    const RenderStyle* letter = styleOf(page).getPseudoStyle(PseudoId::FIRST_LETTER);
    ASSERT_TRUE(letter);
    // The em refers to the 20px of the paragraph, so 2em is 40. The red stays with the letter, and
    // the paragraph itself keeps its black text.
    EXPECT_EQ(letter->font().pixelSize(), 40);
    EXPECT_EQ(colorOf(page), "#000000");
    EXPECT_FALSE(styleOf(page).getPseudoStyle(PseudoId::FIRST_LINE));
}

TEST(Cascade, CousinsShareRecordsOnlyWhenTheirResultsAreEqual)
{
    // "a" and "b" have the same declarations and equal parents, so they may share. "c" differs in
    // its own colour. "d" has the same declarations as "a", but its parent has a left margin of
    // 3px that "margin:inherit" passes on, so sharing by declarations alone would give it the
    // wrong margin.
    const ::Test::Page page(html("b{margin:inherit}",
        "<p><b id=a style='color:red'>x</b><p><b id=b style='color:red'>x</b><p><b id=c style='color:blue'>x</b>"
        "<p style='margin-left:3px'><b id=d style='color:red'>x</b>"));
    EXPECT_TRUE(styleOf(page, "a").isCopyOf(styleOf(page, "b")));
    EXPECT_EQ(colorOf(page, "c"), "#0000ff");
    EXPECT_EQ(styleOf(page, "d").marginLeft(), pixels(3));
}

// An element that a script gives one new picture after another must not have the styles of those that it has left kept
// with their pictures, nor its children's styles that inherited them.
TEST(Cascade, StylesThatAreLeftDoNotKeepTheirPictures)
{
    for (const char* property : { "background-image", "list-style-image", "cursor" }) {
        const ::Test::Page page(html("", "<ul id=t><li><b>x</b></ul>"));
        // With automatic loading off, the made-up addresses need no files behind them.
        page.document()->docLoader()->setAutoloadImages(false);
        // The complete address is used both in the declaration and for the lookup in the cache, so
        // that the two are sure to mean the same entry.
        const auto urlOf = [&](int number) {
            return Cache::completeURL(u"p%1.png"_s.arg(number), page.document()->baseURL()).url();
        };
        constexpr int count = 200;
        for (int number = 0; number < count; ++number) {
            page.element("t")->setAttribute(
                AttrId::Style, u"%1: url(%2)"_s.arg(QLatin1String(property), urlOf(number)));
            // Needed in each round, so that each picture gets into a computed style before the
            // next replaces it. With a single update at the end only the last picture would have
            // been styled.
            page.document()->updateRendering();
        }
        int held = 0;
        for (int number = 0; number < count; ++number) {
            const CachedObject* image = Cache::find(urlOf(number));
            // A picture that can be deleted, or is no longer in the cache, counts as let go. Only
            // one that something still uses adds to the sum.
            held += image && !image->canDelete();
        }
        // Some of the styles that were left may live on for a while, so the bound is not zero; but
        // 40 of 200 is far from keeping them all.
        EXPECT_LT(held, 40) << property;
        // The picture in use must still be held. This also shows that the count above is able to
        // notice a held picture.
        const CachedObject* last = Cache::find(urlOf(count - 1));
        EXPECT_TRUE(last && !last->canDelete()) << property;
    }
}

// Pictures that many elements inherit, as a cursor or a list's marker, still let all of their kinds share styles.
TEST(Cascade, StylesUnderAnInheritedPictureAreShared)
{
    for (const char* property : { "list-style-image", "cursor" }) {
        // Each kind gets a left margin of its own, from 0px to 39px, so a paragraph has equal
        // results only with the one of the same class in the other round.
        constexpr int kinds = 40;
        QString rules = u"body{%1: url(p.png)}"_s.arg(QLatin1String(property));
        QString body;
        for (int kind = 0; kind < kinds; ++kind)
            rules += u".c%1{margin-left:%1px}"_s.arg(kind);
        // The rounds come one after the other, "a0" to "a39" and then "b0" to "b39". Between the
        // two of a kind lie 39 paragraphs of other kinds, so looking at the nearest neighbour
        // alone would find nothing to share.
        for (const char* round : { "a", "b" }) {
            for (int kind = 0; kind < kinds; ++kind)
                body += u"<p class=c%1 id=%2>x"_s.arg(kind).arg(QLatin1String(round) + QString::number(kind));
        }
        const ::Test::Page page(html(rules, body));
        int shared = 0;
        for (int kind = 0; kind < kinds; ++kind) {
            const std::string number = std::to_string(kind);
            shared += styleOf(page, ("a" + number).c_str()).isCopyOf(styleOf(page, ("b" + number).c_str()));
        }
        EXPECT_EQ(shared, kinds) << property;
    }
}

TEST(Cascade, ChangedRulesAndDeclarationsRestyleTheDocument)
{
    const ::Test::Page page(html("p{color:red}", "<p id=t>x"));
    // The page has one STYLE element and no other author sheet, so item 0 is its sheet.
    auto* sheet = static_cast<CSSStyleSheetImpl*>(page.document()->styleSheets()->item(0));
    int code = 0;
    // Index 1 puts the rule after the existing one. Both are equally specific, so the later one
    // wins, and deleting index 1 brings back the red.
    sheet->insertRule("P { COLOR: BLUE }", 1, code);
    EXPECT_EQ(colorOf(page), "#0000ff");
    sheet->deleteRule(1, code);
    EXPECT_EQ(colorOf(page), "#ff0000");
    // Changes the inline declarations directly and not through the STYLE attribute; the element
    // must be found in need of a new style all the same.
    page.element("t")->styleRules()->setProperty("color", "lime", "");
    EXPECT_EQ(colorOf(page), "#00ff00");
}

TEST(Cascade, AnAddedSheetAppliesOnceTheListsAreBuilt)
{
    const ::Test::Page page("<p id=t>x");
    const auto first = makeRef<CSSStyleSheetImpl>();
    const auto second = makeRef<CSSStyleSheetImpl>();
    first->parseString("p{z-index:1}");
    second->parseString("p{z-index:2}");
    // A selector made by hand, apart from the one that belongs to the document, so that the
    // building of its lists is in the hands of the test.
    CSSStyleSelector selector(first.get());
    selector.buildLists();
    // The lists in use stay as they were until the next buildLists(), so the style still comes
    // from the first sheet. After that both rules take part, and the second sheet wins by its
    // order.
    selector.addSheet(second);
    EXPECT_EQ(selector.styleForElement(page.element("t"))->zIndex(), 1);
    selector.buildLists();
    EXPECT_EQ(selector.styleForElement(page.element("t"))->zIndex(), 2);
}

TEST(ApplyRule, ScalableFontsGetEverySize)
{
    const ::Test::Page page("<div id=d><p id=t>x");
    for (const char* family : { "serif", "sans-serif", "monospace", "dejavu sans" }) {
        // The DIV gives the family, the slant and a size of 9px. The paragraph inherits the first
        // two and replaces only the size.
        page.element("d")->setAttribute(AttrId::Style, u"font:italic 9px %1"_s.arg(family));
        for (const int size : { 13, 17, 23 }) {
            page.element("t")->setAttribute(AttrId::Style, u"font-size:%1px"_s.arg(size));
            // The exact size must come out, not the nearest one from a list of sizes at hand.
            EXPECT_EQ(styleOf(page).font().pixelSize(), size) << family;
        }
    }
}

TEST(ApplyRule, RelativeLengthsUseTheRightFont)
{
    ::Test::Page page(html("div{font-size:20px} h1{font-size:150%;margin-left:2em;padding-top:12pt}",
        "<div><h1 id=t>x</h1><p id=huge style='font-size:1e30em;width:1e30px;border:99999px solid'>x"
        "<p id=smaller style='font-size:smaller'>x<p id=zero style='font-size:0'>x</div>"));
    // 150% is taken from the parent's 20px and gives 30. The margin of 2em then uses the element's
    // own new font, 2 times 30, and not the parent's, which would give 40. 12pt is 16px at 96
    // pixels to the inch.
    EXPECT_EQ(styleOf(page).font().pixelSize(), 30);
    EXPECT_EQ(styleOf(page).marginLeft(), pixels(60));
    EXPECT_EQ(styleOf(page).paddingTop(), pixels(16));
    // Values far out of range are cut to a limit instead of overflowing: the font size to 1000 and
    // the width to the greatest coordinate.
    EXPECT_EQ(styleOf(page, "huge").font().pixelSize(), 1000);
    EXPECT_EQ(styleOf(page, "huge").width(), pixels(maxCoordinate));
    // One step smaller divides by 1.25, so 20 becomes 16. A size of zero is not taken over, and
    // the element keeps the inherited 20.
    EXPECT_EQ(styleOf(page, "smaller").font().pixelSize(), 16);
    EXPECT_EQ(styleOf(page, "zero").font().pixelSize(), 20);
}

TEST(ApplyRule, ShorthandsReachTheStyle)
{
    const ::Test::Page page(html("p{border:1px solid rgb(255, 0, 0);background:url(a.png) top #fff no-repeat;"
                                 "font:small-caps italic bold 12px/1.5 no such font, monospace}",
        "<p id=t>x"));
    const RenderStyle& style = styleOf(page);
    const BorderData& border = style.border();
    // The one "border" declaration has to set width, style and colour on all four sides.
    for (const BorderValue& side : { border.top, border.right, border.bottom, border.left }) {
        EXPECT_EQ(side.width, 1);
        EXPECT_EQ(side.style, EBorderStyle::Solid);
        EXPECT_EQ(side.color.name(), "#ff0000");
    }
    EXPECT_TRUE(style.backgroundImage());
    // A lone "top" fixes the vertical position at 0% and leaves the horizontal one in the centre,
    // at 50%.
    EXPECT_EQ(style.backgroundXPosition(), percent(50));
    EXPECT_EQ(style.backgroundYPosition(), percent(0));
    EXPECT_EQ(style.backgroundColor().name(), "#ffffff");
    EXPECT_EQ(style.backgroundRepeat(), EBackgroundRepeat::NoRepeat);
    EXPECT_TRUE(style.font().italic());
    EXPECT_TRUE(style.font().bold());
    EXPECT_EQ(style.fontVariant(), EFontVariant::SmallCaps);
    EXPECT_EQ(style.font().pixelSize(), 12);
    // The plain number after the slash is kept as a percentage, 1.5 becoming 150.
    EXPECT_EQ(style.lineHeight(), percent(150));
    // QFontInfo tells about the font really found and not the one asked for. As "no such font" is
    // not installed, a fixed pitch shows that the second family of the list was used.
    EXPECT_TRUE(QFontInfo(style.font()).fixedPitch());
}

TEST(ApplyRule, ShorthandsGiveWhatTheyLeaveOutItsInitialValue)
{
    // The H2 rule sets each part, and the ".x h2" rule then sets shorthands that name only some of
    // them. For "t", "h2#t" is the more specific rule, but its lime is not important and loses to
    // the important "none". For "i", "h2.i" is just as specific as ".x h2", equally important and
    // written later, so its lime stays.
    const ::Test::Page page(
        html("h2{background:#405871 url(a.png) no-repeat fixed 5px 5px;font-weight:bold;"
             "font-style:italic;font-variant:small-caps;line-height:3;border-color:red;"
             "border-style:dotted;border-width:1px;outline:red solid 2px}"
             ".x h2{background:none!important;font:20px serif;border-top:2px solid;border-bottom:dashed;outline:dashed}"
             "h2#t{background-color:lime}"
             "h2.i{background-color:lime!important}"
             "ul{list-style:square inside url(a.png)} ul.c{list-style:circle}",
            "<div class=x><h2 id=t>x</h2><h2 id=i class=i>x</h2><h2 id=s style='background:none'>x</h2></div>"
            "<ul class=c><li id=l>x</ul>"));
    const RenderStyle& style = styleOf(page);
    EXPECT_FALSE(style.backgroundColor().isValid()) << "The important reset outranks the later colour.";
    EXPECT_FALSE(style.backgroundImage());
    EXPECT_EQ(style.backgroundRepeat(), EBackgroundRepeat::Repeat);
    // True is the initial value, by which the background scrolls along; the H2 rule had said
    // "fixed".
    EXPECT_TRUE(style.backgroundAttachment());
    EXPECT_EQ(style.backgroundXPosition(), RenderStyle::defaultStyle().backgroundXPosition());
    EXPECT_FALSE(style.font().bold());
    EXPECT_FALSE(style.font().italic());
    EXPECT_EQ(style.fontVariant(), EFontVariant::Normal);
    EXPECT_EQ(style.font().pixelSize(), 20);
    EXPECT_EQ(style.lineHeight(), RenderStyle::defaultStyle().lineHeight());
    EXPECT_EQ(style.border().top.width, 2);
    EXPECT_FALSE(style.borderTopColor().isValid()) << "A border of the text colour";
    // The ".x h2" rule names only the top and the bottom border, so the left one keeps all that
    // the H2 rule gave it.
    EXPECT_EQ(style.borderLeftColor().name(), "#ff0000");
    EXPECT_EQ(style.border().left.style, EBorderStyle::Dotted);
    EXPECT_EQ(style.border().left.width, 1);
    // "border-bottom:dashed" names no width, so the 1px of the H2 rule gives way to the initial
    // medium width, which is 3. The outline further down loses its 2px and its red in the same
    // way.
    EXPECT_EQ(style.borderBottomWidth(), 3);
    EXPECT_EQ(style.outlineStyle(), EBorderStyle::Dashed);
    EXPECT_FALSE(style.outlineColor().isValid());
    EXPECT_EQ(style.outlineWidth(), 3);

    EXPECT_EQ(styleOf(page, "i").backgroundColor().name(), "#00ff00") << "An important long-hand outranks both.";
    EXPECT_FALSE(styleOf(page, "s").backgroundColor().isValid());
    // The item has no rule of its own and inherits from the list. There "list-style:circle" names
    // the type alone and so resets both the position and the picture.
    const RenderStyle& item = styleOf(page, "l");
    EXPECT_EQ(item.listStyleType(), EListStyleType::Circle);
    EXPECT_EQ(item.listStylePosition(), EListStylePosition::Outside);
    EXPECT_FALSE(item.listStyleImage());
}

// The default sheet gives CODE and PRE a fixed font; resets give them their parent's back.
TEST(ApplyRule, InheritedFamiliesReplaceTheElementsOwn)
{
    // Both rules are equally specific and the later one says "inherit". The last CODE stands
    // outside the DIV, where neither rule applies, and shows what the default sheet gives.
    const ::Test::Page page(html("#p code, #p pre{font-family:monospace} #p code, #p pre{font-family:inherit}",
        "<div id=p style='font-family:serif'><code id=t>x</code><pre id=pre>x</pre></div><code id=fixed>x</code>"));
    const QStringList parentFamilies = styleOf(page, "p").font().families();
    EXPECT_EQ(styleOf(page).font().families(), parentFamilies);
    EXPECT_EQ(styleOf(page, "pre").font().families(), parentFamilies);
    // Makes sure that the default family differs from the parent's, as otherwise the two checks
    // above could not fail.
    EXPECT_NE(styleOf(page, "fixed").font().families(), parentFamilies);
}

// As style sheets that reset every element write it: headings lose the default sheet's size and weight.
TEST(ApplyRule, AnInheritedFontReplacesEveryPartOfTheElementsOwn)
{
    const ::Test::Page page(html("#p h1.b{font-weight:bold;font-size:20px} #p h1, #p code{font:inherit}",
        "<div id=p style='font:italic 10px/30px serif'><h1 id=t>x</h1><code id=code>x</code>"
        "<h1 id=b class=b>x</h1></div>"));
    const RenderStyle& parent = styleOf(page, "p");
    for (const char* id : { "t", "code" }) {
        const RenderStyle& style = styleOf(page, id);
        EXPECT_EQ(style.font().pixelSize(), 10) << id;
        EXPECT_FALSE(style.font().bold()) << id;
        EXPECT_TRUE(style.font().italic()) << id;
        EXPECT_EQ(style.font().families(), parent.font().families()) << id;
        EXPECT_EQ(style.lineHeight(), parent.lineHeight()) << id;
    }
    // Each part keeps its place in the cascade: a more specific rule still wins, though written first.
    const QFont& specific = styleOf(page, "b").font();
    EXPECT_TRUE(specific.bold());
    EXPECT_EQ(specific.pixelSize(), 20);
    EXPECT_TRUE(specific.italic());
}

// url() with nothing in it gives no picture, and does not fetch the page again as one.
TEST(ApplyRule, AnEmptyImageAddressGivesNoImage)
{
    // The empty address is written in four ways: bare, in single quotes, as a blank and in double
    // quotes. The paragraph "t" and the item "i" have no such rule and show that the general rule
    // does give a picture.
    const ::Test::Page page(html("p{background:url(a.png)} #a{background-image:url()} #b{background:url('') red}"
                                 " #c{background-image:url( )} #d{background-image:url(\"\")}"
                                 " ul{list-style-image:url(a.png)} #l{list-style-image:url()}",
        "<p id=a>x<p id=b>x<p id=c>x<p id=d>x<p id=t>x<ul><li id=l>x<li id=i>x</ul>"));
    EXPECT_TRUE(styleOf(page).backgroundImage());
    for (const char* id : { "a", "b", "c", "d" })
        EXPECT_FALSE(styleOf(page, id).backgroundImage()) << id;
    // The empty address costs the declaration only its picture; the colour beside it still
    // applies.
    EXPECT_EQ(styleOf(page, "b").backgroundColor().name(), "#ff0000");
    EXPECT_TRUE(styleOf(page, "i").listStyleImage());
    EXPECT_FALSE(styleOf(page, "l").listStyleImage());
}

// The image of a background is applied before its other parts: inherited, it still ranks by its own rule.
TEST(ApplyRule, AnInheritedBackgroundImageKeepsItsPlaceInTheCascade)
{
    // The P rule with "inherit" comes last but is the least specific. "x" replaces only the
    // picture and so keeps the inherited "no-repeat", "s" replaces the whole background, and "n"
    // takes the picture away. A picture inherited too early or too late would overwrite one of
    // these.
    const ::Test::Page page(html("div p.x{background-image:url(b.png)} div p.s{background:url(b.png)}"
                                 " div p.n{background-image:none} div{background:url(a.png) no-repeat}"
                                 " p{background:inherit}",
        "<div id=d><p id=t>x</p><p id=x class=x>x</p><p id=s class=s>x</p><p id=n class=n>x</p></div>"));
    const RenderStyle& parent = styleOf(page, "d");
    ASSERT_TRUE(parent.backgroundImage());
    EXPECT_EQ(styleOf(page).backgroundImage(), parent.backgroundImage());
    EXPECT_EQ(styleOf(page).backgroundRepeat(), EBackgroundRepeat::NoRepeat);
    for (const char* id : { "x", "s" }) {
        EXPECT_TRUE(styleOf(page, id).backgroundImage()) << id;
        // The pictures are compared by pointer: another one than the parent's means that the
        // element's own b.png was kept.
        EXPECT_NE(styleOf(page, id).backgroundImage(), parent.backgroundImage()) << id;
    }
    EXPECT_EQ(styleOf(page, "x").backgroundRepeat(), EBackgroundRepeat::NoRepeat);
    EXPECT_FALSE(styleOf(page, "n").backgroundImage());
}

TEST(ApplyRule, ListStylesAndOutlinesInheritAsAWhole)
{
    // The inner list matches both "ul ul" and "ul ul.i", and the second is more specific. It
    // therefore takes type and position from the outer list, square and inside, and not the
    // circle. An outline is not inherited by itself, so the "inherit" has to bring over all three
    // of its parts.
    const ::Test::Page page(html("ul{list-style:square inside} ul ul{list-style:circle} ul ul.i{list-style:inherit}",
        "<ul><li><ul class=i><li id=t>x</ul></ul><div style='outline:2px dashed red'><p id=o "
        "style='outline:inherit'>x"));
    const RenderStyle& item = styleOf(page);
    EXPECT_EQ(item.listStyleType(), EListStyleType::Square);
    EXPECT_EQ(item.listStylePosition(), EListStylePosition::Inside);
    const RenderStyle& outlined = styleOf(page, "o");
    EXPECT_EQ(outlined.outlineWidth(), 2);
    EXPECT_EQ(outlined.outlineStyle(), EBorderStyle::Dashed);
    EXPECT_EQ(outlined.outlineColor().name(), "#ff0000");
}

TEST(ApplyRule, LaterEntriesUndoEarlierOnesUnlessUnsupported)
{
    // The rule for "#t" is the more specific one and takes back what the P rule set. Where its
    // value is not supported, as with "z-index:auto" and "display:run-in", the declaration must be
    // passed over and the earlier value stay.
    const ::Test::Page page(html("p{background:red 5px 5px;clear:left;height:1px;border:solid red;z-index:3}"
                                 "#t{background:transparent 0 0;clear:none;height:auto;border-color:transparent;"
                                 "z-index:auto;display:run-in;text-decoration:underline overline underline;color:lime}",
        "<p id=t>x"));
    const RenderStyle& style = styleOf(page);
    // A transparent background is kept as an invalid colour, but a transparent border as a valid
    // colour without opacity, since an invalid border colour stands for the text colour.
    EXPECT_FALSE(style.backgroundColor().isValid());
    EXPECT_EQ(style.backgroundXPosition(), pixels(0));
    EXPECT_EQ(style.clear(), EClear::None);
    EXPECT_TRUE(style.height().isVariable());
    EXPECT_EQ(style.borderLeftColor(), QColor(Qt::transparent));
    EXPECT_EQ(style.zIndex(), 3);
    EXPECT_EQ(style.display(), EDisplay::Block);
    // "underline" is given twice and counts once, because the kinds of line are flags joined
    // together.
    EXPECT_EQ(style.textDecoration(), TextDecoration::Underline | TextDecoration::Overline);
    EXPECT_EQ(style.textDecorationColor().name(), "#00ff00");
}

TEST(ApplyRule, AnyValueIsSafeForAnyProperty)
{
    const ::Test::Page page(html("", "<p id=t>x"));
    ElementImpl* element = page.element("t");
    // Nothing is cleared between the rounds, so the element is styled with more and more unusual
    // declarations at once.
    for (size_t id = 1; id < cssPropertyCount; ++id) {
        for (const CSSKeyword keyword : { CSSKeyword::None, CSSKeyword::Auto, CSSKeyword::WandAroundFloats }) {
            element->styleRules()->setProperty(CSSProperty(id), keyword);
            // No keyword names a picture, so there must be none. The greater part of the check is
            // that styling gets through each combination of property and keyword at all.
            EXPECT_FALSE(page.document()->styleSelector()->styleForElement(element)->backgroundImage());
        }
    }
}

TEST(DefaultSheet, CarriesTableAttributesToTheCells)
{
    // Each attribute stands on the table or the row, yet the first two show on the cells: the
    // padding of 5 and the alignment to the top. The inline border of the first cell must not
    // spread to the second.
    const ::Test::Page page(
        "<table id=t cellpadding=5 align=center><tr valign=top><td id=a style='border:2px solid'>a<td id=b>b</table>");
    for (const char* cell : { "a", "b" }) {
        EXPECT_EQ(styleOf(page, cell).paddingLeft(), pixels(5));
        EXPECT_EQ(styleOf(page, cell).verticalAlign(), EVerticalAlign::Top);
    }
    EXPECT_EQ(styleOf(page, "a").borderTopWidth(), 2);
    EXPECT_EQ(styleOf(page, "b").borderTopWidth(), 0);
    // ALIGN=CENTER on a table becomes automatic margins on both sides.
    EXPECT_TRUE(styleOf(page).marginLeft().isVariable());
    EXPECT_TRUE(styleOf(page).marginRight().isVariable());
}

// HTML's own attribute values, such as ALIGN=CENTER, ignore case whatever the mode; the user's and the author's
// selectors still compare them exactly in a strict page.
TEST(DefaultSheet, MatchesAttributeValuesWhateverTheirCase)
{
    // These lambdas capture nothing, which lets them be stored as plain function pointers in the
    // table below.
    const auto centred
        = [](const RenderStyle& style) { return style.marginLeft().isVariable() && style.marginRight().isVariable(); };
    const auto padded = [](const RenderStyle& style) { return style.paddingRight() == pixels(40); };
    const auto indented = [](const RenderStyle& style) { return style.marginRight() == pixels(40); };
    const auto hidden = [](const RenderStyle& style) { return style.display() == EDisplay::None; };
    const auto pointing = [](const RenderStyle& style) { return style.cursor() == ECursor::Pointer; };
    // The value takes the place of %1 in the markup. DIR is tried both on the element itself and
    // on one around it, because the default sheet has to answer to either.
    const struct {
        const char *body, *value;
        bool (*holds)(const RenderStyle&);
    } cases[] = {
        { "<table id=t align=%1><tr><td>a</table>", "center", centred },
        { "<ul id=t dir=%1><li>a</ul>", "rtl", padded },
        { "<ol id=t dir=%1><li>a</ol>", "rtl", padded },
        { "<dir id=t dir=%1><li>a</dir>", "rtl", padded },
        { "<menu id=t dir=%1><li>a</menu>", "rtl", padded },
        { "<div dir=%1><ul id=t><li>a</ul></div>", "rtl", padded },
        { "<div dir=%1><menu id=t><li>a</menu></div>", "rtl", padded },
        { "<dl><dd id=t dir=%1>a</dl>", "rtl", indented },
        { "<dl dir=%1><dd id=t>a</dl>", "rtl", indented },
        { "<form><input id=t type=%1></form>", "hidden", hidden },
        { "<form><input id=t type=%1 src=a.png></form>", "image", pointing },
    };
    ::Test::Page page;
    for (const bool strict : { false, true }) {
        for (const auto& [body, value, holds] : cases) {
            const QString lower = QString::fromLatin1(value);
            // Gives three spellings of each value, such as "center", "CENTER" and "Center".
            for (const QString& spelling : { lower, lower.toUpper(), lower.first(1).toUpper() + lower.sliced(1) }) {
                const QString markup = QString::fromLatin1(body).arg(spelling);
                openAsFile(page, (strict ? strictDoctype : QString()) + html("", markup));
                EXPECT_TRUE(holds(styleOf(page))) << markup.toStdString() << (strict ? " (strict)" : "");
            }
        }
    }

    // The other half of the rule: in a strict page neither the user's "lang=x" nor the author's
    // "title=x" and "dir=rtl" may match the capitals in the markup, so the z-index stays 0.
    CSSStyleSelector::setUserStyle("p[lang=x]{z-index:8}");
    openAsFile(page, strictDoctype + html("p[title=x], p[dir=rtl]{z-index:7}", "<p id=t title=X dir=RTL lang=X>a"));
    EXPECT_EQ(styleOf(page).zIndex(), 0);
    // The user sheet would otherwise stay in force for the documents of later tests.
    CSSStyleSelector::setUserStyle("");
}

// A button's face is grey: its text is black on a page of light text, and a link around it underlines none of it.
TEST(DefaultSheet, AButtonsTextKeepsItsOwnColourAndNoUnderline)
{
    // A disabled button has grey text, and a colour from the author's sheet still replaces the
    // default black. The lines are cut off only at the edge of the button: a U inside it
    // underlines its own text. The last row shows a plain link, which has both the blue and the
    // underline that the button must not take over.
    const struct {
        const char *sheet, *body, *colour;
        int decoration;
    } cases[] = {
        { "body { color: #eee }", "<button id=t>a</button>", "#000000", TextDecoration::None },
        { "", "<a href=x><button id=t>a</button></a>", "#000000", TextDecoration::None },
        { "", "<a href=x><button><b id=t>a</b></button></a>", "#000000", TextDecoration::None },
        { "", "<button disabled id=t>a</button>", "#a0a0a0", TextDecoration::None },
        { "button { color: blue }", "<button id=t>a</button>", "#0000ff", TextDecoration::None },
        { "", "<button><u id=t>a</u></button>", "#000000", TextDecoration::Underline },
        { "", "<a href=x id=t>a</a>", "#0000ff", TextDecoration::Underline },
    };
    ::Test::Page page;
    for (const auto& [sheet, body, colour, decoration] : cases) {
        openAsFile(page, html(QString::fromLatin1(sheet), QString::fromLatin1(body)));
        EXPECT_EQ(colorOf(page), colour) << body;
        EXPECT_EQ(styleOf(page).textDecoration(), decoration) << body;
    }
}

// Padding, so that a page that sets a list's margins still shows its markers.
TEST(DefaultSheet, IndentsListsWithPaddingAndDefinitionsWithAMargin)
{
    const ::Test::Page page(html("ul.m { margin: 0 }",
        "<ul id=ul class=m><li>a</ul><ol id=ol><li>a</ol><dir id=dir><li>a</dir><menu id=menu><li>a</menu>"
        "<dl><dd id=dd>a</dl><div dir=rtl><ul id=rtl><li>a</ul><dl><dd id=rtldd>a</dl></div>"));
    // The author's "margin: 0" for the first list must leave its padding of 40 in place. Inside
    // DIR=RTL the list and the definition get 40 on the right as well as on the left.
    const struct {
        const char* id;
        int paddingLeft, paddingRight, marginLeft, marginRight;
    } cases[] = {
        { "ul", 40, 0, 0, 0 },
        { "ol", 40, 0, 0, 0 },
        { "dir", 40, 0, 0, 0 },
        { "menu", 40, 0, 0, 0 },
        { "dd", 0, 0, 40, 0 },
        { "rtl", 40, 40, 0, 0 },
        { "rtldd", 0, 0, 40, 40 },
    };
    for (const auto& [id, paddingLeft, paddingRight, marginLeft, marginRight] : cases) {
        const RenderStyle& style = styleOf(page, id);
        EXPECT_EQ(style.paddingLeft(), pixels(paddingLeft)) << id;
        EXPECT_EQ(style.paddingRight(), pixels(paddingRight)) << id;
        EXPECT_EQ(style.marginLeft(), pixels(marginLeft)) << id;
        EXPECT_EQ(style.marginRight(), pixels(marginRight)) << id;
    }
}

TEST(ApplyRule, ATableFollowsTheColourOfBody)
{
    ::Test::Page page;
    // Without a DOCTYPE the page is in quirks mode, where the table passes over the blue of the
    // DIV around it and takes the colour of BODY.
    openAsFile(page, "<body id=b text=red><div style='color:blue'><table id=t><tr><td>x</table></div>");
    EXPECT_EQ(colorOf(page), "#ff0000");
    page.element("b")->setAttribute(AttrId::Style, "color:blue");
    EXPECT_EQ(colorOf(page), "#0000ff");
    // Blue is also the colour of the DIV, so only this further change shows that the table still
    // follows BODY and not its parent.
    page.element("b")->setAttribute(AttrId::Style, "color:lime");
    EXPECT_EQ(colorOf(page), "#00ff00");
}

TEST(Imports, LoadFromBehindACommentMarkerAndBadRules)
{
    ::Test::HttpServer server;
    server.serve("/a.css", "b{color:lime}", "text/css");
    ::Test::Page page;
    // The marker is skipped, so the import still counts as the first rule of the sheet. The
    // unknown type "foo" does not spoil the H1 beside it, and the unknown "@x" rule ends at its
    // semicolon. The address given to load() is the base for "a.css".
    page.load(html("<!-- @import url(a.css); h1,foo{color:#f00} @x y; div[data-x]{display:none} "
                   "p{margin:3px;margin:1px bogus} -->",
                  "<h1 id=h>x</h1><div id=d><p id=p><b id=t>x</b></div>"),
        server.url().url());
    EXPECT_EQ(server.requestsFor("/a.css").size(), 1);
    EXPECT_EQ(colorOf(page), "#00ff00");
    EXPECT_EQ(colorOf(page, "h"), "#ff0000");
    // The DIV has no "data-x", so the rule that would hide it must not apply.
    EXPECT_EQ(styleOf(page, "d").display(), EDisplay::Block);
    // "margin:1px bogus" is dropped as a whole and not cut down to its valid first part, so the
    // 3px before it remains on each side.
    EXPECT_EQ(styleOf(page, "p").marginTop(), pixels(3));
    EXPECT_EQ(styleOf(page, "p").marginLeft(), pixels(3));
}

TEST(Imports, ACycleEndsAndTheImportingSheetWins)
{
    ::Test::writeFile("cycle/a.css", "@import 'b.css'; p{color:lime}");
    ::Test::writeFile("cycle/b.css", "@import 'a.css'; p{color:red;z-index:7;width:100}");
    ::Test::Page page;
    // The second round opens the same page again, when both sheets may come straight from the
    // cache and the cycle has to end in that case as well.
    for (const char* source : { "loaded", "cached" }) {
        openAsFile(page, "<link rel=stylesheet href=cycle/a.css><p id=t>x");
        // An imported sheet counts as standing before the rules of the sheet that imports it, so
        // the lime of a.css comes after the red of b.css. The z-index of 7 shows that b.css was
        // read all the same.
        EXPECT_EQ(colorOf(page), "#00ff00") << source;
        EXPECT_EQ(styleOf(page).zIndex(), 7) << source;
        EXPECT_TRUE(styleOf(page).width().isVariable()) << "Imported sheets are strict.";
        // In a cycle each sheet could wait for the other; none may be left waiting once the page
        // is open.
        EXPECT_FALSE(static_cast<CSSStyleSheetImpl*>(page.document()->styleSheets()->item(0))->isLoading());
    }
}

TEST(Imports, EndAtTheDepthLimit)
{
    // The deeper the sheet, the more specific its rule.
    for (int level = 1; level <= 20; ++level) {
        // Level 3 gives "#t#t#t", which outranks the two ids of level 2. The z-index thus names
        // the deepest sheet that was taken in, although imported rules come before those of their
        // importer.
        const QString selector = u"#t"_s.repeated(level);
        ::Test::writeFile(u"%1.css"_s.arg(level),
            u"@import '%1.css'; %2{z-index:%3}"_s.arg(level + 1).arg(selector).arg(level).toLatin1());
    }
    const ::Test::Page page(html("@import '1.css';", "<p id=t>x"));
    // Sheets 1 to 16 apply and the import of 17.css is not followed.
    EXPECT_EQ(styleOf(page).zIndex(), 16);
}

TEST(Imports, EndAtTheCountLimit)
{
    ::Test::writeFile("filler.css", "p{top:0}");
    ::Test::writeFile("last.css", "p{z-index:1}");
    ::Test::writeFile("excess.css", "p{z-index:2}");
    // With 255 fillers, last.css is import number 256 and excess.css number 257. The repeated
    // imports of one file each count towards the limit.
    const ::Test::Page page(
        html(u"@import 'filler.css';"_s.repeated(255) + "@import 'last.css'; @import 'excess.css';", "<p id=t>x"));
    // A value of 2 would mean that the limit let one more through, and 0 that it already stopped
    // last.css.
    EXPECT_EQ(styleOf(page).zIndex(), 1);
}

TEST(Imports, ASheetOutlivesItsDocument)
{
    // Declared outside the block, so that this reference keeps the sheet alive after the page and
    // its document have been destroyed.
    Ref<CSSStyleSheetImpl> sheet;
    {
        const ::Test::Page page(html("@import 'missing.css';", "x"));
        sheet = static_cast<CSSStyleSheetImpl*>(page.document()->styleSheets()->item(0));
    }
    int code = 0;
    // The rule is accepted although there is no document left to load the import through. The
    // sheet must not then count as loading, for nothing would ever end that state.
    sheet->insertRule("@import 'x.css';", 0, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sheet->ownerNode(), nullptr);
    EXPECT_FALSE(sheet->isLoading());
}
