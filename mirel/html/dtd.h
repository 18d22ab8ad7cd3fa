// The content model: which tag may contain which, how far an end tag reaches, and which tags an open element
// excludes from its whole subtree.
#pragma once

#include "mirel/html/tagid.h"

#include <array>

namespace DOM {

// Whether markup may, must or must not spell out a start or end tag.
enum class TagKind : uint8_t { Optional, Required, Forbidden };

TagKind startTagKind(TagId tag);
TagKind endTagKind(TagId tag);

// An end tag never closes an open element of higher priority. Tags of priority 0 are never opened.
int tagPriority(TagId tag);

// Whether an element may directly contain the child. Foreign names may appear anywhere and contain anything.
bool checkChild(TagId parent, TagId child);

// The parts of lists and tables, which take no text, may have white space between them: a sheet may show them
// inline.
bool takesSpaceBetweenParts(TagId parent);

// Whether the tag (or text) belongs to the inline content of a paragraph.
bool isInlineTag(TagId tag);

// Counts, for each tag, the open elements that exclude it.
class ForbiddenTags {
public:
    void addForbidden(TagId opened);
    void removeForbidden(TagId closed);
    bool contains(TagId tag) const;

private:
    void adjust(TagId element, int step);

    std::array<uint16_t, tagCount> m_counters {};
};

} // namespace DOM
