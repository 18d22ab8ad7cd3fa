// A text's characters, their widths and its pieces.
#include "mirel/rendering/rendertext.h"

#include "mirel/dom-core/domstring.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/bidi.h"
#include "mirel/rendering/linebreak.h"
#include "mirel/rendering/textmetrics.h"

#include <algorithm>
#include <utility>

using DOM::DOMStringImpl;

namespace mirel {

namespace {

// Preformatted tabs stop at every eighth column.
constexpr int tabWidth = 8;
// Empty inline elements and floats that the search for the text before another may pass.
constexpr int maxTransparentSteps = 64;

bool isBlank(QChar character)
{
    return character == u' ' || character == u'\n' || character == u'\t' || character == u'\r';
}

bool needsCollapsing(QStringView text, bool dropsLeadingSpace)
{
    bool afterBlank = dropsLeadingSpace;
    for (const QChar c : text) {
        const bool blank = isBlank(c);
        if (blank && (afterBlank || c != u' '))
            return true;
        afterBlank = blank;
    }
    return false;
}

bool isEmptyInlineElement(const RenderObject* renderer)
{
    return renderer->isInlineContent() && !renderer->isText() && !renderer->firstChild();
}

// The leaf that a walk through the lines of a block comes to first at or after `renderer`, descending into inline
// elements; null at the end of the lines.
RenderObject* firstLeafFrom(RenderObject* renderer)
{
    for (int steps = 0; renderer; ++steps) {
        if (steps == maxTransparentSteps)
            return nullptr;
        if (renderer->isText() || !renderer->isInlineContent())
            return renderer;
        if (renderer->firstChild()) {
            renderer = renderer->firstChild();
            continue;
        }
        while (renderer && !renderer->nextSibling())
            renderer = renderer->parent() && renderer->parent()->isInlineContent() ? renderer->parent() : nullptr;
        renderer = renderer ? renderer->nextSibling() : nullptr;
    }
    return nullptr;
}

RenderObject* leafAfter(RenderObject* renderer)
{
    while (renderer && !renderer->nextSibling())
        renderer = renderer->parent() && renderer->parent()->isInlineContent() ? renderer->parent() : nullptr;
    return renderer ? firstLeafFrom(renderer->nextSibling()) : nullptr;
}

bool takesRoomAtItsEdges(const RenderObject& element)
{
    return element.style()->marginLeft().minWidth(0) || element.style()->marginRight().minWidth(0)
        || element.borderLeft() || element.borderRight() || element.paddingLeft() || element.paddingRight();
}

// The text that comes next in the line before or after `renderer`, when nothing between them takes room: no picture,
// line break or box that leaves the flow, and no element whose margin, border or padding parts them.
const RenderText* adjoiningText(const RenderObject* renderer, bool after)
{
    for (int steps = 0; steps < maxTransparentSteps; ++steps) {
        const RenderObject* sibling = after ? renderer->nextSibling() : renderer->previousSibling();
        if (!sibling) {
            renderer = renderer->parent();
            if (!renderer || !renderer->isInlineContent() || renderer->isText() || takesRoomAtItsEdges(*renderer))
                return nullptr;
            continue;
        }
        renderer = sibling;
        while (renderer->isInlineContent() && !renderer->isText()) {
            if (takesRoomAtItsEdges(*renderer))
                return nullptr;
            const RenderObject* child = after ? renderer->firstChild() : renderer->lastChild();
            if (!child)
                break;
            renderer = child;
        }
        if (!renderer->isInlineContent() || renderer->isBR())
            return nullptr;
        if (renderer->isText() && !static_cast<const RenderText*>(renderer)->text().isEmpty())
            return static_cast<const RenderText*>(renderer);
    }
    return nullptr;
}

// No character before the Arabic letters joins another.
constexpr char16_t firstJoining = 0x0600;

// Whether a letter takes a form that joins the one before it, or the one after it, in logical order.
bool joinsBefore(QChar letter)
{
    if (letter.unicode() < firstJoining)
        return false;
    const QChar::JoiningType type = letter.joiningType();
    return type == QChar::Joining_Right || type == QChar::Joining_Dual || type == QChar::Joining_Causing;
}

bool joinsAfter(QChar letter)
{
    if (letter.unicode() < firstJoining)
        return false;
    const QChar::JoiningType type = letter.joiningType();
    return type == QChar::Joining_Left || type == QChar::Joining_Dual || type == QChar::Joining_Causing;
}

// Whether a character lets the letters on either side of it join: below the combining marks only the soft hyphen does.
bool passedOverInJoining(QChar character)
{
    return character.unicode() < 0x0300 ? character == QChar::SoftHyphen
                                        : character.joiningType() == QChar::Joining_Transparent;
}

// The last letter of `text`, past the vowel signs and other marks over it, which let it join on to the next one.
QChar lastLetter(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && passedOverInJoining(text[end - 1]))
        --end;
    return end > 0 ? text[end - 1] : QChar();
}

// By code point: punctuation outside the Basic Multilingual Plane is a surrogate pair.
bool isSpaceOrPunctuationAt(QStringView text, int pos)
{
    const bool pair = text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate();
    const char32_t character = pair ? QChar::surrogateToUcs4(text[pos], text[pos + 1]) : text[pos].unicode();
    return QChar::isSpace(character) || QChar::isPunct(character);
}

Ref<DOMStringImpl> transformed(DOMStringImpl* text, const RenderStyle* style)
{
    const bool smallCaps = style->fontVariant() == EFontVariant::SmallCaps;
    switch (smallCaps ? ETextTransform::Uppercase : style->textTransform()) {
    case ETextTransform::Capitalize:
        return text->capitalize();
    case ETextTransform::Uppercase:
        return text->upper();
    case ETextTransform::Lowercase:
        return text->lower();
    case ETextTransform::None:
        break;
    }
    return text;
}

} // namespace

RenderText::RenderText(DOMStringImpl* text)
    : m_source(text ? text : new DOMStringImpl)
    , m_shown(m_source)
{
    setRenderText();
    m_hasBidiText = needsBidiAnalysis(m_source->view());
    m_hasTabs = m_source->view().contains(u'\t');
}

RenderText::~RenderText() = default;

void RenderText::detach()
{
    dropFirstLetter();
    RenderObject::detach();
}

void RenderText::setStyle(RenderStyle* style)
{
    if (style == this->style())
        return;
    // A change that only paints keeps the text as it shows and where it is in its lines: the pieces that it has are
    // painted as they are, with no layout to make them again.
    const bool paintOnly = onlyPaintsWith(*style);
    RenderObject::setStyle(style);
    if (paintOnly)
        return;
    const Ref<DOMStringImpl> shown = m_shown;
    transformText();
    // The pieces index the characters shown before. A text that now shows none is no longer met by the layout that
    // would make its pieces anew.
    if (text() != shown->view())
        deleteSlaves();
    surroundingsChanged();
    // With its white space, whether it ends in a space that collapses may have changed.
    if (parent()) {
        if ((shown->length() == 0) != (length() == 0))
            neighbourEdgesMayChange();
        leadingSpacesMayChangeFrom(leafAfter(this));
        tabColumnsMayChangeFrom(leafAfter(this));
    }
}

void RenderText::setText(DOMStringImpl* text)
{
    if (text == m_source)
        return;
    const bool wasEmpty = length() == 0;
    m_source = text ? text : new DOMStringImpl;
    m_hasBidiText = needsBidiAnalysis(m_source->view());
    m_hasTabs = m_source->view().contains(u'\t');
    deleteSlaves();
    transformText();
    updateSize();
    // The space that ends it may have come or gone, and where the line goes on after it.
    if (parent()) {
        if (wasEmpty != (length() == 0))
            neighbourEdgesMayChange();
        leadingSpacesMayChangeFrom(leafAfter(this));
        tabColumnsMayChangeFrom(leafAfter(this));
    }
}

void RenderText::transformText()
{
    m_shown = style() ? transformed(m_source, style()) : m_source;
    m_sourceOffsets.clear();
    m_offsetsHeldInText = false;
    // A line break's line feed is the break itself.
    if (!style() || isBR())
        return;
    if (parent() && m_start == 0)
        m_dropsLeadingSpace = followsCollapsibleSpace();
    m_tabColumn = parent() && countsTabColumn() ? columnBefore() % tabWidth : 0;
    applyWhiteSpace();
    if (parent())
        updateFirstLetter();
}

// CSS 2.1, 16.6.1: unless the text is preformatted, each run of white space shows as one space, and as none at all
// where the text before it in the line ends with one.
void RenderText::applyWhiteSpace()
{
    const QStringView text = m_shown->view();
    const bool preformatted = isPreformatted();
    if (preformatted ? !text.contains(u'\t') : !needsCollapsing(text, m_dropsLeadingSpace))
        return;

    QString shown;
    shown.reserve(text.size());
    std::vector<int> offsets;
    offsets.reserve(size_t(text.size()) + 1);
    bool afterBlank = m_dropsLeadingSpace;
    int column = m_tabColumn;
    for (int pos = 0; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (preformatted && c == u'\t') {
            const int width = tabWidth - column % tabWidth;
            shown.append(QString(width, u' '));
            offsets.insert(offsets.end(), size_t(width), pos);
            column += width;
        } else if (preformatted) {
            shown += c;
            offsets.push_back(pos);
            column = c == u'\n' ? 0 : column + 1;
        } else if (!isBlank(c) || !afterBlank) {
            shown += isBlank(c) ? QChar(u' ') : c;
            offsets.push_back(pos);
        }
        afterBlank = !preformatted && isBlank(c);
    }
    offsets.push_back(int(text.size()));
    m_shown = new DOMStringImpl(QStringView(shown));
    // Each character gives one or none, or a tab several: the same length means that each gave itself, as the line
    // feed that ends a text mostly does.
    m_offsetsHeldInText = shown.size() == text.size();
    if (!m_offsetsHeldInText)
        m_sourceOffsets = std::move(offsets);
}

int RenderText::sourceOffset(int shown) const
{
    if (m_offsetsHeldInText)
        return std::clamp(shown, 0, length());
    if (m_sourceOffsets.empty())
        return shown;
    return m_sourceOffsets[size_t(std::clamp(shown, 0, int(m_sourceOffsets.size()) - 1))];
}

int RenderText::shownOffset(int source) const
{
    // Where a table would give the first offset at or past the source's.
    if (m_offsetsHeldInText)
        return std::clamp(source, 0, length() + 1);
    if (m_sourceOffsets.empty())
        return source;
    return int(std::ranges::lower_bound(m_sourceOffsets, source) - m_sourceOffsets.begin());
}

// The search stops at the start of the lines, at a box that is no text, and after a few empty elements or floats.
bool RenderText::followsCollapsibleSpace() const
{
    const RenderObject* renderer = this;
    for (int steps = 0; steps < maxTransparentSteps; ++steps) {
        const RenderObject* previous = renderer->previousSibling();
        if (!previous) {
            renderer = renderer->parent();
            if (!renderer || !renderer->isInlineContent() || renderer->isText())
                return false;
            continue;
        }
        while (previous->isInlineContent() && !previous->isText() && previous->lastChild())
            previous = previous->lastChild();
        renderer = previous;
        if (previous->isFloating() || previous->isPositioned() || isEmptyInlineElement(previous))
            continue;
        if (!previous->isText() || previous->isBR())
            return false;
        const auto* text = static_cast<const RenderText*>(previous);
        if (text->length() > 0)
            return !text->isPreformatted() && text->text().back() == u' ';
    }
    return false;
}

bool RenderText::updateLeadingSpace()
{
    const bool drops = parent() && m_start == 0 && !isBR() && followsCollapsibleSpace();
    if (drops == m_dropsLeadingSpace || !style() || m_start != 0)
        return false;
    const int oldLength = length();
    m_dropsLeadingSpace = drops;
    m_shown = transformed(m_source, style());
    m_sourceOffsets.clear();
    m_offsetsHeldInText = false;
    applyWhiteSpace();
    if (length() == oldLength)
        return false;
    deleteSlaves();
    updateSize();
    if ((oldLength == 0) != (length() == 0))
        neighbourEdgesMayChange();
    return true;
}

// Whether the text shows anything decides whether the inline elements around it begin or end with its neighbours,
// which measure their edges.
void RenderText::neighbourEdgesMayChange()
{
    const auto leafOf = [](RenderObject* renderer, bool first) {
        while (renderer->isInlineContent() && !renderer->isText()
            && (first ? renderer->firstChild() : renderer->lastChild()))
            renderer = first ? renderer->firstChild() : renderer->lastChild();
        return renderer;
    };
    // An inline element that this text alone places in the line comes or goes with it, and so do its edges.
    for (RenderObject* renderer = this; renderer;) {
        RenderObject* before = renderer->previousSibling();
        while (before && !before->takesPlaceInLine())
            before = before->previousSibling();
        RenderObject* after = renderer->nextSibling();
        while (after && !after->takesPlaceInLine())
            after = after->nextSibling();
        if (before)
            leafOf(before, false)->updateSize();
        if (after)
            leafOf(after, true)->updateSize();
        RenderObject* element = renderer->parent();
        renderer = !before && !after && element && element->isInlineContent() ? element : nullptr;
    }
}

bool RenderText::countsTabColumn() const
{
    return m_hasTabs && style() && !isBR() && isPreformatted();
}

// Tabs in a script's text line up as they would in the page's own: the column goes on across the texts and elements
// of the line. A text before it with tabs knows its own column, which ends the search.
int RenderText::columnBefore() const
{
    int column = 0;
    const RenderObject* renderer = this;
    while (true) {
        DOM::WalkCounter::step();
        const RenderObject* previous = renderer->previousSibling();
        if (!previous) {
            renderer = renderer->parent();
            if (!renderer || !renderer->isInlineContent() || renderer->isText())
                return column;
            continue;
        }
        while (previous->isInlineContent() && !previous->isText() && previous->lastChild())
            previous = previous->lastChild();
        renderer = previous;
        if (previous->isFloating() || previous->isPositioned() || (previous->isInline() && !previous->isText()))
            continue;
        if (!previous->isText() || previous->isBR())
            return column;
        const auto* text = static_cast<const RenderText*>(previous);
        const QStringView shown = text->text();
        const qsizetype lineFeed = shown.lastIndexOf(u'\n');
        if (lineFeed >= 0)
            return column + int(shown.size() - lineFeed - 1);
        column += int(shown.size());
        if (text->countsTabColumn())
            return column + text->m_tabColumn;
    }
}

bool RenderText::updateTabColumn()
{
    if (!parent() || !countsTabColumn())
        return false;
    // Only the place within a tab stop shows: a text moved by whole stops shows as it did, as do those after it.
    const int column = columnBefore() % tabWidth;
    if (column == m_tabColumn)
        return false;
    m_tabColumn = column;
    m_shown = transformed(m_source, style());
    m_sourceOffsets.clear();
    m_offsetsHeldInText = false;
    applyWhiteSpace();
    deleteSlaves();
    updateSize();
    return true;
}

void RenderText::tabColumnsMayChangeFrom(RenderObject* leaf)
{
    while (leaf) {
        DOM::WalkCounter::step();
        // Floats, positioned boxes and the pictures and empty elements of the line take no column.
        const bool takesColumns = !leaf->isFloating() && !leaf->isPositioned() && (!leaf->isInline() || leaf->isText());
        if (takesColumns) {
            if (!leaf->isText() || leaf->isBR())
                return;
            auto* text = static_cast<RenderText*>(leaf);
            // Text that is not preformatted shows no line feed of its own, and ends the walk as a bound on its cost. A
            // text with tabs that stays where it was ends where it did, and so does the rest of the line.
            if (!text->style() || !text->isPreformatted())
                return;
            if (!text->updateTabColumn() && text->countsTabColumn())
                return;
            if (text->text().contains(u'\n'))
                return;
        }
        leaf = leafAfter(leaf);
    }
}

void RenderText::surroundingsChanged()
{
    const bool spaces = updateLeadingSpace();
    if (!updateTabColumn() && !spaces)
        updateSize();
}

void RenderText::spliced(RenderObject& container, RenderObject* previous, RenderObject* inserted, RenderObject* next)
{
    const auto changed = [](RenderObject* renderer) {
        if (renderer->isText() && !renderer->isBR())
            static_cast<RenderText*>(renderer)->surroundingsChanged();
    };
    if (container.isInlineContent()) {
        // Floats and positioned boxes stand outside the lines: the ends are those of the content beyond them.
        RenderObject* lastBefore = previous;
        while (lastBefore && (lastBefore->isFloating() || lastBefore->isPositioned()))
            lastBefore = lastBefore->previousSibling();
        RenderObject* firstAfter = next;
        while (firstAfter && (firstAfter->isFloating() || firstAfter->isPositioned()))
            firstAfter = firstAfter->nextSibling();
        for (RenderObject* end = lastBefore; end && end->isInlineContent(); end = end->lastChild())
            changed(end);
        for (RenderObject* end = firstAfter; end && end->isInlineContent(); end = end->firstChild())
            changed(end);
    }

    const RenderObject* element = inserted && !inserted->isText() ? inserted : nullptr;
    while (inserted && inserted->isInlineContent() && !inserted->isText())
        inserted = inserted->firstChild();
    if (inserted) {
        changed(inserted);
        // The texts further inside an inserted element go on from the line that it joins, as its first one does.
        if (element)
            tabColumnsMayChangeFrom(leafAfter(inserted));
    }
    // A splice at the end of an inline element concerns the text after the element.
    RenderObject* after = next ? firstLeafFrom(next) : container.isInlineContent() ? leafAfter(&container) : nullptr;
    leadingSpacesMayChangeFrom(after);
    tabColumnsMayChangeFrom(after);
}

void RenderText::leadingSpacesMayChangeFrom(RenderObject* leaf)
{
    for (int steps = 0; leaf && steps < maxTransparentSteps; ++steps) {
        // Floats and positioned boxes are out of the lines: the look back passes them, and so does this.
        if (leaf->isFloating() || leaf->isPositioned()) {
            leaf = leafAfter(leaf);
            continue;
        }
        if (!leaf->isText() || leaf->isBR())
            return;
        auto* text = static_cast<RenderText*>(leaf);
        // A text that shows nothing is passed by the look back, and one that now shows no more than a space passes the
        // change on.
        const bool changed = text->updateLeadingSpace();
        if (text->length() > 1 || (text->length() == 1 && !changed))
            return;
        leaf = leafAfter(leaf);
    }
}

QStringView RenderText::text() const
{
    return m_shown->view();
}

int RenderText::length() const
{
    return static_cast<int>(m_shown->length());
}

// Punctuation that comes before the letter belongs to it.
void RenderText::updateFirstLetter()
{
    dropFirstLetter();
    const RenderStyle* pseudo = style()->getPseudoStyle(PseudoId::FIRST_LETTER);
    if (!pseudo || isBR() || !parent()->isFlow() || text().trimmed().isEmpty() || !isFirstContent())
        return;

    int letter = 0;
    while (nextCharacter(letter) < length() && isSpaceOrPunctuationAt(text(), letter))
        letter = nextCharacter(letter);
    m_start = nextLetter(letter);
    deleteSlaves();

    const auto letterStyle = makeRef<RenderStyle>(*pseudo);
    letterStyle->setDisplay(EDisplay::Inline);
    letterStyle->setPosition(EPosition::Static);
    // The paragraph's indent is that of its first line, which the letter begins, and not again inside a floated letter.
    letterStyle->setTextIndent(Length(0, LengthType::Fixed));
    auto* letterText = new RenderText(m_source->substring(0, sourceOffset(m_start)));
    letterText->setStyle(letterStyle);
    m_firstLetter = createForStyle(letterStyle);
    m_firstLetter->appendChildNode(letterText);
    parent()->insertChildNode(m_firstLetter, this);
    updateSize();
}

void RenderText::dropFirstLetter()
{
    if (std::exchange(m_start, 0) == 0)
        return;
    if (RenderObject* letter = std::exchange(m_firstLetter, {}))
        letter->detach();
    updateSize();
}

bool RenderText::isFirstContent() const
{
    for (const RenderObject* renderer = this;; renderer = renderer->parent()) {
        for (const RenderObject* other = renderer->previousSibling(); other; other = other->previousSibling()) {
            if (!other->isHidden())
                return false;
        }
        // The tail of an element that holds a block goes on with what the element began before its first block.
        if (!renderer->parent() || !renderer->parent()->isAnonymousBox())
            return !renderer->parent() || !renderer->parent()->continuesBefore();
    }
}

RenderText* RenderText::firstLetterText() const
{
    return m_firstLetter ? static_cast<RenderText*>(m_firstLetter->firstChild()) : nullptr;
}

bool RenderText::isForcedBreak(int pos) const
{
    return text()[pos] == u'\n' && isPreformatted();
}

bool RenderText::isDroppableSpace(int pos) const
{
    const QChar character = text()[pos];
    return !isPreformatted() && (isBlank(character) || character.direction() == QChar::DirWS);
}

// Preformatted text breaks at its line feeds only; a longer line overflows. Text that is not to wrap does not break.
int RenderText::nextBreak(int pos) const
{
    if (!isUnbroken())
        return nextOpportunity(pos);
    if (!isPreformatted())
        return length();
    const QChar* characters = m_shown->unicode();
    const int end = length();
    while (pos < end && characters[pos] != u'\n')
        ++pos;
    return pos;
}

int RenderText::nextOpportunity(int pos) const
{
    const QChar* characters = m_shown->unicode();
    const int end = length();
    const bool breaksAtTabs = !isPreformatted();
    while (pos < end && !isBreakable(characters, pos) && !(breaksAtTabs && characters[pos] == u'\t'))
        ++pos;
    return pos;
}

int RenderText::nextCharacter(int pos) const
{
    const QStringView characters = text();
    const bool pair = characters[pos].isHighSurrogate() && pos + 1 < length() && characters[pos + 1].isLowSurrogate();
    return pos + (pair ? 2 : 1);
}

int RenderText::nextLetter(int pos) const
{
    pos = nextCharacter(pos);
    while (pos < length() && isDrawnWithCharacterBefore(m_shown->unicode(), pos))
        pos = nextCharacter(pos);
    return pos;
}

const RenderStyle* RenderText::lineStyle(bool firstLine) const
{
    const RenderStyle* pseudo = firstLine ? style()->getPseudoStyle(PseudoId::FIRST_LINE) : nullptr;
    return pseudo ? pseudo : style();
}

bool RenderText::opensElement(int from) const
{
    return beginsAt(from) && !hasInFlowSiblingBefore() && inInlineElement() && !parent()->continuesBefore();
}

bool RenderText::closesElement(int to) const
{
    return !hasInFlowSiblingAfter() && reachesEnd(to) && inInlineElement() && !parent()->continuesAfter();
}

// The spaces that begin or end a line are gone, and with them nothing of what begins or ends with the text.
bool RenderText::beginsAt(int from) const
{
    int start = 0;
    while (start < from && isDroppableSpace(start))
        ++start;
    return start == from;
}

// The spaces that end a line are gone, and with them nothing of what ends with the text.
bool RenderText::reachesEnd(int to) const
{
    int end = length();
    while (end > to && isDroppableSpace(end - 1))
        --end;
    return to == end;
}

// What the inline elements that begin or end with the characters add before or after them: the text's parent, and
// each element around it that the parent's box begins or ends.
int RenderText::leftEdge(int from, bool preferred) const
{
    if (!opensElement(from))
        return 0;
    const auto padding = [preferred](const RenderObject& element) {
        return preferred && element.style()->paddingLeft().isPercent() ? 0 : element.paddingLeft();
    };
    int64_t edge = marginLeft() + borderLeft() + padding(*this);
    for (const RenderObject* element = parent(); !element->hasInFlowSiblingBefore() && element->parent()
         && element->parent()->isInlineContent() && !element->parent()->continuesBefore();) {
        element = element->parent();
        edge += element->style()->marginLeft().minWidth(0) + element->borderLeft() + padding(*element);
    }
    return saturate(edge);
}

int RenderText::rightEdge(int to, bool preferred) const
{
    if (!closesElement(to))
        return 0;
    const auto padding = [preferred](const RenderObject& element) {
        return preferred && element.style()->paddingRight().isPercent() ? 0 : element.paddingRight();
    };
    int64_t edge = marginRight() + borderRight() + padding(*this);
    for (const RenderObject* element = parent(); !element->hasInFlowSiblingAfter() && element->parent()
         && element->parent()->isInlineContent() && !element->parent()->continuesAfter();) {
        element = element->parent();
        edge += element->style()->marginRight().minWidth(0) + element->borderRight() + padding(*element);
    }
    return saturate(edge);
}

int RenderText::width(int from, int len, bool firstLine, bool preferred) const
{
    len = std::min(len, length() - from);
    if (len <= 0)
        return 0;
    return saturate(metrics(firstLine).width(text().sliced(from, len), joinedNeighbours(from, from + len))
        + leftEdge(from, preferred) + rightEdge(from + len, preferred));
}

TextMetrics::Neighbours RenderText::joinedNeighbours(int from, int to) const
{
    const QStringView shown = text();
    TextMetrics::Neighbours neighbours;
    if (from >= to || to > shown.size())
        return neighbours;
    if (joinsBefore(shown[from])) {
        const RenderText* text = from > 0 ? nullptr : adjoiningText(this, false);
        const QChar before = from > 0 ? lastLetter(shown.first(from)) : text ? lastLetter(text->text()) : QChar();
        if (joinsAfter(before))
            neighbours.before = before;
    }
    if (joinsAfter(lastLetter(shown.sliced(from, to - from)))) {
        const RenderText* text = to < shown.size() ? nullptr : adjoiningText(this, true);
        const QChar after = to < shown.size() ? shown[to] : text ? text->text().front() : QChar();
        if (joinsBefore(after))
            neighbours.after = after;
    }
    return neighbours;
}

int RenderText::lineHeight(bool firstLine) const
{
    const RenderStyle* used = lineStyle(firstLine);
    const int height = used->usedLineHeight();
    return height < 1 ? used->metrics().height() : height;
}

int RenderText::halfLeading(bool firstLine) const
{
    return (lineHeight(firstLine) - metrics(firstLine).height()) / 2;
}

int RenderText::baselineInLine(bool firstLine) const
{
    return halfLeading(firstLine) + metrics(firstLine).ascent();
}

VerticalPosition RenderText::verticalPositionHint() const
{
    return parent() ? parent()->contentPositionHint() : VerticalPosition {};
}

// Each step takes a word together with the space or line feed before it. The spaces of preformatted text count here
// as the places where it could be broken, so that one long line of code overflows its box instead of widening the
// page around it. A table cell takes its width from these widths, and a line that overflowed it would be drawn across
// the next cell: there the lines count whole, as they are laid out.
void RenderText::calcMinMaxWidth()
{
    if (minMaxKnown())
        return;
    m_minWidth = 0;
    m_maxWidth = 0;
    m_hasBreakableChar = false;
    m_hasForcedBreak = false;

    const QStringView characters = text();
    const bool empty = m_start >= characters.size();
    const bool wholeLines = isPreformatted() && inTableCell();
    const auto breaksAt = [this, characters, wholeLines](int pos) {
        if (isPreformatted())
            return wholeLines ? isForcedBreak(pos) : isBlank(characters[pos]);
        return !isUnbroken() && isDroppableSpace(pos);
    };
    // A line may also end before a character of the scripts that are written without spaces.
    m_beginsWithBreak = !empty && (breaksAt(m_start) || (!isUnbroken() && isBreakable(m_shown->unicode(), m_start)));
    m_endsWithBreak = !empty && breaksAt(int(characters.size()) - 1);
    if (isUnbroken() && !isPreformatted()) {
        m_minWidth = m_maxWidth = m_firstWordWidth = m_lastWordWidth = width(m_start, length() - m_start, false, true);
        return setMinMaxKnown();
    }
    const int spaceWidth = metrics(false).width(u" ");
    int line = 0;
    m_firstWordWidth = 0;
    m_lastWordWidth = 0;
    for (int from = m_start; from < characters.size();) {
        const int to = wholeLines ? nextBreak(from + 1) : nextOpportunity(from + 1);
        const bool forced = isForcedBreak(from);
        const int whole = width(from, to - from, false, true);
        const int word = forced || (from > m_start && isBlank(characters[from])) ? whole - spaceWidth : whole;
        line = saturate(forced ? word : line + whole);
        m_minWidth = std::max(m_minWidth, word);
        m_maxWidth = std::max(m_maxWidth, line);
        m_hasBreakableChar |= to < characters.size();
        m_hasForcedBreak |= forced;
        if (from == m_start)
            m_firstWordWidth = word;
        m_lastWordWidth = word;
        from = to;
    }
    setMinMaxKnown();
}

int RenderText::widthBeforeForcedBreaks() const
{
    return width(m_start, static_cast<int>(text().indexOf(u'\n', m_start)) - m_start, false, true);
}

int RenderText::widthAfterForcedBreaks() const
{
    return width(static_cast<int>(text().lastIndexOf(u'\n')) + 1, length(), false, true);
}

void RenderText::layout()
{
    RENDER_CHECK(false);
}

void RenderText::position(int x, int y, int from, int len, int width, bool reverse, bool firstLine)
{
    if (len == 0 || (len == 1 && isForcedBreak(from)))
        return;
    const int left = leftEdge(from);
    ++s_slaveGeneration;
    m_lines.push_back({ from, len, saturate(x + left), saturate(y + halfLeading(firstLine)),
        saturate(width - left - rightEdge(from + len)), reverse && !style()->visuallyOrdered(), firstLine });
}

void RenderText::setLineOfPieces(size_t first, Extent line)
{
    for (size_t i = first; i < size_t(m_lines.size()); ++i)
        m_lines[qsizetype(i)].line = line;
}

int RenderText::minXPos() const
{
    return m_lines.empty() ? 0 : std::ranges::min(m_lines, {}, &TextSlave::x).x;
}

int RenderText::maxXPos() const
{
    int right = 0;
    for (const TextSlave& slave : m_lines)
        right = std::max(right, saturate(slave.x + slave.width + rightEdge(slave.end())));
    return right;
}

int RenderText::width() const
{
    int right = 0;
    for (const TextSlave& slave : m_lines)
        right = std::max(right, slave.x + slave.width);
    const int before = opensElement(0) ? borderLeft() + paddingLeft() : 0;
    const int after = closesElement(length()) ? borderRight() + paddingRight() : 0;
    return saturate(std::max(right - minXPos(), 0) + before + after);
}

int RenderText::height() const
{
    return saturate(metrics(false).height() + borderAndPaddingHeight() + (m_lines.empty() ? 0 : lineHeight()));
}

bool RenderText::absolutePosition(int& x, int& y, bool) const
{
    if (!RenderObject::absolutePosition(x, y))
        return false;
    x = saturate(x + xPos());
    y = saturate(y + yPos());
    return true;
}

std::span<const TextSlave> RenderText::slavesIn(Extent band, Extent reach) const
{
    const auto first = std::partition_point(
        m_lines.begin(), m_lines.end(), [&](const TextSlave& slave) { return slave.y + reach.bottom <= band.top; });
    const auto end = std::partition_point(
        first, m_lines.end(), [&](const TextSlave& slave) { return slave.y + reach.top < band.bottom; });
    return { first, end };
}

} // namespace mirel
