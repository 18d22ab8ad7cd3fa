/*
 * Checks how a document picks its parse mode, names its elements, restores the state of controls
 * and moves the focus. `Documents` and `Focus` are two suite names for one fixture, `Tree`, of
 * which each test gets a fresh instance. Tests that move the focus compare the document's focus
 * node with the flags of the nodes and the logged events.
 */
#include "mirel/dom-core/domimplementationimpl.h"
#include "tests/mirel/dom-core/treefixture.h"

using namespace DOM;
using namespace Test;
using namespace Qt::StringLiterals;

using Documents = Tree;
using Focus = Tree;

TEST_F(Documents, TheDeclarationChoosesTheParseMode)
{
    using Mode = DocumentImpl::ParseMode;
    // Starts with a space and brings its own quotes, since it fills %2 directly behind the public
    // identifier; an empty address leaves the declaration without a system identifier.
    const QString strictDtd = uR"( "http://www.w3.org/TR/html4/strict.dtd")"_s;
    const QString looseDtd = uR"( "http://www.w3.org/TR/html4/loose.dtd")"_s;
    const auto doctype = [](const char* name, const QString& address = {}) {
        return uR"(<!DOCTYPE html PUBLIC "-//W3C//DTD %1//EN"%2><html>)"_s.arg(QString::fromLatin1(name), address);
    };
    const struct {
        QString text;
        Mode expected;
    } cases[] = {
        { u"plain text"_s, Mode::Compat },
        { u"<html>"_s, Mode::Unknown },
        { doctype("HTML 3.2 Final"), Mode::Unknown },
        { doctype("HTML 4.01 Transitional", looseDtd), Mode::Transitional },
        { doctype("HTML 4.01 Transitional"), Mode::Compat },
        { doctype("HTML 4.01 Transitional", strictDtd), Mode::Strict },
        { doctype("HTML 4.01", strictDtd), Mode::Strict },
        { doctype("HTML 4.01", looseDtd), Mode::Compat },
        { doctype("HTML 4.01"), Mode::Compat },
        { doctype("ISO 15445:1999", strictDtd), Mode::Strict },
        { uR"(<?xml version="1.0"?>)"_s + doctype("XHTML 1.0 Transitional"), Mode::Strict },
        { uR"(<!doctype "//dtd>)"_s, Mode::Unknown },
    };
    for (const auto& [text, expected] : cases) {
        document->determineParseMode(text);
        EXPECT_EQ(document->parseMode(), expected) << qPrintable(text);
    }
}

TEST_F(Documents, OnlyTheXhtmlNamespaceMakesHtmlElements)
{
    constexpr char xhtml[] = "http://www.w3.org/1999/xhtml";
    EXPECT_TRUE(document->createElementNS(xhtml, "h:P")->hasTag(TagId::P));
    for (const char* name : { "blink", ":p", "embed" })
        EXPECT_TRUE(document->createElementNS(xhtml, name)->isXMLElementNode()) << name;
    EXPECT_TRUE(document->createElementNS("urn:other", "p")->isXMLElementNode());
    EXPECT_TRUE(document->implementation()->hasFeature("HTML", DOMString()));
    EXPECT_FALSE(document->implementation()->hasFeature("html", "2.0"));
}

TEST_F(Documents, ElementNamesNeverWrapIntoHtmlIdentifiers)
{
    EXPECT_EQ(document->elementId("div"), TagId::Div);
    const TagId upperCase = document->elementId("DIV");
    EXPECT_TRUE(isForeignTag(upperCase));
    // 66000 different names are more than 16 bits can number, so identifiers of that width that
    // started over would reach the HTML ones.
    for (int i = 0; i < 66000; ++i)
        ASSERT_TRUE(isForeignTag(document->elementId(QString::number(i))));
    EXPECT_EQ(document->elementId("DIV"), upperCase);
    EXPECT_EQ(textOf(document->elementName(upperCase)), "DIV");
    EXPECT_EQ(textOf(document->elementName(TagId::Div)), "div");
}

TEST_F(Documents, AControlRegistersOnceAndLeavesWhenFreed)
{
    document->setRestoreState({ u"a"_s, u"b"_s });
    Control* first = addControl();
    Control* second = addControl();
    second->setAttribute(AttrId::Value, "second");
    EXPECT_EQ(document->registerElement(first), "a");
    // Registering again gives null and uses up no saved state: "b" is still there for the second
    // control.
    EXPECT_TRUE(document->registerElement(first).isNull());
    EXPECT_EQ(document->registerElement(second), "b");
    root->removeChild(first, code);
    EXPECT_EQ(document->state(), QStringList { u"second"_s });
}

TEST_F(Focus, TabOrderIsNoIndexThenUpwardsThenZero)
{
    std::vector<ElementImpl*> controls;
    for (const int16_t tabIndex : { -1, 32767, 0, 1, -1, 1, -5 }) {
        controls.push_back(addControl());
        controls.back()->setTabIndex(tabIndex);
    }
    controls[0]->addChild(makeRef<Control>(document->docPtr()));

    EXPECT_EQ(document->findHighestTabIndex(), 32767);

    for (const bool forward : { true, false }) {
        std::string order;
        for (ElementImpl* at = nullptr; (at = document->findNextLink(at, forward));)
            order += std::to_string(at->nodeIndex());
        // Controls 0 and 4 have -1, the value for no index, then come 3 and 5 with 1, control 1
        // with 32767 and control 2 with 0; equals keep tree order. Control 6, at -5, is reached in
        // neither direction, and the control nested in the first adds no stop.
        EXPECT_EQ(order, forward ? "043512" : "215340");
    }
}

TEST_F(Focus, HandlersMayMoveIt)
{
    build("a b c");
    logEvents({ EventId::DOMFocusIn, EventId::DOMFocusOut });
    document->setFocusNode(element("a"));
    listenOnce(EventId::DOMFocusOut, [this] { document->setFocusNode(element("c")); });
    // The handler runs while the focus is leaving "a" and gives it to "c". The outer call must
    // then give up on "b": going on would take the focus from "c" and log two more events.
    document->setFocusNode(element("b"));
    EXPECT_EQ(takeLog(), Log({ "DOMFocusIn a", "DOMFocusOut a", "DOMFocusIn c" }));
    EXPECT_EQ(document->focusNode(), node("c"));
    EXPECT_TRUE(node("c")->focused() && !node("a")->focused() && !node("b")->focused());

    listenOnce(EventId::DOMFocusIn, [this] { document->setFocusNode(nullptr); });
    document->setFocusNode(element("a"));
    EXPECT_FALSE(document->focusNode() || node("a")->focused());
}

TEST_F(Focus, LeavesSilentlyWithARemovedSubtree)
{
    build("a(b)");
    // Keeps the element alive after its removal, so that its flag can still be read.
    const Ref<ElementImpl> focused = element("b");
    document->setFocusNode(focused);
    logEvents({ EventId::DOMFocusOut });
    root->removeChildren();
    EXPECT_FALSE(document->focusNode() || focused->focused());
    EXPECT_EQ(takeLog(), Log());

    // Nothing here holds the new element once the statement ends, and the document must not be
    // left pointing at it.
    document->setFocusNode(document->createElement("unheld"));
    EXPECT_FALSE(document->focusNode());
}
