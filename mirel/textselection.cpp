#include "mirel/textselection.h"

#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/tagset.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderstyle.h"
#include "mirel/rendering/rendertext.h"

#include <algorithm>
#include <utility>

using DOM::NodeImpl;
using DOM::TagId;
using DOM::TagSet;

namespace mirel {
namespace {

constexpr TagSet lineTags = { TagId::Blockquote, TagId::Br, TagId::Dd, TagId::Dl, TagId::Dt, TagId::Hr, TagId::Li,
    TagId::Ol, TagId::Pre, TagId::Td, TagId::Th, TagId::Ul };
constexpr TagSet paragraphTags
    = { TagId::H1, TagId::H2, TagId::H3, TagId::H4, TagId::H5, TagId::H6, TagId::P, TagId::Tr };
// The other blocks begin on a line of their own, without an empty line before them. A table begins with its
// caption or its first row.
constexpr TagSet blockTags = { TagId::Address, TagId::Caption, TagId::Center, TagId::Dir, TagId::Div, TagId::FieldSet,
    TagId::Form, TagId::Layer, TagId::Legend, TagId::Listing, TagId::Menu, TagId::WandBlock };

// An element of an inline kind that style shows as a block in the flow begins a line too. A float or a positioned box
// stands beside the text that it is written in, as a large first letter does, and runs on with it. A table begins
// with its caption or its first row, and an inline element that holds a block runs on in the lines around it.
bool isShownAsBlock(const NodeImpl& element)
{
    const RenderObject* box = element.renderer();
    return box && box->isFlow() && !box->isInline() && !box->isFloating() && !box->isPositioned() && !box->isTable()
        && !static_cast<const RenderFlow*>(box)->isSplitInline();
}

// Returns whether the element is a block that begins a line of its own: that line begins with the first text that
// follows, so that a block without text adds no line.
bool addBreakBefore(QString& text, const NodeImpl& element)
{
    if (paragraphTags.contains(element.id()))
        text += u"\n\n";
    else if (lineTags.contains(element.id()))
        text += u'\n';
    else
        return blockTags.contains(element.id()) || isShownAsBlock(element);
    return false;
}

// Whether a block that is shown ends between two nodes that follow each other in document order: the earlier one,
// or one of its ancestors below the later one's parent.
bool endsBlock(const NodeImpl& previous, const NodeImpl& next)
{
    constexpr TagSet blocks = lineTags | paragraphTags | blockTags | TagSet { TagId::Table };
    for (const NodeImpl* node = &previous; node && node != next.parentNode(); node = node->parentNode()) {
        if (node->renderer() && node->id() != TagId::Br && (blocks.contains(node->id()) || isShownAsBlock(*node)))
            return true;
    }
    return false;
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

// A picture, a form control, a frame or a plug-in's box, which shows something else than the renderers of the
// element's content. A box that is replaced only on its line, an inline block or table, shows its content.
bool showsOtherContent(const NodeImpl& element)
{
    const RenderObject* box = element.renderer();
    return box && box->isReplaced() && !box->isFlow() && !box->isTable();
}

// The outermost element around the node that shows something else than its content; null when there is none.
const NodeImpl* replacedAround(const NodeImpl& node)
{
    const NodeImpl* found = nullptr;
    for (const NodeImpl* ancestor = node.parentNode(); ancestor; ancestor = ancestor->parentNode()) {
        if (showsOtherContent(*ancestor))
            found = ancestor;
    }
    return found;
}

// Whether a line shows the character: a space that collapses at the start of a line is in none of its pieces.
bool isLaidOut(const RenderText& text, int offset)
{
    return std::ranges::any_of(
        text.slaves(), [offset](const TextSlave& slave) { return offset >= slave.from && offset < slave.end(); });
}

// The leaf before the renderer on the lines of its block, past empty inline elements and texts; null at the start
// of the lines, and after many empty elements.
const RenderObject* leafBefore(const RenderObject& renderer)
{
    const RenderObject* current = &renderer;
    for (int steps = 0; steps < 64; ++steps) {
        const RenderObject* previous = current->previousSibling();
        if (!previous) {
            current = current->parent();
            if (!current || !current->isInlineContent() || current->isText())
                return nullptr;
            continue;
        }
        while (previous->isInlineContent() && !previous->isText() && !previous->isHidden() && previous->lastChild())
            previous = previous->lastChild();
        current = previous;
        const bool empty = previous->isText()
            ? previous->length() == 0
            : previous->isInlineContent() && !previous->isHidden() && !previous->firstChild();
        if (!empty)
            return previous;
    }
    return nullptr;
}

// A preformatted block drops a line feed that begins a line without ending one: the one that opens its content, as
// the one right after a PRE tag, and one right after a break element.
bool opensLineWithLineFeed(const RenderText& text)
{
    const RenderObject* block = text.containingBlock();
    if (!block || !block->isFlow() || block->style()->whiteSpace() != EWhiteSpace::Pre
        || !text.text().startsWith(u'\n'))
        return false;
    if (static_cast<const RenderFlow*>(block)->first() == &text)
        return true;
    const RenderObject* previous = leafBefore(text);
    return previous && previous->isBR();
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

bool isShownText(const NodeImpl& node)
{
    return node.isTextNode() && node.renderer() && node.renderer()->isVisible() && !replacedAround(node);
}

TextPosition outsideOtherContent(const TextPosition& position)
{
    const NodeImpl* box = position.node ? replacedAround(*position.node) : nullptr;
    return box ? TextPosition { const_cast<NodeImpl*>(box), 0 } : position;
}

// Whether white space that the text's renderer leaves out comes before its first character.
bool collapsedBefore(const NodeImpl& node)
{
    const auto& text = static_cast<const RenderText&>(*node.renderer());
    if (text.isPreformatted() || text.text().isEmpty())
        return false;
    const DOM::DOMString value = node.nodeValue();
    const int source = text.sourceOffset(0);
    return source > 0 && source <= value.view().size() && value.view()[source - 1].isSpace();
}

QString shownAsWritten(const NodeImpl& node, int begin, int end, bool wholeTabs)
{
    const auto& text = static_cast<const RenderText&>(*node.renderer());
    const QStringView data = node.nodeValue().view();
    const QStringView shown = text.text();
    QString characters;
    characters.reserve(end - begin);
    DOM::WalkCounter::rewrite(uint64_t(end - begin));
    for (int pos = begin; pos < end; ++pos) {
        const int source = text.sourceOffset(pos);
        const QChar written = source < data.size() ? data[source] : shown[pos];
        if (written == u'\t' && text.isPreformatted()) {
            if (!wholeTabs)
                characters += u' ';
            else if (pos == begin || text.sourceOffset(pos - 1) != source)
                characters += written;
        } else {
            characters += shown[pos] == u' ' ? shown[pos] : written;
        }
    }
    return characters;
}

bool isShownInAnotherCase(const NodeImpl& node)
{
    const RenderStyle* style = node.renderer()->style();
    return style->textTransform() != ETextTransform::None || style->fontVariant() == EFontVariant::SmallCaps;
}

QString TextSelection::text() const
{
    const auto [first, last] = normalized();
    if (!first.node)
        return {};
    // An end inside a box that shows something else than its content stands for the box: the selection begins after
    // it or ends at it.
    const NodeImpl* const firstBox = replacedAround(*first.node);
    const NodeImpl* const lastBox = replacedAround(*last.node);
    if (firstBox && firstBox == lastBox)
        return {};
    const NodeImpl* const start = firstBox ? firstBox->traverseNextSibling() : first.node.get();
    const NodeImpl* const stop = lastBox ? lastBox : last.node.get();

    QString result;
    bool afterBlock = false; // Text that follows a block begins a line too.
    // A space that ends a line does not show there: where a line break follows it, it is not copied either.
    qsizetype hiddenSpace = -1;
    // White space written between boxes, all of which the line collapsed into the space before them.
    bool collapsedSpace = false;
    const auto breakLine = [&](qsizetype before) {
        if (result.size() > before && before > 0 && std::exchange(hiddenSpace, -1) == before - 1)
            result.remove(before - 1, 1);
    };
    for (const NodeImpl *node = start, *previous = nullptr; node;
         previous = node, node = showsOtherContent(*node) ? node->traverseNextSibling() : node->traverseNextNode()) {
        const bool isLast = node == stop;
        afterBlock = afterBlock || (previous && endsBlock(*previous, *node));
        // Only what a renderer shows counts: not the code of scripts and style sheets, nor what style hides. Text
        // that style makes invisible keeps its place, and the blocks around it their breaks, but not its characters.
        const bool isShown = node->renderer() != nullptr;
        if (isShown && node->nodeType() == DOM::NodeType::Text && node->renderer()->isVisible()) {
            // The characters as they are shown, with their white space collapsed.
            const auto* text = static_cast<const RenderText*>(node->renderer());
            const QStringView data = text->text();
            const int end = isLast ? std::min(text->shownOffset(last.offset), int(data.size())) : int(data.size());
            const int begin = node == first.node.get() ? std::min(text->shownOffset(first.offset), end) : 0;
            QString shown = shownAsWritten(*node, begin, end, true);
            // A soft hyphen only marks where the word may be broken.
            shown.remove(QChar(0x00ad));
            if (begin == 0 && shown.startsWith(u'\n') && opensLineWithLineFeed(*text))
                shown.remove(0, 1);
            // A space that collapses at the start of a line does not show there. Where the selection begins, the line
            // shows whether it does: a selection may begin in the middle of a line.
            const bool startsLine = afterBlock || result.endsWith(u'\n')
                || (result.isEmpty() && !(begin < end && isLaidOut(*text, begin)));
            if (startsLine && !text->isPreformatted() && shown.startsWith(u' '))
                shown.remove(0, 1);
            // White space that the line collapses into the space before a float or a positioned box still parts the
            // words between which the box's own text is copied.
            if (!startsLine && begin == 0 && !shown.isEmpty() && !shown.startsWith(u' ') && !result.isEmpty()
                && !result.endsWith(u' ') && (collapsedSpace || collapsedBefore(*node)))
                shown.prepend(u' ');
            if (!shown.isEmpty())
                collapsedSpace = false;
            else if (data.isEmpty() && !text->isPreformatted() && !node->nodeValue().view().trimmed().size()
                && !node->nodeValue().view().isEmpty())
                collapsedSpace = true;
            if (afterBlock && !shown.isEmpty() && !result.isEmpty() && !result.endsWith(u'\n')) {
                result += u'\n';
                breakLine(result.size() - 1);
            }
            afterBlock = afterBlock && shown.isEmpty();
            result += shown;
            if (!shown.isEmpty()) {
                const bool endsHidden = !text->isPreformatted() && shown.endsWith(u' ') && data[end - 1] == u' '
                    && !isLaidOut(*text, end - 1);
                hiddenSpace = endsHidden ? result.size() - 1 : -1;
            }
        } else if (isShown && node->isElementNode()) {
            const qsizetype before = result.size();
            // A break after a block ends the empty line that it begins.
            if (afterBlock && node->id() == TagId::Br && !result.isEmpty() && !result.endsWith(u'\n'))
                result += u'\n';
            afterBlock = addBreakBefore(result, *node) || afterBlock;
            breakLine(before);
        }
        if (isLast)
            break;
    }
    if (hiddenSpace >= 0 && hiddenSpace == result.size() - 1)
        result.chop(1);
    return result;
}

} // namespace mirel
