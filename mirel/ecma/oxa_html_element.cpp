// The wrapper of an HTML element: the properties of DOM::ElementProperty, the methods, and controls by name or index.
#include "mirel/ecma/oxa_html.h"

#include "mirel/dom-api/elementproperty.h"
#include "mirel/dom-api/htmlformelements.h"
#include "mirel/dom-api/htmltableelements.h"
#include "mirel/dom-api/htmltextelements.h"
#include "mirel/dom-api/text.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_css.h"
#include "mirel/ecma/oxa_location.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/html/htmlcollectionimpl.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlgenericformelementimpl.h"
#include "mirel/html/htmlselectelementimpl.h"
#include "mirel/html/htmltableelementimpl.h"
#include "mirel/limits.h"
#include "mirel/mirel_part.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <variant>

namespace Oxa {

namespace {

using DOM::DOMString;
using DOM::ElementProperty;
using DOM::HTMLAnchorElement;
using DOM::HTMLFormElement;
using DOM::HTMLInputElement;
using DOM::HTMLOptionElement;
using DOM::HTMLSelectElement;
using DOM::HTMLTableElement;
using DOM::HTMLTableRowElement;
using DOM::HTMLTableSectionElement;
using DOM::HTMLTextAreaElement;
using DOM::TagId;

using PropertyIndex = std::unordered_map<Identifier, const ElementProperty*>;

// Maps each name to the address of its table row. The tag's specific rows come first and
// try_emplace keeps the first entry, so a specific property hides a common one of the same name.
PropertyIndex indexProperties(TagId tag)
{
    PropertyIndex index;
    for (const auto properties : { DOM::specificElementProperties(tag), DOM::commonElementProperties() }) {
        for (const ElementProperty& property : properties)
            index.try_emplace(UString(QString(property.name)), &property);
    }
    return index;
}

// The properties that replace the element's content with a script's text.
bool putsContent(TagId tag, const ElementProperty& property)
{
    // tryPut() measures these by the children they leave behind, not by the length of the text.
    if (property.name == QLatin1StringView("innerHTML") || property.name == QLatin1StringView("innerText"))
        return true;
    // These are written as the element's text child.
    if (property.name == QLatin1StringView("text"))
        return tag == TagId::Script || tag == TagId::Title;
    return property.name == QLatin1StringView("defaultValue") && tag == TagId::TextArea;
}

// Builds a tag's index at the first lookup and reuses it afterwards; an unknown name gives null.
// The same property always comes back as the same pointer, which read() relies on to recognise a
// collection it has kept.
const ElementProperty* findProperty(TagId tag, const Identifier& name)
{
    // Never destroyed, like the table of identifiers.
    static auto* const indexes = new std::unordered_map<TagId, PropertyIndex>;
    PropertyIndex& index = (*indexes)[tag];
    // A COLGROUP shares the handle of COL, but shows scripts only the common properties.
    if (index.empty())
        index = indexProperties(tag == TagId::ColGroup ? TagId::None : tag);
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

// An element's identity and labels read "" when they are absent, so that scripts can add to them, as in
// `element.className += " active"`.
bool readsEmptyWhenAbsent(const ElementProperty& property)
{
    using DOM::AttrId;
    constexpr AttrId attributes[] = { AttrId::Id, AttrId::Title, AttrId::Lang, AttrId::Dir, AttrId::Class };
    // The kind is part of the test because read() takes the value out as a DOMString whenever this
    // returns true, and std::get would throw for another alternative.
    return property.kind == ElementProperty::Kind::Text && std::ranges::count(attributes, property.attribute);
}

// The null string, which removes an attribute, for null.
DOMString textOrNull(const OxaO& value)
{
    return value.isA(NullType) ? DOMString() : fromScript<DOMString>(value);
}

// NaN and the infinities become 0 before the integer conversion: "abc" gives 0, and so does 1/0.
int32_t integerOrZero(const OxaO& value)
{
    const double number = value.toNumber();
    return std::isfinite(number) ? Number(number).intValue() : 0;
}

// The properties of other kinds are read-only, or have a row of their own.
ElementProperty::Value convert(const OxaO& value, ElementProperty::Kind kind)
{
    // The alternative chosen here must fit the kind: tryPut() takes a DOMString out of the result
    // for the Text kind.
    switch (kind) {
    case ElementProperty::Kind::Boolean:
        return value.toBoolean();
    case ElementProperty::Kind::Integer:
        return integerOrZero(value);
    default:
        return textOrNull(value);
    }
}

// An option without text reads as "", so that a script can show, compare or measure any option's text.
DOMString optionText(const HTMLOptionElement& option)
{
    const DOMString text = option.text();
    return text.isNull() ? DOMString("") : text;
}

// The `length` of an input, which goes with its numeric indexes; it is 0 for an input without a
// form.
uint32_t countNamesakes(const HTMLElement& input)
{
    return uint32_t(input.namesakes().size());
}

// The URL is relative to the page of the running script, not to that of the form.
void setAction(const HTMLFormElement& form, const OxaO& value)
{
    // The conversion can raise a script exception, so it is done first and checked below; the form
    // then keeps its action, as it does when no shown page is active.
    const QString url = textOrNull(value).string();
    const ScriptPage* page = ScriptPage::active();
    if (!hadException() && page && page->isShown() && page->part())
        form.setAction(page->part()->completeURL(trimmedURL(url)).url());
}

template<class Control>
void submitFormOf(const Control& control)
{
    control.form().submit();
}

// Rewrites the first text child and leaves the other children alone. An option with no text child
// gets a new one at its end, even for an empty text.
void setOptionText(const HTMLOptionElement& option, const OxaO& value)
{
    // Null clears the text here, whereas textOrNull() would give the null string.
    const DOMString text = value.isA(NullType) ? DOMString("") : fromScript<DOMString>(value);
    if (hadException())
        return;
    // The return inside the loop ends the method at the first text node, so the code after the
    // loop runs only when there was none.
    for (DOM::Node child = option.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeType() == DOM::Node::TEXT_NODE)
            return countScriptChange(child.handle(), text.length(), [&] { DOM::Text(child).setData(text); });
    }
    const DOM::Node added = option.ownerDocument().createTextNode(text);
    putCounted(option.handle()->document(), added.handle(), [&] { option.appendChild(added); });
}

void addOption(const HTMLSelectElement& select, const DOM::HTMLElement& option, const DOM::HTMLElement& before)
{
    putCounted(static_cast<const DOM::Node&>(select).handle()->document(), option.handle(),
        [&] { select.add(option, before); });
}

// The option has to be looked up before the removal, while its index still points at it. With
// three options, 2 names the last one, while 3 and -1 give a null node; the select still receives
// the index as it came.
void removeOption(const HTMLSelectElement& select, int32_t index)
{
    const std::vector<DOM::HTMLOptionElementImpl*>& options = select.handle()->options();
    removeCounted(index < 0 || index >= int32_t(options.size()) ? DOM::Node() : DOM::Node(options[size_t(index)]),
        [&] { select.remove(index); });
}

// Walks the sibling list, so the cost grows with the number of children. The table methods compare
// the counts before and after a call to learn whether it made something.
int childCount(const DOM::Node& parent)
{
    int count = 0;
    for (DOM::Node child = parent.firstChild(); !child.isNull(); child = child.nextSibling())
        ++count;
    return count;
}

// An insert method may return a node that was not put anywhere; only one with a parent counts as
// made.
bool isPlaced(const DOM::Node& node)
{
    return !node.isNull() && !node.parentNode().isNull();
}

// What the create and insert methods make counts as nodes that the script puts in, so that the delete methods give
// back only what was taken. They make at most a row and the body for it; `made` names what they did make.
DOM::Node makeCounted(const DOM::Node& parent, const std::function<DOM::Node()>& make,
    const std::function<std::vector<DOM::NodeImpl*>(const DOM::Node&)>& made)
{
    // The largest possible weight is reserved before anything is made, and the guard below
    // corrects it to what was really added.
    constexpr qsizetype most = 2 * mirel::scriptNodeWeight;
    DOM::DocumentImpl* document = parent.isNull() ? nullptr : parent.handle()->document();
    if (!document)
        return make();
    // A refused reservation ends the call with a null node before the table is touched.
    if (!admitScriptText(*document, most))
        return DOM::Node();
    // Declared outside the block so that the guard, which runs at the end of the block, still
    // reads the finished result before it is returned.
    DOM::Node result;
    {
        // A guard rather than a plain statement, so that the reservation is settled even if make()
        // throws. The result is then still null, which is why null entries are skipped.
        const auto count = qScopeGuard([&] {
            qsizetype weight = 0;
            for (DOM::NodeImpl* node : made(result)) {
                // A node that already carries the mark has been counted, and adding it again would
                // charge it twice.
                if (node && !node->scriptCounted()) {
                    weight += scriptWeightOfNode(node);
                    node->setScriptCounted(true);
                }
            }
            // Suppose a node weighs 10 and the count was 500: the reservation of 20 makes it 520,
            // and one new row settles it at 520 - 20 + 10 = 510. If nothing was made, it returns
            // to 500.
            document->setScriptText(std::max<qsizetype>(0, document->scriptText() - most + weight));
        });
        result = make();
    }
    return result;
}

// The caption, head or foot is made only where there is none.
template<DOM::HTMLElement (HTMLTableElement::*create)() const>
DOM::Node createTablePart(const HTMLTableElement& table)
{
    // The create method returns the part whether it is new or was there before, so only a grown
    // number of children shows that it was made.
    const int before = childCount(table);
    return makeCounted(
        table, [&] { return DOM::Node((table.*create)()); },
        [&](const DOM::Node& part) {
            return childCount(table) > before ? std::vector { part.handle() } : std::vector<DOM::NodeImpl*> {};
        });
}

// The part is fetched before the removal, since afterwards the table could no longer name it.
template<auto part, auto remove>
void deleteTablePart(const HTMLTableElement& table)
{
    removeCounted((table.*part)(), [&] { (table.*remove)(); });
}

// The setter ignores anything but an element of the right tag. The part it puts in counts, as an appended child does,
// and the one it replaces gives back.
template<auto part, auto set, auto remove>
void setTablePart(const HTMLTableElement& table, const OxaO& value)
{
    if (value.isA(NullType))
        return deleteTablePart<part, remove>(table);
    // From here on a null node means that the value was not a node; it weighs nothing and is still
    // handed to the setter.
    const DOM::Node added = toNode(value);
    DOM::NodeImpl* child = added.handle();
    DOM::DocumentImpl* document = static_cast<const DOM::Node&>(table).handle()->document();
    // A node already in this document's tree only changes its place, so it is neither weighed nor
    // marked again.
    const bool moves = !child || (child->document() == document && child->inDocument());
    const qsizetype weight = document && !moves ? scriptWeightOfSubtree(child, false) : 0;
    if (document && !admitScriptText(*document, weight))
        return;
    // The marked nodes are kept so that exactly these can be unmarked if the setter turns the
    // element down.
    const std::vector counted
        = document && !moves ? markScriptCounted(child, true) : std::vector<DOM::Ref<DOM::NodeImpl>> {};
    // The old part is read first and the setter runs as the removal, so that the part being
    // replaced is the one that gives back.
    removeCounted((table.*part)(), [&] { (table.*set)(added); });
    // Asking the table again shows whether the setter took the element. If a script assigns a DIV
    // to `tHead`, the part differs from the added node, so the marks are cleared and the admitted
    // weight is returned. For a moved node both steps do nothing.
    if (document && DOM::Node((table.*part)()) != added) {
        for (const DOM::Ref<DOM::NodeImpl>& node : counted)
            node->setScriptCounted(false);
        admitScriptText(*document, 0, weight);
    }
}

// A table without rows may make a body for its first one.
DOM::Node insertTableRow(const HTMLTableElement& table, int32_t index)
{
    // Only direct children are counted. A row put into an existing section leaves this number
    // alone, while a first row in an empty table raises it from 0 to 1, and then the row's parent
    // counts as made too.
    const int before = childCount(table);
    return makeCounted(
        table, [&] { return DOM::Node(table.insertRow(index)); },
        [&](const DOM::Node& row) {
            std::vector<DOM::NodeImpl*> made;
            if (isPlaced(row)) {
                made.push_back(row.handle());
                if (childCount(table) > before)
                    made.push_back(row.handle()->parentNode());
            }
            return made;
        });
}

// The item that a delete method takes out; a table reads -1 as its last row.
DOM::Node itemToDelete(const DOM::HTMLCollection& items, int32_t index)
{
    // A negative index must not reach item(); the null node tells removeCounted() that nothing can
    // be named.
    return index < 0 ? DOM::Node() : items.item(index);
}

// The last row is looked for from the end: counting the rows each time would make emptying a table from its end
// quadratic.
void deleteTableRow(const HTMLTableElement& table, int32_t index)
{
    const auto* impl = static_cast<const DOM::HTMLTableElementImpl*>(static_cast<const DOM::Node&>(table).handle());
    // The row is only looked up for the count. deleteRow() receives the index unchanged, -1
    // included.
    const DOM::Node row = index == -1 ? DOM::Node(impl ? impl->lastRow() : nullptr) : itemToDelete(table.rows(), index);
    removeCounted(row, [&] { table.deleteRow(index); });
}

// Serves rows in a section and cells in a row. Neither needs a body made for it, so the child
// alone is counted.
template<class Parent, DOM::HTMLElement (Parent::*insert)(int32_t) const>
DOM::Node insertChild(const Parent& parent, int32_t index)
{
    return makeCounted(
        parent, [&] { return DOM::Node((parent.*insert)(index)); },
        [](const DOM::Node& child) {
            return isPlaced(child) ? std::vector { child.handle() } : std::vector<DOM::NodeImpl*> {};
        });
}

// Unlike in the other methods, a missing index is 0.
template<class Parent, DOM::HTMLCollection (Parent::*items)() const, void (Parent::*remove)(int32_t) const>
void deleteChild(const Parent& parent, const OxaO& value)
{
    // The conversion may raise an exception, and then nothing is deleted.
    const int32_t index = toPosition(value);
    if (!hadException())
        removeCounted(itemToDelete((parent.*items)(), index), [&] { (parent.*remove)(index); });
}

// These tables point to HTMLElement::members, which is defined further down and so constructed
// later. The constructor only takes addresses from its base, and must go on doing so.
const Interface formMembers("HTMLElement", &HTMLElement::members,
    {
        property<&HTMLFormElement::action, setAction>("action"),
        method<&HTMLFormElement::submit>("submit"),
        method<&HTMLFormElement::reset>("reset"),
    });

// Adding and removing go through the free functions above, so that the options are counted; the
// handle's own methods would bypass that.
const Interface selectMembers("HTMLElement", &HTMLElement::members,
    {
        method<addOption>("add"),
        method<removeOption>("remove"),
        method<&HTMLSelectElement::blur>("blur"),
        method<&HTMLSelectElement::focus>("focus"),
        method<submitFormOf<HTMLSelectElement>>("submit"),
    });

// A row in these tables wins over a reflected property of the same name, because tryGet() and
// tryPut() look here first.
const Interface optionMembers("HTMLElement", &HTMLElement::members,
    {
        property<optionText, setOptionText>("text"),
    });

const Interface inputMembers("HTMLElement", &HTMLElement::members,
    {
        property<countNamesakes>("length"),
        method<&HTMLInputElement::blur>("blur"),
        method<&HTMLInputElement::focus>("focus"),
        method<&HTMLInputElement::select>("select"),
        method<&HTMLInputElement::click>("click"),
        method<submitFormOf<HTMLInputElement>>("submit"),
    });

const Interface textAreaMembers("HTMLElement", &HTMLElement::members,
    {
        method<&HTMLTextAreaElement::blur>("blur"),
        method<&HTMLTextAreaElement::focus>("focus"),
        method<&HTMLTextAreaElement::select>("select"),
        method<submitFormOf<HTMLTextAreaElement>>("submit"),
    });

const Interface anchorMembers("HTMLElement", &HTMLElement::members,
    {
        method<&HTMLAnchorElement::blur>("blur"),
        method<&HTMLAnchorElement::focus>("focus"),
    });

using Table = HTMLTableElement;

// Assigning null to a part and calling its delete method both end in deleteTablePart().
const Interface tableMembers("HTMLElement", &HTMLElement::members,
    {
        property<&Table::caption, setTablePart<&Table::caption, &Table::setCaption, &Table::deleteCaption>>("caption"),
        property<&Table::tHead, setTablePart<&Table::tHead, &Table::setTHead, &Table::deleteTHead>>("tHead"),
        property<&Table::tFoot, setTablePart<&Table::tFoot, &Table::setTFoot, &Table::deleteTFoot>>("tFoot"),
        method<createTablePart<&Table::createCaption>>("createCaption"),
        method<deleteTablePart<&Table::caption, &Table::deleteCaption>>("deleteCaption"),
        method<createTablePart<&Table::createTHead>>("createTHead"),
        method<deleteTablePart<&Table::tHead, &Table::deleteTHead>>("deleteTHead"),
        method<createTablePart<&Table::createTFoot>>("createTFoot"),
        method<deleteTablePart<&Table::tFoot, &Table::deleteTFoot>>("deleteTFoot"),
        method<insertTableRow>("insertRow"),
        method<deleteTableRow>("deleteRow"),
    });

// A missing index deletes the first row here, through deleteChild(), while the table's own
// deleteRow() takes its index by the ordinary conversion.
const Interface sectionMembers("HTMLElement", &HTMLElement::members,
    {
        method<insertChild<HTMLTableSectionElement, &HTMLTableSectionElement::insertRow>>("insertRow"),
        method<
            deleteChild<HTMLTableSectionElement, &HTMLTableSectionElement::rows, &HTMLTableSectionElement::deleteRow>>(
            "deleteRow"),
    });

const Interface rowMembers("HTMLElement", &HTMLElement::members,
    {
        method<insertChild<HTMLTableRowElement, &HTMLTableRowElement::insertCell>>("insertCell"),
        method<deleteChild<HTMLTableRowElement, &HTMLTableRowElement::cells, &HTMLTableRowElement::deleteCell>>(
            "deleteCell"),
    });

// A tag without an entry uses HTMLElement::members. A new table of members has no effect until it
// is listed here.
const std::pair<TagId, const Interface*> interfacesByTag[] = {
    { TagId::Form, &formMembers },
    { TagId::Select, &selectMembers },
    { TagId::Option, &optionMembers },
    { TagId::Input, &inputMembers },
    { TagId::TextArea, &textAreaMembers },
    { TagId::A, &anchorMembers },
    { TagId::Table, &tableMembers },
    { TagId::THead, &sectionMembers },
    { TagId::TBody, &sectionMembers },
    { TagId::TFoot, &sectionMembers },
    { TagId::Tr, &rowMembers },
};

} // namespace

// Has no rows of its own: it is the base of the tables above and passes on those of DOMElement.
const Interface HTMLElement::members("HTMLElement", &DOMElement::members);

const Interface& HTMLElement::interface() const
{
    const TagId ownTag = tag();
    for (const auto& [each, tagMembers] : interfacesByTag) {
        if (each == ownTag)
            return *tagMembers;
    }
    return members;
}

TagId HTMLElement::tag() const
{
    return handle().handle()->id();
}

// The order decides which meaning a name has. A form's control comes first, so a control named
// "submit" hides the form's method; then come the fixed members, inherited ones included, the
// reflected properties, numeric indexes and finally plain properties.
OxaO HTMLElement::tryGet(const Identifier& name) const
{
    if (const DOM::Node control = namedControl(name); !control.isNull())
        return getDOMNode(control);
    if (const Member* member = interface().find(name))
        return getMember(*member);
    if (const ElementProperty* reflected = findProperty(tag(), name))
        return read(*reflected);
    // A null OxaO means that there is no such item, which differs from a script's null value.
    const OxaO item = indexedItem(name);
    return item.isNull() ? Imp::get(name) : item;
}

void HTMLElement::tryPut(const Identifier& name, const OxaO& value)
{
    // A name with a fixed row is left to the base class even if a reflected property shares it.
    // Named controls are not asked for here, although tryGet() asks for them first.
    const ElementProperty* reflected = interface().find(name) ? nullptr : findProperty(tag(), name);
    if (!reflected || reflected->isReadOnly())
        return DOMElement::tryPut(name, value);
    // Conversion can run script code and fail, so it is finished before the element is changed or
    // anything is counted.
    const ElementProperty::Value converted = convert(value, reflected->kind);
    if (hadException())
        return;
    DOM::DocumentImpl* document = handle().handle()->document();
    // Booleans and integers carry no text to count.
    if (!document || reflected->kind != ElementProperty::Kind::Text)
        return reflected->set(handle(), converted);
    if (!putsContent(tag(), *reflected)) {
        return countScriptChange(handle().handle(), std::get<DOM::DOMString>(converted).length(),
            [&] { reflected->set(handle(), converted); });
    }
    // The content is the measure, before and after: an element may take less than it is given, and the handle throws
    // for one that takes none.
    DOM::NodeImpl* element = handle().handle();
    // The references keep the old children alive after the setter has detached them, because they
    // are weighed again below.
    std::vector<DOM::Ref<DOM::NodeImpl>> old;
    qsizetype replaced = 0;
    for (DOM::NodeImpl* child = element->firstChild(); child; child = child->nextSibling()) {
        old.emplace_back(child);
        replaced += scriptWeightOfSubtree(child, true);
    }
    const qsizetype before = document->scriptText();
    const qsizetype markup = scriptWeight(std::get<DOM::DOMString>(converted).string());
    // The text's own weight stands in for the nodes to come, which are unknown until it is set. A
    // refusal leaves the old content in place.
    if (!admitScriptText(*document, markup, replaced))
        return;
    // Settled against the count as listeners leave it, who count what they change themselves.
    const qsizetype admitted = document->scriptText() - before;
    try {
        reflected->set(handle(), converted);
    } catch (...) {
        // Takes back only this call's admission; what listeners counted in the meantime stays.
        document->setScriptText(std::max<qsizetype>(0, document->scriptText() - admitted));
        throw;
    }
    // Suppose the count was 1000, admission made it 1100 and a listener added 20, giving 1120.
    // Taking off the admitted 100 leaves 1020; old children weighing 200 and new ones weighing 250
    // bring it to 1070.
    qsizetype count = document->scriptText() - admitted;
    for (const DOM::Ref<DOM::NodeImpl>& child : old) {
        // An old child that is still in place was not replaced, so it gives nothing back.
        if (child->parentNode() != element) {
            count -= scriptWeightOfSubtree(child, true);
            markScriptCounted(child, false);
        }
    }
    for (DOM::NodeImpl* child = element->firstChild(); child; child = child->nextSibling()) {
        count += scriptWeightOfSubtree(child, false);
        markScriptCounted(child, true);
    }
    document->setScriptText(std::max<qsizetype>(0, count));
}

// One source that knows the name is enough, so the order does not matter for the answer, unlike in
// tryGet(). The searches of the document come last.
bool HTMLElement::tryHasProperty(const Identifier& name, bool recursive) const
{
    return findProperty(tag(), name) || DOMElement::tryHasProperty(name, recursive) || !namedControl(name).isNull()
        || !indexedItem(name).isNull();
}

// A collection is kept after its first read and found again by the address of its property row, so
// later reads use the same collection instead of asking the element for another.
OxaO HTMLElement::read(const ElementProperty& property) const
{
    for (const auto& [source, collection] : m_collections) {
        if (source == &property)
            return getHTMLCollection(collection);
    }
    const ElementProperty::Value value = property.get(handle());
    if (readsEmptyWhenAbsent(property) && std::get<DOMString>(value).isNull())
        return toScript(DOMString(""));
    // Only collections are kept; other values are read from the element each time.
    if (const auto* collection = std::get_if<DOM::HTMLCollection>(&value))
        m_collections.emplace_back(&property, *collection);
    return std::visit([](const auto& alternative) { return toScript(alternative); }, value);
}

// A form outside the tree still counts as held while a control associated with it is held by the
// tree.
bool HTMLElement::isHeldByTheDom() const
{
    if (DOMElement::isHeldByTheDom())
        return true;
    if (tag() != TagId::Form)
        return false;
    const auto& controls = static_cast<const DOM::HTMLFormElementImpl*>(handle().handle())->associatedControls();
    return std::ranges::any_of(controls, [](const DOM::NodeImpl* control) { return isTreeHeld(control); });
}

// Counts the references to the node that exist only because of this wrapper's own caches. A
// collection that someone else also holds has more than one reference and is left out.
uint32_t HTMLElement::ownReferences() const
{
    const DOM::NodeImpl* node = handle().handle();
    const auto heldHereOnly = [node](const DOM::HTMLCollection& collection) {
        return !collection.isNull() && collection.handle()->base() == node && collection.handle()->hasOneRef();
    };
    uint32_t references = DOMElement::ownReferences();
    for (const auto& [source, collection] : m_collections)
        references += heldHereOnly(collection) ? 1 : 0;
    // An input in a form is among its own namesakes, so a script that reads its `length` makes
    // this wrapper hold its own node once more.
    if (m_foundControls) {
        const auto isThisNode = [node](const DOM::Node& control) { return control.handle() == node; };
        for (const auto& [name, control] : m_foundControls->byName)
            references += isThisNode(control) ? 1 : 0;
        if (m_foundControls->namesakes)
            references += uint32_t(std::ranges::count_if(*m_foundControls->namesakes, isThisNode));
    }
    return references;
}

// Both caches are dropped together as soon as the tree version differs. The returned reference is
// therefore good only until a later call finds a changed tree.
HTMLElement::FoundControls& HTMLElement::foundControls() const
{
    const uint64_t version = handle().handle()->docPtr()->treeVersion();
    if (!m_foundControls || m_foundControls->treeVersion != version) {
        m_foundControls = std::make_unique<FoundControls>();
        m_foundControls->treeVersion = version;
    }
    return *m_foundControls;
}

DOM::Node HTMLElement::namedControl(const Identifier& name) const
{
    if (tag() != TagId::Form)
        return {};
    auto& known = foundControls().byName;
    if (const auto found = known.find(name); found != known.end())
        return found->second;
    DOM::Node control = HTMLFormElement(handle()).elements().namedItem(toDOMString(name.ustring()));
    // Only hits are kept. tryGet() asks a form for every name that a script reads, and keeping the
    // misses would grow the map with each of them.
    if (!control.isNull())
        known.emplace(name, control);
    return control;
}

// Expects an input. Of three inputs named "size" in one form, each gets the same list of three,
// itself included, in the order of listedControls().
const std::vector<DOM::Node>& HTMLElement::namesakes() const
{
    auto& controls = foundControls().namesakes;
    if (controls)
        return *controls;
    // An empty list marks the search as done, so an input without a form is not searched for again
    // until the tree changes.
    controls.emplace();
    const HTMLInputElement input = handle();
    if (const HTMLFormElement form = input.form(); !form.isNull()) {
        const DOMString name = input.name();
        for (DOM::HTMLElementImpl* control : form.handle()->listedControls()) {
            if (control->getAttribute(DOM::AttrId::Name) == name)
                controls->emplace_back(control);
        }
    }
    return *controls;
}

OxaO HTMLElement::indexedItem(const Identifier& name) const
{
    // Other tags have no numeric items, and a name that is no index ends here too.
    const auto index = tag() == TagId::Select || tag() == TagId::Input ? listIndex(name) : std::nullopt;
    if (!index)
        return {};
    if (tag() == TagId::Select)
        return get("options").get(name);
    const std::vector<DOM::Node>& controls = namesakes();
    // An index past the end gives a null OxaO, so that tryGet() goes on to the plain properties.
    return *index < controls.size() ? getDOMNode(controls[*index]) : OxaO();
}

} // namespace Oxa
