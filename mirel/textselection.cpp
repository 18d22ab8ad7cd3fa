#include "mirel/textselection.h"

#include "mirel/dom-core/textimpl.h"

#include <algorithm>

using DOM::NodeImpl;
using DOM::TagId;

namespace mirel {
namespace {

constexpr TagId lineTags[] = { TagId::Blockquote, TagId::Br, TagId::Dd, TagId::Dl, TagId::Dt, TagId::Hr, TagId::Li,
    TagId::Ol, TagId::Pre, TagId::Td, TagId::Th, TagId::Ul };
constexpr TagId paragraphTags[]
    = { TagId::H1, TagId::H2, TagId::H3, TagId::H4, TagId::H5, TagId::H6, TagId::P, TagId::Tr };

QStringView breakBefore(const NodeImpl& node)
{
    if (std::ranges::count(paragraphTags, node.id()))
        return u"\n\n";
    return std::ranges::count(lineTags, node.id()) ? u"\n" : u"";
}

// For two different nodes of one tree.
bool precedes(const NodeImpl* a, const NodeImpl* b)
{
    const int extraDepth = a->depth() - b->depth();
    for (int i = 0; i < extraDepth; ++i)
        a = a->parentNode();
    for (int i = 0; i < -extraDepth; ++i)
        b = b->parentNode();
    if (a == b)
        return extraDepth < 0;

    while (a->parentNode() != b->parentNode()) {
        a = a->parentNode();
        b = b->parentNode();
    }
    while (a && a != b)
        a = a->nextSibling();
    return a != nullptr;
}

TextPosition clamped(TextPosition position)
{
    if (position.node->isTextNode())
        position.offset = std::clamp(position.offset, 0, int(position.node->nodeValue().length()));
    return position;
}

} // namespace

TextSelection TextSelection::normalized() const
{
    if (!isSet() || !start.node->inDocument() || start.node->rootNode() != end.node->rootNode())
        return {};
    const bool ordered
        = start.node.get() == end.node.get() ? start.offset <= end.offset : precedes(start.node, end.node);
    return { clamped(ordered ? start : end), clamped(ordered ? end : start) };
}

QString TextSelection::text() const
{
    const auto [first, last] = normalized();
    QString result;
    for (const NodeImpl* node = first.node; node; node = node->traverseNextNode()) {
        const bool isLast = node == last.node.get();
        if (node->nodeType() == DOM::NodeType::Text) {
            const QString data = node->nodeValue().string();
            result += QStringView(data)
                          .first(isLast ? last.offset : data.size())
                          .sliced(node == first.node.get() ? first.offset : 0);
        } else {
            result += breakBefore(*node);
        }
        if (isLast)
            break;
    }
    return result;
}

} // namespace mirel
