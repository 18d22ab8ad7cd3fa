// What the HTML scanner hands to the tree builder: a start tag with its attributes, an end tag, or a run of text.
#pragma once

#include "mirel/dom-core/domstring.h"
#include "mirel/html/attrid.h"
#include "mirel/html/tagid.h"

#include <vector>

namespace mirel {

struct Token {
    enum class Kind : uint8_t {
        StartTag,
        EndTag,
        Text,
        Code, // The text of a SCRIPT or STYLE, which must never show as part of the page.
    };

    struct Attribute {
        AttrId id;
        DOM::DOMString ownName; // For AttrId::None.
        DOM::DOMString value;
    };

    // Null when the tag does not have the attribute.
    DOM::DOMString attribute(AttrId id) const;
    // An image or a visible control: it stands in a line like a word, so the spaces on both sides of it count.
    bool isInlineObject() const;
    // An anchor that is no link, written as an empty XML element: <a id="top"/>. No end tag will come for it.
    bool isEmptyAnchor() const;

    Kind kind = Kind::StartTag;
    TagId id = TagId::None;
    std::vector<Attribute> attributes; // No identifier, and no own name but "/", occurs twice.
    DOM::DOMString text;
};

} // namespace mirel
