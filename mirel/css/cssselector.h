// A parsed selector: a chain of simple selectors that is read from the styled element outwards.
#pragma once

#include "mirel/html/attrid.h"
#include "mirel/html/tagid.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace DOM {

// An element name and at most one condition. `a#top.x` is two of these, joined by Self.
struct SimpleSelector {
    // What the next simple selector of the chain must match, seen from the element that this one matched.
    enum Relation : uint8_t { Ancestor, Parent, Preceding, Self };
    enum Match : uint8_t { MatchNone, MatchExact, MatchSet, MatchWord, MatchHyphen, MatchPseudo };
    enum class Pseudo : uint8_t { Unknown, FirstChild, FirstLine, FirstLetter, Link, Visited, Hover, Focus, Active };

    std::optional<TagId> tag; // Empty for any element.
    bool unknownTag = false; // A name that no element can have: valid, but it matches nothing.
    AttrId attr {};
    Relation relation = Ancestor;
    Match match = MatchNone;
    Pseudo pseudo = Pseudo::Unknown;
    QString attrName; // Only for an attribute that has no identifier.
    QString value;

    bool isIdCondition() const { return match == MatchExact && attr == AttrId::Id; }
    bool isClassCondition() const { return match == MatchWord && attr == AttrId::Class; }
    bool operator==(const SimpleSelector&) const = default;
};

struct CSSSelector {
    // Longer selectors are dropped, which bounds the recursion of matching.
    static constexpr size_t maxLength = 256;

    std::vector<SimpleSelector> chain; // The rightmost compound comes first.
    bool nonCSSHint = false;

    // Ids count 0x10000, other conditions 0x100 and element names 1; a hint's selector counts nothing.
    uint32_t specificity() const;
    // Writes the chain to the debug stream.
    void print() const;
    bool operator==(const CSSSelector&) const = default;
};

size_t qHash(const CSSSelector& selector, size_t seed = 0);

using CSSSelectorList = std::vector<CSSSelector>;

} // namespace DOM
