#include "mirel/css/stylecache.h"

#include "mirel/css/cssimagevalueimpl.h"
#include "mirel/rendering/renderstyle.h"

#include <functional>

using namespace DOM;

namespace mirel {

namespace {

constexpr qsizetype maxEntries = 4096;
// Entries keep the pictures of their styles alive, with the pixels that these count in their page: a script that gives
// an element one new picture after another makes a new entry each time, and would have the pictures that it has left
// kept, and their pixels counted, until the page ran out of room for the next ones.
constexpr size_t maxEntriesWithPictures = 16;

bool holdsPicture(const RenderStyle& style)
{
    return style.backgroundImage() || style.listStyleImage() || style.cursorImage();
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
    return makeRef<RenderStyle>(*entry->style);
}

void StyleCache::store(const RenderStyle& parent, const RenderStyle& style)
{
    if (m_entries.size() >= maxEntries) {
        m_entries.clear();
        m_withPictures.clear();
    }
    m_entries.insert(m_hash, { m_key, makeRef<RenderStyle>(parent), makeRef<RenderStyle>(style) });
    if (!holdsPicture(parent) && !holdsPicture(style))
        return;
    // The oldest of them makes way; one that was replaced since may have gone already.
    std::erase(m_withPictures, m_hash);
    m_withPictures.push_back(m_hash);
    if (m_withPictures.size() > maxEntriesWithPictures) {
        m_entries.remove(m_withPictures.front());
        m_withPictures.pop_front();
    }
}

} // namespace mirel
