// A constant-time set of HTML tags, for the tables of the content model and the tree builder.
#pragma once

#include "mirel/html/tagid.h"

#include <initializer_list>

namespace DOM {

// Keeps one bit for each identifier up to TagId::Comment: NoScript is 65 and so has bit 1 of word
// 1.
class TagSet {
public:
    constexpr TagSet() = default;
    constexpr TagSet(std::initializer_list<TagId> tags)
    {
        // The list must hold no foreign name: its number, 1000 or more, lies beyond the words.
        for (const TagId tag : tags)
            m_words[size_t(tag) / wordBits] |= bit(tag);
    }

    constexpr bool contains(TagId tag) const
    {
        // The range check comes first, so a foreign name is simply not in the set and no word is
        // read for it.
        return size_t(tag) < tagCount && (m_words[size_t(tag) / wordBits] & bit(tag));
    }

    constexpr TagSet operator|(TagSet other) const
    {
        for (size_t i = 0; i < wordCount; ++i)
            other.m_words[i] |= m_words[i];
        return other;
    }

    constexpr TagSet without(TagSet other) const
    {
        // The parameter is a copy that becomes the result; each of its words is read before it is
        // replaced.
        for (size_t i = 0; i < wordCount; ++i)
            other.m_words[i] = m_words[i] & ~other.m_words[i];
        return other;
    }

private:
    static constexpr size_t wordBits = 64;
    static constexpr size_t wordCount = (tagCount + wordBits - 1) / wordBits;

    static constexpr uint64_t bit(TagId tag) { return uint64_t(1) << (size_t(tag) % wordBits); }

    uint64_t m_words[wordCount] = {};
};

} // namespace DOM
