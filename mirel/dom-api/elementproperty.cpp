#include "mirel/dom-api/elementproperty.h"

#include "mirel/dom-api/htmlembeddedelements.h"
#include "mirel/dom-api/htmlformelements.h"
#include "mirel/dom-api/htmlstructureelements.h"
#include "mirel/dom-api/htmltableelements.h"
#include "mirel/dom-api/htmltextelements.h"

#include <array>
#include <string_view>
#include <type_traits>

namespace DOM {

namespace {

using Kind = ElementProperty::Kind;
using Properties = std::span<const ElementProperty>;
using Value = ElementProperty::Value;

template<class Type>
constexpr Kind kindOf = Kind::Node;
template<>
constexpr Kind kindOf<DOMString> = Kind::Text;
template<>
constexpr Kind kindOf<bool> = Kind::Boolean;
template<>
constexpr Kind kindOf<int32_t> = Kind::Integer;
template<>
constexpr Kind kindOf<HTMLCollection> = Kind::Collection;
template<>
constexpr Kind kindOf<StyleSheet> = Kind::StyleSheet;

template<class Class, auto getter, auto setter = nullptr>
constexpr ElementProperty describe(std::string_view name, AttrId attribute = AttrId::None)
{
    constexpr Kind kind = kindOf<std::invoke_result_t<decltype(getter), Class>>;
    using Stored = std::variant_alternative_t<static_cast<size_t>(kind), Value>;

    ElementProperty property { QLatin1StringView(name.data(), qsizetype(name.size())), kind, attribute, {}, {} };
    property.get
        = [](const HTMLElement& element) { return Value(std::in_place_type<Stored>, (Class(element).*getter)()); };
    if constexpr (!std::is_null_pointer_v<decltype(setter)>) {
        property.set
            = [](const HTMLElement& element, const Value& value) { (Class(element).*setter)(std::get<Stored>(value)); };
    }
    return property;
}

// clang-format off
#define DESCRIBE(kind, ...) DESCRIBE_##kind(__VA_ARGS__),
#define DESCRIBE_Text(getter, setter, id) describe<Class, &Class::getter, &Class::setter>(#getter, AttrId::id)
#define DESCRIBE_Boolean DESCRIBE_Text
#define DESCRIBE_Integer DESCRIBE_Text
#define DESCRIBE_State(getter, setter, Type) DESCRIBE_Text(getter, setter, None)
#define DESCRIBE_TabIndex(getter, setter) DESCRIBE_Text(getter, setter, None)
#define DESCRIBE_Inert DESCRIBE_TabIndex
#define DESCRIBE_Query(getter, Type) describe<Class, &Class::getter>(#getter)
#define DESCRIBE_ReadOnly(getter, setter, Type) DESCRIBE_Query(getter, Type)

template<class Class>
struct Description;

#define DESCRIBE_HANDLE(Name, PROPERTIES) \
    template<> \
    struct Description<Name> { \
        using Class = Name; \
        static constexpr ElementProperty properties[] = { PROPERTIES(DESCRIBE) }; \
    };
DESCRIBE_HANDLE(HTMLElement, MIREL_COMMON_PROPERTIES)
MIREL_ELEMENT_HANDLES(DESCRIBE_HANDLE)

constexpr auto propertiesByTag = [] {
    std::array<Properties, tagCount> table {};
#define ENTER_HANDLE(Name, PROPERTIES) \
    for (const TagId tag : Name::acceptedTags) \
        table[static_cast<size_t>(tag)] = Description<Name>::properties;
    MIREL_ELEMENT_HANDLES(ENTER_HANDLE)
    return table;
}();
// clang-format on

} // namespace

Properties commonElementProperties()
{
    return Description<HTMLElement>::properties;
}

Properties specificElementProperties(TagId tag)
{
    return isHTMLTag(tag) ? propertiesByTag[static_cast<size_t>(tag)] : Properties();
}

const ElementProperty* findElementProperty(TagId tag, QStringView name)
{
    for (const Properties properties : { specificElementProperties(tag), commonElementProperties() }) {
        for (const ElementProperty& property : properties) {
            if (name == property.name)
                return &property;
        }
    }
    return nullptr;
}

} // namespace DOM
