/*
 * Drives the typed HTML element handles through content, style, focus, form and table calls, and
 * checks each effect in the tree, the layout or the focused node. Tests that look at boxes or
 * focus load a Page, since they need a view; the others parse markup into a bare document. Several
 * keep a collection or a part across a change to show that it follows the tree. Expected trees are
 * written in a short notation, as in tbody(tr(td('x'))).
 */
#include "mirel/dom-api/htmldocument.h"
#include "mirel/dom-api/htmlembeddedelements.h"
#include "mirel/dom-api/htmlformelements.h"
#include "mirel/dom-api/htmlstructureelements.h"
#include "mirel/dom-api/htmltableelements.h"
#include "mirel/dom-api/htmltextelements.h"
#include "mirel/html/htmlelementimpl.h"
#include "tests/support/handles.h"
#include "tests/support/page.h"
#include "tests/support/tree.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Test;

namespace {

TEST(HTMLElementHandle, ReplacesItsContent)
{
    const HTMLDocument document = parse("<div id=d>old</div><table id=t><tr><td>x</table>");
    const HTMLElement div = document.getElementById("d");
    div.setInnerHTML("<b>x</b>y");
    EXPECT_EQ(childrenOf(div), "b('x') 'y'");
    EXPECT_EQ(textOf(div.innerText()), "xy");
    // The change is made deep in the subtree, so innerText has to gather the text again rather
    // than return what it gave before.
    div.firstChild().firstChild().setNodeValue("z");
    EXPECT_EQ(textOf(div.innerText()), "zy");
    // Here the markup characters are plain text: the result is one text node, not an i element.
    div.setInnerText("<i>");
    EXPECT_EQ(childrenOf(div), "'<i>'");
    div.setInnerHTML("");
    EXPECT_FALSE(div.hasChildNodes());

    const HTMLElement table = document.getElementById("t");
    // A table and a null handle refuse both setters with the same code, and the check after the
    // loop shows that the refused calls left the table's content alone. The tbody there was added
    // by the parser.
    for (const HTMLElement& refusing : { table, HTMLElement() }) {
        EXPECT_THROWN(refusing.setInnerHTML("a"), "DOM 7");
        EXPECT_THROWN(refusing.setInnerText("a"), "DOM 7");
    }
    EXPECT_EQ(childrenOf(table), "tbody(tr(td('x')))");
}

TEST(HTMLElementHandle, AddedStylePropertiesShow)
{
    const Page page("<body><div id=d style='height: 10px'></div>");
    const HTMLElement div = page.part()->htmlDocument().getElementById("d");
    // The width without the property has to be read first, as it is what the box must return to
    // after the removal.
    const int fullWidth = page.box("d").width();
    div.addCSSProperty("width", "30px");
    EXPECT_EQ(page.box("d").width(), 30);
    div.removeCSSProperty("width");
    EXPECT_EQ(page.box("d").width(), fullWidth);
}

TEST(HTMLElementHandle, TheTextOfTitleAndScriptIsTheirContent)
{
    const HTMLDocument document = parse("<title id=t>Hi</title>");
    const HTMLTitleElement title = document.getElementById("t");
    EXPECT_EQ(textOf(title.text()), "Hi");
    // The title now has two text nodes, and text() joins them: "Hi" + "gh" gives "High". Setting
    // the text afterwards leaves a single node in their place.
    title.appendChild(document.createTextNode("gh"));
    EXPECT_EQ(textOf(title.text()), "High");
    title.setText("Low");
    EXPECT_EQ(treeOf(Node(title).handle()), "TITLE(id=t \"Low\")");

    const HTMLScriptElement script = document.createElement("script");
    script.setText("f()");
    EXPECT_EQ(childrenOf(script), "'f()'");
    EXPECT_EQ(textOf(script.text()), "f()");
}

TEST(HTMLElementHandle, OnlyTheFocusedElementCanBlur)
{
    const Page page("<a id=a href=x>a</a><input id=i>");
    const HTMLAnchorElement anchor = Node(page.element("a"));
    const HTMLInputElement input = Node(page.element("i"));
    anchor.focus();
    // The input doesn't have the focus, so its blur must not take it away from the anchor.
    input.blur();
    EXPECT_EQ(page.document()->focusNode(), page.element("a"));
    anchor.blur();
    EXPECT_EQ(page.document()->focusNode(), nullptr);

    // The temporary document is gone after this line, so both calls run on an element without one.
    // They pass if they simply return.
    const HTMLAnchorElement orphan = HTMLDocument().createElement("a");
    orphan.focus();
    orphan.blur();
}

// The focus stays where it was, and no focus event comes, when a script asks for it on a disabled control.
TEST(HTMLElementHandle, ADisabledControlTakesNoFocus)
{
    const Page page("<form><input id=i disabled><textarea id=t disabled></textarea><select id=s disabled></select>"
                    "<input id=c type=checkbox disabled></form><a id=a href=x>a</a>"
                    "<input id=e>");
    int focusEvents = 0;
    // The listeners sit on the disabled controls alone, so the anchor taking the focus below isn't
    // counted.
    for (const char* id : { "i", "t", "s", "c" })
        page.element(id)->addEventListener(EventId::DOMFocusIn, makeListener([&](Event&) { ++focusEvents; }), false);
    // The anchor gets the focus first, so that a control wrongly taking it would show as a change.
    const HTMLAnchorElement anchor = Node(page.element("a"));
    anchor.focus();
    HTMLInputElement(Node(page.element("i"))).focus();
    HTMLTextAreaElement(Node(page.element("t"))).focus();
    HTMLSelectElement(Node(page.element("s"))).focus();
    HTMLInputElement(Node(page.element("c"))).focus();
    EXPECT_EQ(page.document()->focusNode(), page.element("a"));
    EXPECT_EQ(focusEvents, 0);

    const HTMLInputElement enabled = Node(page.element("e"));
    enabled.focus();
    EXPECT_EQ(page.document()->focusNode(), page.element("e"));
    // The anchor has to take the focus back before the second attempt; otherwise the input would
    // still hold it from before and the check would say nothing about disabling.
    enabled.setDisabled(true);
    anchor.focus();
    enabled.focus();
    EXPECT_EQ(page.document()->focusNode(), page.element("a"));
}

TEST(FormHandles, StateIsApartFromTheMarkup)
{
    const HTMLDocument document
        = parse("<form id=f><input id=i value=v><input id=c type=checkbox checked><textarea id=t>a</textarea></form>");
    const HTMLInputElement input = document.getElementById("i");
    const HTMLInputElement box = document.getElementById("c");
    const HTMLTextAreaElement area = document.getElementById("t");
    // The setters change the current state, while the defaults go on showing the markup. The
    // joined string below reads "n" and "v" for the input, then "b" and "a" for the text area.
    input.setValue("n");
    input.setTabIndex(70000);
    box.setChecked(false);
    area.setValue("b");
    EXPECT_EQ(textOf(input.value() + input.defaultValue() + area.value() + area.defaultValue()), "nvba");
    // The index wraps at 65536, so 70000 comes back as 70000 - 65536 = 4464. No tabindex attribute
    // is written.
    EXPECT_EQ(input.tabIndex(), 4464);
    EXPECT_TRUE(input.getAttribute("tabindex").isNull());
    EXPECT_FALSE(box.checked());
    EXPECT_TRUE(box.defaultChecked());

    const HTMLFormElement form = input.form();
    EXPECT_EQ(form.length(), 3);
    EXPECT_EQ(form.elements().namedItem("t"), area);
}

TEST(FormHandles, TheOptionsAreLive)
{
    const HTMLDocument document = parse("<select id=s><option value=''>a<option value=b selected>b</select>");
    const HTMLSelectElement select = document.getElementById("s");
    // The collection is fetched once, before the changes, and must show the added option without
    // being asked for again.
    const HTMLCollection options = select.options();
    ASSERT_EQ(options.length(), 2u);
    const HTMLOptionElement added = document.createElement("option");
    select.add(added, options.item(1));
    EXPECT_EQ(options.item(1), added);
    EXPECT_THROWN(added.setIndex(0), "DOM 7");

    // A null value selects nothing new. The selection stays on option b, whose index went from 1
    // to 2 when the new option was inserted before it.
    select.setValue(DOMString());
    EXPECT_EQ(select.selectedIndex(), 2);
    select.setValue("");
    EXPECT_EQ(select.selectedIndex(), 0);
    // Removing the first option moves the added one from index 1 to 0 and leaves two of the three.
    select.remove(0);
    EXPECT_EQ(added.index(), 0);
    EXPECT_EQ(select.length(), 2);
}

TEST(FormHandles, ALabelHasTheFormOfItsControl)
{
    const HTMLDocument document = parse("<form id=f><input id=in><b id=bold></b></form><input id=out><label id=l>");
    const HTMLLabelElement label = document.getElementById("l");
    // The label finds its form through the element it names, and these fail for different reasons:
    // "bold" is inside the form but is no control, and "out" is a control outside any form.
    for (const char* target : { "", "missing", "bold", "out" }) {
        label.setHtmlFor(target);
        EXPECT_TRUE(label.form().isNull()) << target;
    }
    label.setHtmlFor("in");
    EXPECT_EQ(label.form(), document.getElementById("f"));
}

TEST(TableHandles, ThePartsFollowTheChildren)
{
    const HTMLDocument document = parse("<table id=t><tr><td>x</table>");
    const HTMLTableElement table = document.getElementById("t");
    const HTMLElement head = table.createTHead();
    // Asking again returns the existing head instead of adding a second one.
    EXPECT_EQ(table.createTHead(), head);
    table.createTFoot();
    table.createCaption();

    // A null caption is ignored, so the existing one stays. The loop expects the same of the head
    // and foot for a null node and for an element of the wrong kind.
    table.setCaption({});
    for (const Node& wrong : { Node(), Node(document.createElement("tbody")) }) {
        table.setTHead(wrong);
        table.setTFoot(wrong);
    }
    table.setTFoot(head);
    EXPECT_EQ(table.tHead(), head);
    // Caption, head and foot stand in table order before the body, although the caption was
    // created last.
    EXPECT_EQ(childrenOf(table), "caption thead tfoot tbody(tr(td('x')))");

    // The head is taken out by a plain tree call, and tHead() must notice. A thead from another
    // document is then refused, but the removed one can be put back.
    table.removeChild(head);
    EXPECT_TRUE(table.tHead().isNull());
    table.setTHead(HTMLDocument().createElement("thead"));
    EXPECT_TRUE(table.tHead().isNull());
    table.setTHead(head);
    table.deleteCaption();
    table.deleteTFoot();
    EXPECT_EQ(childrenOf(table), "thead tbody(tr(td('x')))");
}

TEST(TableHandles, RowsAndCellsGoByIndex)
{
    const HTMLDocument document = parse("<table id=t><thead><tr><td>h</thead><tr><td>x</table>");
    const HTMLTableElement table = document.getElementById("t");
    const HTMLTableSectionElement body = table.tBodies().item(0);
    // Index -1 appends the row to the last section. The head holds row 0 and the body's old row is
    // 1, so the new row is 2 in the table and 1 within its section.
    const HTMLTableRowElement row = table.insertRow(-1);
    // Taken while the row is still empty, this collection must show the cells inserted later.
    const HTMLCollection cells = row.cells();
    row.insertCell(0);
    const HTMLTableCellElement cell = row.insertCell(1);
    EXPECT_EQ(cells.item(1), cell);
    EXPECT_EQ(cell.cellIndex(), 1);
    EXPECT_EQ(row.rowIndex(), 2);
    EXPECT_EQ(row.sectionRowIndex(), 1);
    EXPECT_THROWN(row.setCells(cells), "DOM 7");
    EXPECT_THROWN(HTMLTableCellElement().setCellIndex(0), "DOM 7");

    // With three rows, index 9 is out of range: inserting returns null, deleting does nothing, and
    // neither throws.
    EXPECT_TRUE(table.insertRow(9).isNull());
    table.deleteRow(9);
    EXPECT_EQ(table.rows().length(), 3u);
    // This removes the row with 'x', so the body's remaining row is the inserted one, with one of
    // its two cells left after the next call.
    body.deleteRow(0);
    row.deleteCell(0);
    EXPECT_EQ(body.rows().length(), 1u);
    EXPECT_EQ(childrenOf(body), "tr(td)");
}

} // namespace
