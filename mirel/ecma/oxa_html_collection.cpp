// The wrappers of HTML collections.
#include "mirel/ecma/oxa_html.h"

#include "mirel/dom-api/htmlformelements.h"
#include "mirel/html/htmlselectelementimpl.h"

#include <cmath>
#include <limits>

namespace Oxa {

namespace {

using DOM::HTMLOptionElement;
using DOM::HTMLSelectElement;
using Kind = DOM::HTMLCollection::Kind;

// The most empty options that a write past the end of the list may add.
constexpr uint32_t maxFillerOptions = 10'000;

DOM::Node item(const DOM::HTMLCollection& collection, const OxaO& index)
{
    // The index goes through the unsigned 32-bit conversion, so 1.9 asks for item 1 and -1 for
    // item 4294967295.
    return collection.item(index.toUInt32());
}

// Null for the collections of a document, except that of all its elements.
DOM::NodeList tags(const DOM::HTMLCollection& collection, const DOM::DOMString& tagName)
{
    DOM::Node root = collection.handle()->base();
    // The base of this collection is the document, which is no element, so the search starts at
    // its root element.
    if (collection.handle()->kind() == Kind::All)
        root = DOM::Document(root).documentElement();
    return DOM::HTMLElement(root).getElementsByTagName(tagName);
}

OxaO selectedIndexAround(const HTMLOptionElement& option)
{
    DOM::HTMLSelectElementImpl* select = option.handle()->getSelect();
    return select ? toScript(select->selectedIndex()) : OxaO(Undefined());
}

// The options of a SELECT element. Writes to its length and its indexes change the element; all others are dropped.
class HTMLSelectCollection final : public HTMLCollection {
public:
    using HTMLCollection::HTMLCollection;
    static const Interface members;
    const Interface& interface() const override { return members; }

    uint32_t length() const { return handle().length(); }
    void shorten(const OxaO& newLength) const;
    int32_t selectedIndex() const { return select().selectedIndex(); }

private:
    void tryPut(const Identifier& name, const OxaO& value) override;

    // Holds because getHTMLCollection makes this class only for the SelectOptions kind, whose base
    // is the SELECT element.
    HTMLSelectElement select() const { return handle().base(); }
    DOM::DocumentImpl* document() const { return handle().handle()->base()->document(); }
    void setOption(uint32_t index, const HTMLOptionElement& option) const;
};

const Interface HTMLSelectCollection::members("HostObject", &HTMLCollection::members,
    {
        property<&HTMLSelectCollection::length, &HTMLSelectCollection::shorten>("length"),
        property<&HTMLSelectCollection::selectedIndex>("selectedIndex"),
    });

// Only cuts the list: with 5 options, a length of 2 removes items 2, 3 and 4, while 8 or a
// negative length changes nothing.
void HTMLSelectCollection::shorten(const OxaO& newLength) const
{
    const int32_t firstToGo = toPosition(newLength);
    if (hadException() || firstToGo < 0)
        return;
    // Removing by index would have the list counted anew for each option.
    std::vector<DOM::Node> surplus;
    for (uint32_t index = firstToGo; index < length(); ++index)
        surplus.push_back(handle().item(index));
    for (const DOM::Node& option : surplus) {
        // An option may sit in an OPTGROUP, so it is removed from its own parent; one that
        // listeners took out meanwhile has none and is skipped.
        if (const DOM::Node parent = option.parentNode(); !parent.isNull())
            removeCounted(option, [&] { parent.removeChild(option); });
    }
}

void HTMLSelectCollection::tryPut(const Identifier& name, const OxaO& value)
{
    const auto index = putMember(name, value) ? std::nullopt : listIndex(name);
    if (!index)
        return;
    // Storing null or undefined removes the item at the index; any other value that is no option
    // is dropped.
    if (!value.isDefined() || value.isA(NullType))
        removeCounted(handle().item(*index), [&] { select().remove(static_cast<int32_t>(*index)); });
    else if (const HTMLOptionElement option = toNode(value); !option.isNull())
        setOption(*index, option);
}

void HTMLSelectCollection::setOption(uint32_t index, const HTMLOptionElement& option) const
{
    if (const DOM::Node old = handle().item(index); !old.isNull()) {
        if (old != option) {
            // The new option is admitted first, so if the page's allowance refuses it, the old one
            // stays. The old one's weight is given back once it is out.
            putCounted(document(), option.handle(),
                [&] { removeCounted(old, [&] { old.parentNode().replaceChild(option, old); }); });
        }
        return;
    }
    // No item is at the index, so it is at least length() and the subtraction cannot wrap. With 3
    // options, a write to index 5 adds 2 fillers, at 3 and 4, and then the option at 5.
    const uint32_t fillers = index - length();
    if (fillers > maxFillerOptions)
        return;
    const auto add = [&](const DOM::HTMLElement& added) {
        putCounted(document(), added.handle(), [&] { select().add(added, {}); });
    };
    for (uint32_t filler = 0; filler < fillers; ++filler)
        add(select().ownerDocument().createElement("OPTION"));
    add(option);
}

} // namespace

const Interface HTMLCollection::members("HostObject", nullptr,
    {
        property<&DOM::HTMLCollection::length>("length"),
        method<item>("item"),
        method<&DOM::HTMLCollection::namedItem>("namedItem"),
        method<tags>("tags"),
    });

DOM::Node HTMLCollection::find(const Identifier& text) const
{
    // Text that is an index is never tried as a name, so an item whose ID is 7 is not found by
    // that ID.
    const auto index = listIndex(text);
    return DOM::HTMLElement(index ? handle().item(*index) : handle().namedItem(toDOMString(text.ustring())));
}

// Members come first, so no item called length can hide the length; then the items, and last the
// object's ordinary properties.
OxaO HTMLCollection::tryGet(const Identifier& name) const
{
    static const Identifier selectedIndexName = "selectedIndex";
    static const Identifier equalityKey = "[[==]]";

    if (const Member* member = interface().find(name))
        return getMember(*member);
    if (name == equalityKey)
        return Undefined();
    // An options list has this name in its member table, so only other collections get here.
    // Unless their first item is an OPTION, the name is looked up like any other.
    if (name == selectedIndexName) {
        if (const HTMLOptionElement first = handle().item(0); !first.isNull())
            return selectedIndexAround(first);
    }
    const DOM::Node found = find(name);
    return found.isNull() && Imp::hasProperty(name) ? Imp::get(name) : getDOMNode(found);
}

int32_t toPosition(const OxaO& value)
{
    // Undefined is caught first, as its number is NaN. Otherwise 2.7 gives 2 and 4294967297 wraps
    // to 1, while NaN and the infinities give the smallest int32_t.
    const double number = value.isDefined() ? value.toNumber() : 0;
    return std::isfinite(number) ? Number(number).toInt32() : std::numeric_limits<int32_t>::min();
}

OxaO getHTMLCollection(const DOM::HTMLCollection& collection)
{
    if (collection.isNull())
        return Null();
    return collection.handle()->kind() == Kind::SelectOptions ? new HTMLSelectCollection(collection)
                                                              : new HTMLCollection(collection);
}

} // namespace Oxa
