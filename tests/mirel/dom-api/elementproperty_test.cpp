/*
 * Checks the table that lets element properties be found, read and written by name, and the typed
 * handles for HTML elements. The reflection test walks all tags and properties of the table and
 * writes sample values, comparing the attribute stored on the element with the value read back.
 * Other tests use the same entries on null handles and on elements whose document is gone. The
 * last one offers an element of each tag to the full list of handles and expects exactly the one
 * that belongs to it, or none.
 */
#include "mirel/dom-api/elementproperty.h"

#include "mirel/dom-api/htmldocument.h"
#include "mirel/dom-api/htmlembeddedelements.h"
#include "mirel/dom-api/htmlformelements.h"
#include "mirel/dom-api/htmlstructureelements.h"
#include "mirel/dom-api/htmltableelements.h"
#include "mirel/dom-api/htmltextelements.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementfactory.h"
#include "mirel/html/htmlelementimpl.h"
#include "tests/support/handles.h"
#include "tests/support/tree.h"

#include <QHash>
#include <gtest/gtest.h>

#include <vector>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

namespace {

using Kind = ElementProperty::Kind;

// Relies on the identifiers of HTML tags running from 1 without a gap, since the loop ends at the
// first one that is no HTML tag.
std::vector<TagId> allTags()
{
    std::vector<TagId> tags;
    for (uint16_t id = 1; isHTMLTag(TagId(id)); ++id)
        tags.push_back(TagId(id));
    return tags;
}

// The element does not keep its document alive. A caller that passes a temporary gets an element
// without one, which the test for outliving elements makes use of.
HTMLElement create(const HTMLDocument& document, TagId tag)
{
    return createHTMLElement(document.handle()->docPtr(), tag, nullptr);
}

// Turns a value of any kind into text that can be compared. Booleans and integers both become
// numbers, true being "1". Strings are quoted, so that an empty one, shown as "", differs from a
// null one.
std::string show(const ElementProperty::Value& value)
{
    return std::visit(
        []<class T>(const T& held) -> std::string {
            if constexpr (std::is_scalar_v<T>)
                return std::to_string(held);
            else if constexpr (std::is_same_v<T, DOMString>)
                return held.isNull() ? "null" : '"' + textOf(held) + '"';
            else
                return held.isNull() ? "null" : "object";
        },
        value);
}

// Cuts the node name off the tree text, which leaves the attributes in parentheses, or "()" for an
// element without any.
std::string attributesOf(const HTMLElement& element)
{
    return treeOf(element.handle()).substr(element.nodeName().length());
}

// Most properties are the attribute's name with some capitals, so lower case is enough; the table
// holds those that differ further, such as htmlFor for "for". A new property with an irregular
// name needs an entry here.
std::string attributeNameFor(QLatin1StringView property)
{
    static const QHash<QString, QString> irregular = { { "className", "class" }, { "htmlFor", "for" },
        { "httpEquiv", "http-equiv" }, { "acceptCharset", "accept-charset" }, { "ch", "char" }, { "chOff", "charoff" },
        { "defaultValue", "value" }, { "defaultChecked", "checked" }, { "defaultSelected", "selected" } };
    return irregular.value(property, QString(property).toLower()).toStdString();
}

// Writes each sample of the property's kind and checks both the stored attribute and the value
// read back. The element must come without attributes, since the first check expects the default
// and the later ones compare the complete attribute list. A null stored text means that the
// attribute has to be gone, as after writing false or a null string.
void expectReflection(const HTMLElement& element, const ElementProperty& property)
{
    const struct {
        ElementProperty::Value value;
        const char* stored;
    } writes[] = {
        { DOMString("../A b"), "../A b" },
        { DOMString(""), "" },
        { DOMString(), nullptr },
        { true, "" },
        { false, nullptr },
        { 2, "2" },
        { -70000, "-70000" },
    };
    const std::string name = attributeNameFor(property.name);
    SCOPED_TRACE(textOf(element.nodeName()) + ' ' + name);
    EXPECT_EQ(show(property.get(element)), property.kind == Kind::Text ? "null" : "0");
    for (const auto& [value, stored] : writes) {
        // Compares the position of the held type in the variant with the kind, so the two must
        // keep the same order.
        if (Kind(value.index()) != property.kind)
            continue;
        property.set(element, value);
        // Comparing the whole list also shows that no other attribute was written.
        EXPECT_EQ(attributesOf(element), stored ? '(' + name + '=' + stored + ')' : "()");
        EXPECT_EQ(show(property.get(element)), show(value));
    }
}

TEST(ElementProperties, EachReflectsItsOwnAttributeAndNoOther)
{
    const HTMLDocument document;
    for (const TagId tag : allTags()) {
        for (const auto properties : { commonElementProperties(), specificElementProperties(tag) }) {
            for (const ElementProperty& property : properties) {
                // Properties without an attribute are computed in some other way and have nothing
                // to reflect. The others each get a new element.
                if (property.attribute != AttrId::None)
                    expectReflection(create(document, tag), property);
            }
        }
    }
}

TEST(ElementProperties, AreFoundByTagAndExactName)
{
    // The same name can differ in kind: width is a number on pre, where "80px" reads as 0, but
    // text on hr. Names are matched exactly, so "noshade" finds nothing. For a boolean only the
    // presence of the attribute counts, which makes disabled=false read as 1.
    const struct {
        const char *markup, *name, *expected;
    } cases[] = {
        { "<pre id=e width=80>", "width", "80" },
        { "<pre id=e width=80px>", "width", "0" },
        { "<hr id=e width=80>", "width", "\"80\"" },
        { "<hr id=e noshade>", "noShade", "1" },
        { "<hr id=e noshade>", "noshade", "none" },
        { "<input id=e disabled=false>", "disabled", "1" },
        { "<input id=e>", "tabIndex", "-1" },
        { "<a id=e>", "tabIndex", "0" },
        { "<input id=e type=RADIO>", "type", "\"radio\" read-only" },
        { "<select id=e multiple></select>", "type", "\"select-multiple\" read-only" },
        { "<select><option>a<option id=e>b</select>", "index", "1 read-only" },
        { "<form><object id=e></object></form>", "form", "object read-only" },
        { "<style id=e>p {}</style>", "sheet", "object read-only" },
        { "<link id=e>", "sheet", "null read-only" },
        { "<script id=e for=x></script>", "htmlFor", "null" },
        { "<b id=e class=c>", "className", "\"c\"" },
        { "<b id=e align=left>", "align", "none" },
    };
    for (const auto& [markup, name, expected] : cases) {
        const HTMLDocument document = parse(markup);
        const HTMLElement element = document.getElementById("e");
        const ElementProperty* found = findElementProperty(element.tagId(), QString(name));
        EXPECT_EQ(found ? show(found->get(element)) + (found->isReadOnly() ? " read-only" : "") : "none", expected)
            << markup;
    }
}

TEST(ElementProperties, AreEmptyOnANullHandle)
{
    for (const TagId tag : allTags()) {
        for (const ElementProperty& property : specificElementProperties(tag)) {
            const ElementProperty::Value value = property.get({});
            // Without an element, numbers and booleans read as 0 and the other kinds as null.
            // Writing the value back afterwards has nothing to compare; it only has to return.
            const bool isScalar = property.kind == Kind::Boolean || property.kind == Kind::Integer;
            EXPECT_EQ(show(value), isScalar ? "0" : "null") << property.name.data();
            if (!property.isReadOnly())
                property.set({}, value);
        }
    }
}

TEST(ElementProperties, WorkOnAnElementThatOutlivesItsDocument)
{
    for (const TagId tag : allTags()) {
        // The temporary document is gone at the end of this statement, which the assertion after
        // it confirms.
        const HTMLElement orphan = create(HTMLDocument(), tag);
        ASSERT_TRUE(orphan.ownerDocument().isNull());
        for (const ElementProperty& property : specificElementProperties(tag)) {
            // Reflection gets a new element for each property, because attributes left by the one
            // before would upset its checks. The remaining properties are only read and, where
            // allowed, written back on the shared orphan.
            if (property.attribute != AttrId::None)
                expectReflection(create(HTMLDocument(), tag), property);
            else if (const ElementProperty::Value value = property.get(orphan); !property.isReadOnly())
                property.set(orphan, value);
        }
    }
}

// The short names of the specific handles that accept the node, in upper case.
QString handlesAccepting(const Node& node)
{
    QString names;
// Tries to narrow the node to each handle in the list. Each one that accepts it adds its name, so
// a node accepted by two handles gives a joined text that matches no expected name.
#define ADD_IF_ACCEPTED(Name, PROPERTIES) names += Name(node).isNull() ? "" : #Name;
    MIREL_ELEMENT_HANDLES(ADD_IF_ACCEPTED)
    return names.remove("HTML").remove("Element").toUpper();
}

TEST(ElementHandles, EachTagIsAcceptedByItsOwnHandleAlone)
{
    // Only handles whose name differs from the tag are listed: HTMLAnchorElement is shortened to
    // ANCHOR, which belongs to A. Any other tag is expected to have a handle of its own name.
    const QHash<QString, QString> namedOtherwise = { { "A", "ANCHOR" }, { "CAPTION", "TABLECAPTION" },
        { "COL", "TABLECOL" }, { "COLGROUP", "TABLECOL" }, { "DEL", "MOD" }, { "INS", "MOD" }, { "DIR", "DIRECTORY" },
        { "DL", "DLIST" }, { "OL", "OLIST" }, { "UL", "ULIST" }, { "H1", "HEADING" }, { "H2", "HEADING" },
        { "H3", "HEADING" }, { "H4", "HEADING" }, { "H5", "HEADING" }, { "H6", "HEADING" }, { "IMG", "IMAGE" },
        { "P", "PARAGRAPH" }, { "Q", "QUOTE" }, { "TBODY", "TABLESECTION" }, { "THEAD", "TABLESECTION" },
        { "TFOOT", "TABLESECTION" }, { "TD", "TABLECELL" }, { "TH", "TABLECELL" }, { "TR", "TABLEROW" } };
    // Tags without a handle of their own. A tag added to the engine fails this test until it has a
    // matching handle or an entry in one of the two lists.
    const QStringList withoutHandle
        = u"ABBR ACRONYM ADDRESS B BDO BIG CENTER CITE CODE DD DFN DT EM EMBED I KBD KEYGEN "
          "-WANDBLOCK LAYER LISTING NOEMBED NOFRAMES NOSCRIPT NOLAYER PLAIN S SAMP SMALL "
          "SPAN STRIKE STRONG SUB SUP TT U VAR"_s.split(u' ');
    const HTMLDocument document;
    const Document xmlDocument;
    for (const TagId tag : allTags()) {
        const QString name = tagName(tag);
        const QString expected = withoutHandle.contains(name) ? QString() : namedOtherwise.value(name, name);
        EXPECT_EQ(handlesAccepting(create(document, tag)).toStdString(), expected.toStdString());
        // The name alone is not enough: an element called the same in a plain XML document is
        // accepted by none.
        EXPECT_TRUE(handlesAccepting(xmlDocument.createElement(name.toLower())).isEmpty()) << name.toStdString();
    }
    for (const Node& node : { Node(), Node(document), Node(document.createTextNode("a")) })
        EXPECT_TRUE(handlesAccepting(node).isEmpty());
}

} // namespace
