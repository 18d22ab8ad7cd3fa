#include "mirel/css/stylecache.h"

#include "mirel/css/cssimagevalueimpl.h"
#include "mirel/rendering/renderstyle.h"

#include <algorithm>
#include <array>
#include <functional>

using namespace DOM;

namespace mirel {

namespace {

constexpr qsizetype maxEntries = 4096;
// Entries keep the pictures of their styles alive, with the pixels that these count in their page: a script that gives
// an element one new picture after another makes a new entry each time, and would have the pictures that it has left
// kept, and their pixels counted, until the page ran out of room for the next ones. So entries hold only the latest
// few pictures; any number of entries may share them, as the descendants of an element that sets a cursor do.
constexpr size_t maxPictures = 16;

std::array<const CachedImage*, 6> picturesOf(const RenderStyle& parent, const RenderStyle& style)
{
    return { parent.backgroundImage(), parent.listStyleImage(), parent.cursorImage(), style.backgroundImage(),
        style.listStyleImage(), style.cursorImage() };
}

template<typename... Scalars>
void appendBytes(std::string& key, Scalars... scalars)
{
    // The bytes of each scalar itself, not of a pointer to it.
    (key.append(reinterpret_cast<const char*>(&scalars), sizeof(Scalars)), ...); // NOLINT(bugprone-sizeof-expression)
}

void appendPrimitive(std::string& key, const CSSPrimitiveValueImpl& value)
{
    appendBytes(key, value.primitiveType(), value.getIdent(), value.getFloatValue(), value.isImageValue());
    if (value.isImageValue()) {
        appendBytes(key, static_cast<const CSSImageValueImpl&>(value).image());
    } else if (const QColor* color = value.getRGBColorValue()) {
        appendBytes(key, color->isValid(), color->rgba());
    } else if (value.primitiveType() == CSS_STRING) {
        const DOMString text = value.getStringValue();
        appendBytes(key, text.length());
        key.append(reinterpret_cast<const char*>(text.unicode()), text.length() * sizeof(QChar));
    }
}

void appendValue(std::string& key, const CSSValueImpl& value)
{
    appendBytes(key, value.valueType());
    if (value.isPrimitiveValue()) {
        appendPrimitive(key, static_cast<const CSSPrimitiveValueImpl&>(value));
    } else if (value.isValueList()) {
        const auto& list = static_cast<const CSSValueListImpl&>(value);
        appendBytes(key, list.length());
        for (const CSSValueImpl* item : list.values())
            appendValue(key, *item);
    }
}

} // namespace

StyleCache::StyleCache() = default;
StyleCache::~StyleCache() = default;

Ref<RenderStyle> StyleCache::find(const RenderStyle& parent, std::span<const RuleSet::Selection* const> selections,
    const CSSStyleDeclarationImpl* inlineStyle)
{
    m_key.clear();
    appendBytes(m_key, uint32_t(selections.size()));
    for (const RuleSet::Selection* selection : selections)
        appendBytes(m_key, selection);
    if (inlineStyle) {
        for (const CSSPropertyEntry& entry : inlineStyle->values()) {
            appendBytes(m_key, entry.id, entry.important, entry.nonCSSHint);
            appendValue(m_key, *entry.value);
        }
    }
    m_hash = std::hash<std::string>()(m_key) ^ parent.recordHash();

    const auto entry = m_entries.constFind(m_hash);
    if (entry == m_entries.cend() || entry->key != m_key || !parent.isCopyOf(*entry->parent))
        return nullptr;
    const Ref<RenderStyle> style = makeRef<RenderStyle>(*entry->style);
    usePictures(*entry->parent, *style);
    return style;
}

// Marks the pictures of these styles as the latest, and drops the entries that hold the oldest beyond the limit.
void StyleCache::usePictures(const RenderStyle& parent, const RenderStyle& style)
{
    const auto pictures = picturesOf(parent, style);
    for (const CachedImage* picture : pictures) {
        if (picture) {
            std::erase(m_pictures, picture);
            m_pictures.push_back(picture);
        }
    }
    while (m_pictures.size() > maxPictures) {
        const CachedImage* oldest = m_pictures.front();
        m_pictures.pop_front();
        m_entries.removeIf([oldest](const QHash<size_t, Entry>::iterator& entry) {
            const auto pictures = picturesOf(*entry->parent, *entry->style);
            return std::ranges::find(pictures, oldest) != pictures.end();
        });
    }
}

void StyleCache::store(const RenderStyle& parent, const RenderStyle& style)
{
    if (m_entries.size() >= maxEntries) {
        m_entries.clear();
        m_pictures.clear();
    }
    m_entries.insert(m_hash, { m_key, makeRef<RenderStyle>(parent), makeRef<RenderStyle>(style) });
    usePictures(parent, style);
}

} // namespace mirel
