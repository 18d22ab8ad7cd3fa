// Remembers computed styles, so that elements with the same parent style, matching rules and inline entries skip the
// cascade and share their records. Parents that came from here share theirs too, so cousins find each other.
#pragma once

#include "mirel/css/ruleset.h"
#include "mirel/dom-core/domshared.h"

#include <QHash>

#include <deque>
#include <span>
#include <string>

namespace mirel {

class CachedImage;
class RenderStyle;

class StyleCache {
public:
    StyleCache();
    ~StyleCache();

    // A copy of the style that was stored for these inputs, or null. Only the inline declaration may be null.
    Ref<RenderStyle> find(const RenderStyle& parent, std::span<const RuleSet::Selection* const> selections,
        const DOM::CSSStyleDeclarationImpl* inlineStyle);
    // Stores the result for the inputs of the find() that has just failed.
    void store(const RenderStyle& parent, const RenderStyle& style);

private:
    // The styles are private copies: they keep the records alive and, being sharers, unchanged.
    struct Entry {
        std::string key;
        Ref<RenderStyle> parent;
        Ref<RenderStyle> style;
    };

    void usePictures(const RenderStyle& parent, const RenderStyle& style);

    QHash<size_t, Entry> m_entries;
    // The pictures that the entries hold, the least recently used first. Only compared, never followed: one whose
    // entries were replaced may be gone.
    std::deque<const CachedImage*> m_pictures;
    std::string m_key;
    size_t m_hash = 0;
};

} // namespace mirel
