/*
 * Checks attributes, character data and the markup written from a tree, using one fixture under
 * three suite names. A test builds a small tree, edits it through the implementation classes and
 * compares the content, the error code or a log that listeners have filled. Several tests let a
 * change drop the element it works on, or move parts between documents. Objects that must outlive
 * their element are therefore held in a Ref, while raw pointers aren't used after the removal.
 */
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "tests/mirel/dom-core/treefixture.h"

#include <limits>

using namespace DOM;
using namespace Test;

using Attributes = Tree;
using Characters = Tree;
using Markup = Tree;

// The element must hear of a change whichever way it is made: by name, by id or through the node.
// A known name is reported in capitals, while an unknown one keeps its first spelling, so MYNAME
// still reports myName. A null value removes the attribute, an empty one sets it, and removing an
// absent one reports nothing.
TEST_F(Attributes, EveryChangeReachesTheElement)
{
    Control* control = addControl();
    control->setAttribute("hRef", "1");
    control->setAttribute(AttrId::Href, "2");
    control->setAttribute("myName", "3");
    control->setAttribute("MYNAME", "4");
    control->setAttribute(AttrId::Checked, "");
    EXPECT_TRUE(control->getAttributeNode(AttrId::Checked)->specified());
    control->removeAttributeNode(control->getAttributeNode("checked"), code);
    control->removeAttribute("myname");
    control->setAttribute(AttrId::Href, DOMString());
    control->removeAttribute("absent");

    EXPECT_EQ(control->parsed,
        Log({ "HREF=1", "HREF=2", "myName=3", "myName=4", "CHECKED=", "CHECKED removed", "myName removed",
            "HREF removed" }));
    EXPECT_EQ(control->getAttributeCount(), 0u);
}

TEST_F(Attributes, AReplacementKeepsThePlaceAndIsReported)
{
    build("a b");
    element("a")->setAttribute("x", "1");
    element("a")->setAttribute("y", "2");
    logEvents({ EventId::DOMSubtreeModified });
    listen(EventId::DOMAttrModified, [this](Event& event) {
        const auto* change = static_cast<MutationEventImpl*>(event.handle());
        // Writes the kind of change, the name and both values in a row. In "1X3" the 1 stands for
        // a modification, the old value is empty and the new one is 3.
        log.push_back(std::to_string(change->attrChange())
            + textOf(change->attrName() + change->prevValue() + change->newValue()));
    });

    // X replaces x because names match without regard to case. The removal is reported before the
    // addition, and the new node takes place 0, ahead of y.
    const Ref<AttrImpl> attr = document->createAttribute("X");
    const Ref<AttrImpl> replaced = element("a")->setAttributeNode(attr, code);
    attr->setValue("3");
    EXPECT_EQ(takeLog(), Log({ "3x11", "2X", "DOMSubtreeModified a", "1X3" }));
    EXPECT_EQ(element("a")->attributes()->item(0), attr);
    EXPECT_FALSE(replaced->ownerElement());

    // An attribute that still belongs to a can't be given to b, nor be removed through b.
    element("b")->setAttributeNode(attr, code);
    EXPECT_EQ(code, DOMException::INUSE_ATTRIBUTE_ERR);
    element("b")->removeAttributeNode(attr, code);
    EXPECT_EQ(code, DOMException::NOT_FOUND_ERR);
    element("b")->attributes()->setNamedItem(root, code);
    EXPECT_EQ(code, DOMException::HIERARCHY_REQUEST_ERR);
}

TEST_F(Attributes, AStartTagsMapKeepsTheFirstOfADuplicateAndOutlivesItsElement)
{
    const auto map = makeRef<NamedAttrMapImpl>();
    // insertAttr doesn't look for duplicates, so the map gets two ids; the element must hear only
    // of the first.
    for (const char* value : { "1", "2" })
        map->insertAttr(makeRef<AttrImpl>(AttrId::Id, value, document->docPtr()));
    Control* control = addControl();
    control->setAttributeMap(map);
    EXPECT_EQ(control->parsed, Log({ "ID=1" }));

    const Ref<AttrImpl> attr = map->item(0);
    // Control is gone after this, but the map and attribute live on through their references.
    // Changing the value must not reach for the lost element, and the map refuses a new item.
    root->removeChildren();
    attr->setValue("3");
    map->setNamedItem(attr, code);
    EXPECT_EQ(code, DOMException::NOT_FOUND_ERR);
}

TEST_F(Attributes, ALongMapAnswersLikeAShortOne)
{
    // Runs the same lookups on a short map and on one with 20,000 more entries, so that a faster
    // search for long maps can't give other answers.
    for (const int padding : { 0, 20'000 }) {
        build("a");
        ElementImpl* a = element("a");
        for (const char* value : { "first", "second" })
            a->attributes()->insertAttr(makeRef<AttrImpl>("twin", value, document->docPtr()));
        for (int i = 0; i < padding; ++i)
            a->setAttribute(QString::number(i), "");
        a->setAttribute("title", "t");
        EXPECT_EQ(textOf(a->getAttribute("TWIN") + a->getAttribute(AttrId::Title)), "firstt");

        // Removes only the first twin, so the second becomes visible and needs a removal of its
        // own.
        a->removeAttribute("Twin");
        a->setAttributeNode(makeRef<AttrImpl>(AttrId::Title, "u", document->docPtr()), code);
        EXPECT_EQ(textOf(a->getAttribute("twin") + a->getAttribute("title")), "secondu");
        a->removeAttribute("twin");
        EXPECT_FALSE(a->getAttributeNode("twin"));
    }
}

TEST_F(Attributes, AListenerMayDropTheElement)
{
    build("a");
    logEvents({ EventId::DOMSubtreeModified });
    // The listener drops a while setAttribute is still at work, with DOMSubtreeModified still to
    // be sent.
    listenOnce(EventId::DOMAttrModified, [this] { root->removeChildren(); });
    element("a")->setAttribute("x", "1");
    EXPECT_EQ(content(), "");
}

TEST_F(Attributes, OneMadeByAnotherDocumentNamesItsElementInTheElementsDocument)
{
    const auto home = makeRef<HTMLDocumentImpl>();
    const auto other = makeRef<HTMLDocumentImpl>();
    home->open();
    home->write(QStringLiteral("<img>"));
    home->finishParsing();
    const Ref img = static_cast<ElementImpl*>(home->body()->firstChild());
    ASSERT_TRUE(img->hasTag(TagId::Img));
    for (const char* name : { "id", "name" }) {
        const Ref<AttrImpl> attr = other->createAttribute(name);
        attr->setValue(name);
        // The attribute comes from another document, but its value must be registered where the
        // element lives. The change to capitals below is made while it is attached, so the
        // registration has to follow.
        img->setAttributeNode(attr, code);
        EXPECT_EQ(home->namedElements().find(QString::fromLatin1(name)), img) << name;
        attr->setValue(QString::fromLatin1(name).toUpper());
    }
    for (const char* value : { "ID", "NAME" }) {
        EXPECT_EQ(home->namedElements().find(QString::fromLatin1(value)), img) << value;
        EXPECT_FALSE(other->namedElements().mayContain(QString::fromLatin1(value))) << value;
    }
    // Removing the attribute must also take its current value, ID, out of the document's names.
    img->removeAttribute(AttrId::Id);
    EXPECT_EQ(home->namedElements().find(QStringLiteral("ID")), nullptr);
}

TEST_F(Characters, CountsAreClippedAndOffsetsChecked)
{
    // Added to an offset of 2, this wraps around to 1 in 32 bits, so counts must be clipped
    // without forming that sum.
    constexpr uint32_t huge = std::numeric_limits<uint32_t>::max();
    const struct {
        std::function<void(TextImpl*)> edit;
        const char* expected;
        int expectedCode = 0;
    } cases[] = {
        { [&](TextImpl* t) { t->deleteData(2, huge, code); }, "'ab'" },
        { [&](TextImpl* t) { t->replaceData(1, 2, "x", code); }, "'axde'" },
        { [&](TextImpl* t) { t->insertData(5, "x", code); }, "'abcdex'" },
        { [&](TextImpl* t) { t->appendData(t->substringData(3, huge, code)); }, "'abcdede'" },
        { [&](TextImpl* t) { t->setNodeValue(DOMString(), code); }, "''" },
        { [&](TextImpl* t) { t->splitText(2, code); }, "'ab' 'cde'" },
        { [&](TextImpl* t) { t->insertData(6, "x", code); }, "'abcde'", DOMException::INDEX_SIZE_ERR },
        { [&](TextImpl* t) { t->splitText(huge, code); }, "'abcde'", DOMException::INDEX_SIZE_ERR },
    };
    for (const auto& [edit, expected, expectedCode] : cases) {
        build("'abcde'");
        // A string taken before the edit must keep its text, so an edit may not write into shared
        // data.
        const DOMString before = text("'abcde'")->data();
        edit(text("'abcde'"));
        EXPECT_EQ(content(), expected);
        EXPECT_EQ(code, expectedCode) << expected;
        EXPECT_EQ(textOf(before), "abcde");
    }
}

TEST_F(Characters, ChangesAreReportedToWhoeverListens)
{
    build("'a'");
    TextImpl* changing = text("'a'");
    logEvents({ EventId::DOMSubtreeModified });
    changing->appendData("b");
    // Setting the same text again reports nothing.
    changing->setData(changing->data());
    EXPECT_EQ(takeLog(), Log({ "DOMSubtreeModified 'ab'" }));

    listen(EventId::DOMCharacterDataModified, [this](Event& event) {
        const auto* change = static_cast<MutationEventImpl*>(event.handle());
        log.push_back(textOf(change->prevValue() + ">" + change->newValue()));
    });
    changing->appendData("c");
    EXPECT_EQ(takeLog(), Log({ "ab>abc", "DOMSubtreeModified 'abc'" }));
}

TEST_F(Characters, ARefusedSplitLosesNoText)
{
    struct OneChildOnly : Control {
        using Control::Control;
        // Accepts a first child and refuses a second, which is what a split has to add. The text
        // must be shortened only once the new node has found its place.
        bool childAllowed(NodeImpl*) override { return !hasChildNodes(); }
    };
    const auto parent = makeRef<OneChildOnly>(document->docPtr());
    const Ref<TextImpl> child = document->createTextNode("abc");
    parent->addChild(child);
    EXPECT_FALSE(child->splitText(1, code));
    EXPECT_EQ(code, DOMException::HIERARCHY_REQUEST_ERR);
    EXPECT_EQ(childrenOf(parent.get()), "'abc'");
}

TEST_F(Markup, EscapesTextAndKeepsEverythingReadable)
{
    const auto html = makeRef<HTMLDocumentImpl>();
    const Ref<ElementImpl> div = html->createHTMLElement("div");
    // Returns what addChild gives back, here the new element, so that children can be added to it
    // directly.
    const auto add = [&](NodeImpl* parent, const char* tag) { return parent->addChild(html->createHTMLElement(tag)); };
    div->addChild(html->createTextNode("a<b & c"));
    NodeImpl* bold = add(div, "b");
    static_cast<ElementImpl*>(bold)->setAttribute("title", "x\"y");
    bold->addChild(html->createTextNode("z"));
    // The output leaves out div's own tag. Quotes are escaped in attribute values.
    EXPECT_EQ(div->toHTML(), "a&lt;b &amp; c<B TITLE=\"x&quot;y\">z</B>");

    div->removeChildren();
    add(div, "div");
    add(div, "br");
    div->addChild(html->createComment("%1<"));
    add(div, "script")->addChild(html->createTextNode("a<b"));
    // An empty DIV still gets its end tag, but BR has none. Comments and scripts are written as
    // they are, and the %1 must not be taken for a placeholder.
    EXPECT_EQ(div->toHTML(), "<DIV></DIV><BR><!--%1<--><SCRIPT>a<b</SCRIPT>");

    build("e('t') div");
    node("div")->addChild(document->createCDATASection("<"));
    root->addChild(document->createElement("p"));
    // Outside an HTML document names keep their case, an empty element closes itself and a CDATA
    // section isn't escaped.
    EXPECT_EQ(root->toHTML(), "<e>t</e><div><![CDATA[<]]></div><p />");
}

TEST_F(Markup, TheDumpWritesALineForEachTagAndText)
{
    build("a('t' b)");
    element("a")->setAttribute("k", "v");
    // Capturing must start before the dump, which goes to stderr. Each level is indented by two
    // spaces after the debug prefix.
    testing::internal::CaptureStderr();
    node("a")->printTree();
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), "debug: <a k=\"v\">\ndebug:   't'\ndebug:   <b />\ndebug: </a>\n");
}
