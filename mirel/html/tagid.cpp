/*
 * Maps tag names to identifiers and back through tables built at compile time, with a few aliases
 * as a second try.
 */
#include "mirel/html/tagid.h"

#include "mirel/dom-core/domstring.h"
#include "mirel/html/nametable.h"

using DOM::TagId;

namespace {

#define TAG_NAME(id, name) name,
// The order must be that of TagId, because a position is cast to an identifier: "A" is at 1, as
// TagId::A is.
constexpr mirel::NameTable tags(std::to_array<std::string_view>({ "", MIREL_HTML_TAGS(TAG_NAME) "TEXT", "COMMENT" }));
#undef TAG_NAME

constexpr mirel::NameTable aliases(std::to_array<std::string_view>({ "", "ANCHOR", "IMAGE", "XMP" }));
// Parallel to aliases: "IMAGE" at 2 gives TagId::Img.
constexpr TagId aliasedTags[] = { TagId::None, TagId::A, TagId::Img, TagId::Pre };

template<typename Char>
TagId lookUp(std::basic_string_view<Char> name)
{
    // "TEXT" and "COMMENT" are in the table too, but are no HTML tags, so looking them up gives
    // TagId::None.
    const TagId id = TagId(tags.find(name));
    return isHTMLTag(id) ? id : aliasedTags[aliases.find(name)];
}

} // namespace

QLatin1StringView DOM::tagName(TagId id)
{
    return tags.name(size_t(id));
}

DOM::DOMString DOM::getTagName(TagId id)
{
    return DOMString(tagName(id).data());
}

TagId mirel::getTagID(const char* name, int length)
{
    const std::string_view key(name, size_t(length));
    return hasUpperCase(key) ? TagId::None : lookUp(key);
}

TagId mirel::findTag(QStringView name)
{
    return lookUp(std::u16string_view(name.utf16(), size_t(name.size())));
}
