#include "mirel/rendering/renderlistitem.h"

#include "mirel/rendering/renderlistmarker.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/textmetrics.h"

#include <utility>
#include <vector>

namespace mirel {

namespace {

int documentY(const RenderObject* renderer)
{
    int x = 0;
    int y = 0;
    renderer->absolutePosition(x, y);
    return y;
}

} // namespace

// How far below the item's top a renderer inside it lies: the difference of the two that absolutePosition() finds, but
// found on the way up to the item only, which a list nested deep would otherwise climb to the root for each item.
// Where the way up passes a fixed box, or a positioned box placed from a block around the item, both are found.
int RenderListItem::yWithin(const RenderObject* renderer) const
{
    int x = 0;
    int y = 0;
    for (const RenderObject* step = renderer; step != this; ++s_markerSteps) {
        if (!step)
            return documentY(renderer) - documentY(this);
        if (step->isText()) {
            y = saturate(y + step->yPos());
            step = step->parent();
        } else if (const auto* box = dynamic_cast<const RenderBox*>(step)) {
            if (box->style()->position() == EPosition::Fixed)
                return documentY(renderer) - documentY(this);
            if (!box->isInlineContent())
                y = saturate(y + box->yPos());
            box->relativePositionOffset(x, y);
            step = box->container();
        } else {
            step = step->parent();
        }
    }
    return y;
}

namespace {

const RenderObject* nextSkippingChildren(const RenderObject* renderer, const RenderObject* stayWithin)
{
    while (renderer != stayWithin && !renderer->nextSibling())
        renderer = renderer->parent();
    return renderer == stayWithin ? nullptr : renderer->nextSibling();
}

} // namespace

void RenderListItem::setStyle(RenderStyle* style)
{
    if (style == this->style())
        return;
    RenderFlow::setStyle(style);
    if (m_unmarked || style->listStyleType() == EListStyleType::None) {
        if (m_marker)
            std::exchange(m_marker, nullptr)->detach();
        return;
    }

    const Ref<RenderStyle> markerStyle = RenderStyle::createAnonymous(style, EDisplay::Inline);
    markerStyle->setFloating(style->direction() == EDirection::Rtl ? EFloat::Right : EFloat::Left);
    if (!m_marker)
        m_marker = new RenderListMarker;
    m_marker->setStyle(markerStyle);
    if (!m_marker->parent())
        insertChild(m_marker, firstChild());
}

void RenderListItem::setUnmarked()
{
    m_unmarked = true;
    if (m_marker)
        std::exchange(m_marker, nullptr)->detach();
}

void RenderListItem::setValue(int64_t value)
{
    if (std::exchange(m_predefinedValue, value) != value)
        updateSize();
}

void RenderListItem::setListStart(int64_t start)
{
    if (std::exchange(m_listStart, start) != start)
        updateSize();
}

int64_t RenderListItem::value() const
{
    return m_marker ? m_marker->value() : noValue;
}

namespace {

// A block that a list makes around its floats and inline content: a floated item may lie in one.
bool isListWrapper(const RenderObject* renderer)
{
    return renderer->isAnonymousBox() && renderer->isFlow() && !renderer->isListItem() && !renderer->isTable()
        && !renderer->isTableCell() && !renderer->isTableCaption();
}

// The renderer beside `renderer` among the items of its list, in and out of the list's wrappers.
RenderObject* besideInList(RenderObject* renderer, bool forward)
{
    RenderObject* beside = forward ? renderer->nextSibling() : renderer->previousSibling();
    while (true) {
        if (beside && isListWrapper(beside) && beside->firstChild()) {
            beside = forward ? beside->firstChild() : beside->lastChild();
            continue;
        }
        if (beside || !renderer->parent() || !isListWrapper(renderer->parent()))
            return beside;
        renderer = renderer->parent();
        beside = forward ? renderer->nextSibling() : renderer->previousSibling();
    }
}

RenderListItem* numberedItemBeside(const RenderListItem* item, bool forward)
{
    RenderObject* beside = besideInList(const_cast<RenderListItem*>(item), forward);
    while (beside && !(beside->isListItem() && static_cast<const RenderListItem*>(beside)->marker()))
        beside = besideInList(beside, forward);
    return static_cast<RenderListItem*>(beside);
}

} // namespace

RenderListItem* RenderListItem::previousNumberedItem() const
{
    return numberedItemBeside(this, false);
}

RenderListItem* RenderListItem::nextNumberedItem() const
{
    return numberedItemBeside(this, true);
}

// Items before this one that are hidden, or shown as other boxes, have no number to count on from; one without a marker
// does, though it shows none.
bool RenderListItem::isFirstShownItem() const
{
    for (RenderObject* beside = besideInList(const_cast<RenderListItem*>(this), false); beside;
         beside = besideInList(beside, false)) {
        if (beside->isListItem())
            return false;
    }
    return true;
}

// The list asks every item for its widths and its layout whenever one of them has changed. Positioned items are laid
// out after the others, and not always in the order of the list, so the items in flow on either side of them, and the
// first item, number them as well.
void RenderListItem::calcListValue()
{
    if (!m_marker)
        return;
    std::vector<RenderListItem*> earlier;
    for (RenderListItem* item = this; item->m_predefinedValue == noValue;) {
        item = item->previousNumberedItem();
        if (!item || (item->value() != noValue && (isPositioned() || !item->isPositioned())))
            break;
        earlier.push_back(item);
    }
    for (auto item = earlier.rbegin(); item != earlier.rend(); ++item)
        (*item)->numberFromPrevious();
    numberFromPrevious();
    if (isPositioned() && previousNumberedItem())
        return;
    for (RenderListItem* item = nextNumberedItem(); item && item->isPositioned(); item = item->nextNumberedItem())
        item->numberFromPrevious();
}

void RenderListItem::numberFromPrevious()
{
    int64_t ordinal = m_predefinedValue;
    if (ordinal == noValue) {
        const RenderListItem* previous = previousNumberedItem();
        ordinal = previous ? previous->value() + 1 : (isFirstShownItem() ? m_listStart : 1);
    }
    if (ordinal != m_marker->value()) {
        m_marker->setValue(ordinal);
        invalidateMarker();
    }
}

// The marker may lie in an anonymous block.
void RenderListItem::invalidateMarker()
{
    for (RenderObject* renderer = m_marker; renderer != parent(); renderer = renderer->parent()) {
        renderer->setLayouted(false);
        renderer->setMinMaxKnown(false);
    }
}

namespace {

// A visible block, table or rule with a background or a border shows without any text in it.
bool paintsBoxOfItsOwn(const RenderObject& renderer)
{
    const RenderStyle* style = renderer.style();
    return !renderer.isInline() && !renderer.isText() && style && style->visiblity() == EVisiblity::Visible
        && (style->hasBorder() || style->backgroundColor().isValid() || style->backgroundImage());
}

} // namespace

bool RenderListItem::checkChildren() const
{
    for (const RenderObject* renderer = firstChild(); renderer; renderer = renderer->traverseNext(this)) {
        if (renderer != m_marker && (renderer->isText() || renderer->isReplaced() || paintsBoxOfItsOwn(*renderer)))
            return true;
    }
    return false;
}

void RenderListItem::calcMinMaxWidth()
{
    calcListValue();
    RenderFlow::calcMinMaxWidth();
}

void RenderListItem::layout()
{
    calcListValue();
    if (!layouted() && checkChildren() != m_hasContent) {
        m_hasContent = !m_hasContent;
        if (m_marker)
            invalidateMarker();
    }
    if (m_marker)
        m_marker->setSuppressed(!m_hasContent || m_showsNothing);

    RenderFlow::layout();
    if (!m_hasContent) {
        m_height = 0;
        return;
    }
    if (!m_marker)
        return;
    // Texts of white space alone, beside empty inline boxes, may make no line: the item then takes no height, and a
    // marker shown would lie on that of the next item. An inside marker takes room, so the item is laid out anew.
    if (const bool showsNothing = !m_height && !showsContent(); showsNothing != m_showsNothing) {
        m_showsNothing = showsNothing;
        m_marker->setSuppressed(showsNothing);
        if (m_marker->isInside()) {
            invalidateMarker();
            setLayouted(false);
            RenderFlow::layout();
        }
    }
    if (m_marker->isInside())
        alignInsideMarkerWithText();
    else
        alignMarkerWithContent();
    holdMarker();
}

// An item whose content makes no line, as one that holds only a rule, is as high as that content, which may be less
// than its marker: the marker would then lie on the next item's, or, inside, push it aside. The item holds it, as a
// line of it would. An inside marker stands in the item's first line, and a picture higher than that line makes the
// item as high as itself, as it would a line that held it; else it would push the next items' markers and lines aside
// or down, also those of the next list.
void RenderListItem::holdMarker()
{
    bool emptyLine = false;
    if (m_showsNothing || (!m_marker->isInside() && firstPlacedLeaf(emptyLine)))
        return;
    const int64_t bottom = int64_t(yWithin(m_marker)) + m_marker->height() + borderBottom() + paddingBottom();
    m_height = std::max(m_height, saturate(bottom));
}

// The first text or replaced box of the item; or the break, a BR or a kept line feed, that ends its first line when
// that line holds neither (`emptyLine` then tells so).
const RenderObject* RenderListItem::firstPlacedLeaf(bool& emptyLine) const
{
    emptyLine = false;
    for (const RenderObject* renderer = firstChild(); renderer;) {
        // What a block without room holds is not placed, whatever lines an earlier layout left it.
        if (renderer->isHidden() || (renderer->isFlow() && static_cast<const RenderFlow*>(renderer)->hasNoRoom())) {
            renderer = nextSkippingChildren(renderer, this);
            continue;
        }
        if (renderer->isBR()) {
            emptyLine = true;
            return renderer;
        }
        if (renderer->isText()) {
            const auto* text = static_cast<const RenderText*>(renderer);
            const std::span<const TextSlave> slaves = text->slaves();
            // A line feed kept before the text's first piece ends the first line as a BR does.
            emptyLine = text->text().first(slaves.empty() ? text->text().size() : slaves.front().from).contains(u'\n');
            if (emptyLine || !slaves.empty())
                return renderer;
        } else if (renderer->isReplaced()) {
            return renderer;
        }
        renderer = renderer->traverseNext(this);
    }
    return nullptr;
}

// Whether some text of the item has made a piece of a line, or it holds a BR or a replaced box; those in its floats and
// positioned boxes count as well, as they are shown though the item takes no height for them. A positioned box counts
// with any text, as it is laid out after the item, by the block that it is placed from.
bool RenderListItem::showsContent() const
{
    for (const RenderObject* renderer = firstChild(); renderer;) {
        if (renderer->isFlow() && static_cast<const RenderFlow*>(renderer)->hasNoRoom()) {
            renderer = nextSkippingChildren(renderer, this);
            continue;
        }
        if (renderer->isPositioned()) {
            for (const RenderObject* inner = renderer->firstChild(); inner; inner = inner->traverseNext(renderer)) {
                if (inner->isText() || inner->isReplaced())
                    return true;
            }
            renderer = nextSkippingChildren(renderer, this);
            continue;
        }
        if (renderer != m_marker
            && (renderer->isBR() || renderer->isReplaced()
                || (renderer->isText() && !static_cast<const RenderText*>(renderer)->slaves().empty())))
            return true;
        renderer = renderer->traverseNext(this);
    }
    return false;
}

// The item's first text may lie lower than its top: in a paragraph with a margin, or on a tall line. Without such a
// text the marker stays where its flow put it, also when an earlier layout had moved it to a text that is gone since
// or has become a float, and the block that holds the marker has kept its content.
void RenderListItem::alignMarkerWithContent()
{
    int y = m_marker->placedY();
    int lineY = y;
    bool emptyLine = false;
    if (const RenderObject* leaf = firstPlacedLeaf(emptyLine)) {
        const int markerY = yWithin(m_marker->parent());
        y = yWithin(leaf) - markerY;
        // The leaf's line, the first of its block, may lie lower still, below floats that left it no room.
        if (const RenderObject* block = leaf->containingBlock(); block->isFlow()) {
            lineY = yWithin(block) + static_cast<const RenderFlow*>(block)->firstLineTop() - markerY;
        }
        // An empty first line takes the marker at its top.
        if (emptyLine)
            y = lineY;
        else if (leaf->isText()) {
            // A picture higher than a symbol stands on the text's baseline, and goes no higher than the line's top.
            const int markerAscent = style()->metrics().ascent();
            y += static_cast<const RenderText*>(leaf)->metrics(true).ascent()
                - std::max(markerAscent, m_marker->height());
            if (m_marker->height() > markerAscent)
                y = std::max(y, lineY);
        }
    }
    if (!m_marker->moveToLine(y, lineY))
        return;
    // The painted extents have changed.
    for (RenderObject* renderer = m_marker; renderer != parent(); renderer = renderer->parent())
        renderer->setLayouted();
}

// An inside marker takes its room beside the first line, where its flow put it at the top. On a line taller than the
// text in it, it goes down with the text, and so stays beside that line; a picture goes no lower than where it stands
// on the text's baseline, so that one higher than the text stays in that line too.
void RenderListItem::alignInsideMarkerWithText()
{
    bool emptyLine = false;
    const RenderObject* leaf = firstPlacedLeaf(emptyLine);
    const RenderObject* block = m_marker->parent();
    if (!leaf || emptyLine || !leaf->isText() || leaf->containingBlock() != block || !block->isFlow())
        return;
    const int placed = m_marker->placedY();
    if (static_cast<const RenderFlow*>(block)->firstLineTop() != placed)
        return;
    const int y = yWithin(leaf) - yWithin(block) + static_cast<const RenderText*>(leaf)->metrics(true).ascent()
        - std::max(m_marker->style()->metrics().ascent(), m_marker->height());
    if (!m_marker->moveToLine(std::max(y, placed), placed))
        return;
    for (RenderObject* renderer = m_marker; renderer != parent(); renderer = renderer->parent())
        renderer->setLayouted();
}

void RenderListItem::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    if (m_hasContent)
        RenderFlow::printObject(p, x, y, w, h, tx, ty);
}

} // namespace mirel
