/*
 * Holds the nesting rules for tags as constant tables and answers questions about them. Priorities
 * and permitted children are written as rules over sets of tags and spread at compile time into
 * arrays, so that a query is a single index by tag. checkChild() judges a direct parent and child
 * alone, whereas ForbiddenTags carries exclusions down a whole subtree and so needs state: its
 * counters must be told of an element when it opens and again when it closes.
 */
#include "mirel/html/dtd.h"

#include "dropin/vdebug.h"
#include "mirel/html/tagset.h"

namespace DOM {

namespace {

using enum TagId;

// One row of a rule list: the tags in the set share the value.
template<typename Value>
struct Rule {
    TagSet tags;
    Value value;
};

// Spreads rules over a table that is indexed by tag.
template<typename Value, size_t ruleCount>
constexpr std::array<Value, tagCount> byTag(const Rule<Value> (&rules)[ruleCount])
{
    // Tags that no rule names keep the zero value: priority 0, or an empty set that admits no
    // child, as for Br.
    std::array<Value, tagCount> table {};
    for (size_t index = 0; index < tagCount; ++index) {
        // A later match overwrites an earlier one, so a tag should stand in only one row of a
        // list.
        for (const Rule<Value>& rule : rules) {
            if (rule.tags.contains(TagId(index)))
                table[index] = rule.value;
        }
    }
    return table;
}

constexpr TagSet headings = { H1, H2, H3, H4, H5, H6 };

constexpr TagSet inlineTags = { Text, Tt, I, B, U, S, Strike, Big, Small, Em, Strong, Dfn, Code, Samp, Kbd, Var, Cite,
    Abbr, Acronym, A, Img, Applet, Object, Embed, Font, BaseFont, Br, Script, Map, Q, Sub, Sup, Span, Bdo, IFrame,
    Input, Select, TextArea, Label, Button, Ins, Del, Comment };

constexpr TagSet blockTags = headings
    | TagSet { P, Ul, Ol, Dir, Menu, Pre, Dl, Div, Layer, Center, NoScript, NoFrames, Blockquote, Form, IsIndex, Hr,
          Table, FieldSet, Address, Comment, Li, Listing, WandBlock };

// KeyGen is added here alone, so it fits in Div but not in P or A, whose rows are built from the
// other two sets.
constexpr TagSet flowTags = inlineTags | blockTags | TagSet { KeyGen };

constexpr TagSet optionalStartTags = { Body, Head, Html };
constexpr TagSet optionalEndTags = { Head, Li, Option, P, TBody, Td, TFoot, Th, THead, Tr };
constexpr TagSet forbiddenEndTags
    = { Area, Base, BaseFont, Br, Col, ColGroup, Frame, Hr, Img, Input, IsIndex, Link, Meta, Param };

constexpr TagSet partsThatMayBeInline = { Dir, Dl, Menu, Ol, Table, TBody, TFoot, THead, Tr, Ul };

// Nodes of these kinds are never open in the tree builder.
constexpr TagSet unexpectedParents = { None, KeyGen, NoEmbed, NoLayer, Plain, Text };

// With these numbers an end tag for B (1) cannot reach past an open Td (5), while one for Table
// (8) can close Td, Tr (6) and TBody (7) on its way.
constexpr Rule<int> priorityRules[] = {
    { { Abbr, Acronym, Applet, B, Bdo, Big, Button, Cite, Code, ColGroup, Del, Dfn, Em, I, IFrame, Ins, Kbd, Label,
          Layer, Legend, Listing, Map, NoLayer, OptGroup, Plain, Q, S, Samp, Script, Small, Span, Strike, Strong, Style,
          Sub, Sup, TextArea, Title, Tt, U, Var },
        1 },
    { { Option }, 2 },
    { headings | TagSet { Address, Blockquote, Dd, Div, Dt, FieldSet, Form, Li, NoScript, P }, 3 },
    { { Center, Dir, Dl, Menu, Ol, Ul }, 4 },
    { { A, Caption, Font, WandBlock, Pre, Select, Td, Th }, 5 },
    { { Tr }, 6 },
    { { Object, TBody, TFoot, THead }, 7 },
    { { Table }, 8 },
    { { Body, FrameSet, Head, NoEmbed, NoFrames }, 9 },
    { { Html }, 10 },
};

// Direct children only. The row for Table lacks Tr, so checkChild(Table, Tr) is false and a row of
// cells needs a TBody, THead or TFoot in between.
constexpr Rule<TagSet> childRules[] = {
    { { A }, (inlineTags | blockTags).without({ Table }) },
    { { Address }, inlineTags | TagSet { P } },
    { { Applet, Embed, Object }, (inlineTags | blockTags | TagSet { Param }).without({ WandBlock, Ins, Del }) },
    { { ColGroup }, { Col } },
    { { Dir, Menu, Ol, Ul }, { Li } },
    { { Dl }, { Dt, Dd, Comment } },
    { { FieldSet }, flowTags | TagSet { Legend } },
    { { Font }, inlineTags | blockTags },
    { { FrameSet }, { FrameSet, Frame, Comment } },
    { { Head }, { Title, IsIndex, Base, Script, Style, Meta, Link, Object, Embed, Comment } },
    { { Html }, { Head, Body, FrameSet, Script, NoFrames, Comment } },
    { { WandBlock }, flowTags.without({ WandBlock }) },
    { { Map }, blockTags | TagSet { Area } },
    { { OptGroup }, { Option } },
    { { Listing, Option, Script, Style, TextArea, Title }, { Text } },
    { { Select }, { OptGroup, Option, Comment, Script } },
    { { Table }, { Caption, Col, ColGroup, TBody, TFoot, THead } },
    { { TBody, TFoot, THead }, { Tr } },
    { { Tr }, { Th, Td, Comment } },
    { headings
            | TagSet { Abbr, Acronym, B, Bdo, Big, Cite, Code, Dfn, Em, I, Kbd, Label, Legend, P, Q, S, Samp, Small,
                Strike, Strong, Sub, Sup, Tt, U, Var },
        inlineTags },
    { { Blockquote, Body, Button, Caption, Center, Dd, Del, Div, Dt, Form, IFrame, Ins, Layer, Li, NoFrames, NoScript,
          Pre, Span, Td, Th },
        flowTags },
};

// These reach through the whole subtree. Li is left out of the row for Dir and Menu, as it is the
// one child that childRules gives them.
constexpr Rule<TagSet> exclusionRules[] = {
    { { Button }, { A, Input, Select, TextArea, Label, Button, Form, IsIndex, FieldSet, IFrame } },
    { { Dir, Menu },
        headings
            | TagSet { P, Ul, Ol, Dir, Menu, Pre, Dl, Div, Center, NoScript, NoFrames, Blockquote, Form, IsIndex, Hr,
                Table, FieldSet, Address } },
    { { Label }, { Label } },
    { { Pre }, { Object, Embed, Applet, BaseFont } },
};

constexpr auto priorities = byTag(priorityRules);
constexpr auto allowedChildren = byTag(childRules);

} // namespace

TagKind startTagKind(TagId tag)
{
    return optionalStartTags.contains(tag) ? TagKind::Optional : TagKind::Required;
}

TagKind endTagKind(TagId tag)
{
    if (forbiddenEndTags.contains(tag))
        return TagKind::Forbidden;
    return optionalEndTags.contains(tag) ? TagKind::Optional : TagKind::Required;
}

int tagPriority(TagId tag)
{
    // The bound guards the array: an id at or beyond tagCount has no entry.
    return size_t(tag) < tagCount ? priorities[size_t(tag)] : 0;
}

bool checkChild(TagId parent, TagId child)
{
    // Comes first, so that a foreign name is accepted before the test below could reject it.
    if (isForeignTag(parent) || isForeignTag(child))
        return true;
    if (size_t(parent) >= tagCount || unexpectedParents.contains(parent)) {
        vdDebug() << "unhandled tag in dtd:checkChild(): tagID=" << int(parent) << "!\n";
        return false;
    }
    return allowedChildren[size_t(parent)].contains(child);
}

bool takesSpaceBetweenParts(TagId parent)
{
    return partsThatMayBeInline.contains(parent);
}

bool isInlineTag(TagId tag)
{
    return inlineTags.contains(tag);
}

void ForbiddenTags::addForbidden(TagId opened)
{
    adjust(opened, 1);
}

void ForbiddenTags::removeForbidden(TagId closed)
{
    adjust(closed, -1);
}

bool ForbiddenTags::contains(TagId tag) const
{
    return size_t(tag) < tagCount && m_counters[size_t(tag)] > 0;
}

// Opening and closing walk the same rules, so their steps cancel out. With Menu, Li and Button
// open, the count for Form is 2; closing Button leaves 1, and Form stays excluded until Menu
// closes. A removal without its addition would wrap a count of 0 to 65535 and exclude the tag.
void ForbiddenTags::adjust(TagId element, int step)
{
    for (const Rule<TagSet>& rule : exclusionRules) {
        if (!rule.tags.contains(element))
            continue;
        for (size_t index = 0; index < tagCount; ++index) {
            if (rule.value.contains(TagId(index)))
                m_counters[index] = uint16_t(m_counters[index] + step);
        }
    }
}

} // namespace DOM
