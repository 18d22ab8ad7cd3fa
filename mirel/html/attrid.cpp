#include "mirel/html/attrid.h"

#include "mirel/dom-core/domstring.h"
#include "mirel/html/nametable.h"

using DOM::AttrId;

namespace {

#define ATTRIBUTE_NAME(id, name) name,
constexpr mirel::NameTable attributes(std::to_array<std::string_view>({ "", MIREL_HTML_ATTRIBUTES(ATTRIBUTE_NAME) }));
#undef ATTRIBUTE_NAME

} // namespace

QLatin1StringView DOM::attrName(AttrId id)
{
    return attributes.name(size_t(id));
}

DOM::DOMString DOM::getAttrName(AttrId id)
{
    return DOMString(attrName(id).data());
}

AttrId mirel::getAttrID(const char* name, int length)
{
    const std::string_view key(name, size_t(length));
    return hasUpperCase(key) ? AttrId::None : AttrId(attributes.find(key));
}

AttrId mirel::findAttr(QStringView name)
{
    return AttrId(attributes.find(std::u16string_view(name.utf16(), size_t(name.size()))));
}
