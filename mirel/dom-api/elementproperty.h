// The properties of the HTML element handles by name, for callers that learn the name at run time.
#pragma once

#include "mirel/dom-api/htmlcollection.h"
#include "mirel/dom-api/htmlelement.h"
#include "mirel/dom-api/stylesheet.h"

#include <QLatin1StringView>
#include <QStringView>

#include <cstdint>
#include <span>
#include <variant>

namespace DOM {

struct ElementProperty {
    // Each kind stands for the alternative of `Value` in the same position.
    enum class Kind : uint8_t { Text, Boolean, Integer, Node, Collection, StyleSheet };
    using Value = std::variant<DOMString, bool, int32_t, Node, HTMLCollection, StyleSheet>;

    bool isReadOnly() const { return set == nullptr; }

    QLatin1StringView name;
    Kind kind;
    AttrId attribute; // AttrId::None unless the property only reflects an attribute.
    // These call the handle's accessors, and throw what they throw. The value must be of the property's kind.
    Value (*get)(const HTMLElement& element);
    void (*set)(const HTMLElement& element, const Value& value);
};

// Those that all HTML elements have.
std::span<const ElementProperty> commonElementProperties();
// Those that the tag's specific handle adds; none if there is no such handle.
std::span<const ElementProperty> specificElementProperties(TagId tag);

// Looks for the exact name among both. Null if there is no such property.
const ElementProperty* findElementProperty(TagId tag, QStringView name);

} // namespace DOM
