// Finding text, and the selection.

#include "mirel/mirel_part_p.h"

#include "mirel/dom-api/document.h"
#include "mirel/dom-api/range.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/rendertext.h"

#include <QRegularExpression>

#include <utility>

using DOM::NodeImpl;

namespace {

constexpr int matchMargin = 50; // Between a match and the view's top left corner.

// In both directions a node comes before its children.
NodeImpl* step(const NodeImpl* node, bool forward)
{
    if (forward)
        return node->traverseNextNode();
    if (node->lastChild())
        return node->lastChild();
    while (node && !node->previousSibling())
        node = node->parentNode();
    return node ? node->previousSibling() : nullptr;
}

NodeImpl* nextShownText(NodeImpl* node, bool forward)
{
    while (node && !mirel::isShownText(*node))
        node = step(node, forward);
    return node;
}

const mirel::RenderText& rendererOf(const NodeImpl& text)
{
    return *static_cast<const mirel::RenderText*>(text.renderer());
}

// A no-break space shows as a blank: a blank typed finds it, as a no-break space typed finds a blank.
bool isBlank(QChar c)
{
    return c == u' ' || c == QChar::Nbsp;
}

// A soft hyphen only marks where a word may be broken: the word is found across it.
constexpr QChar softHyphen = QChar(0x00ad);

char32_t codePointAt(QStringView text, qsizetype& i)
{
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

// How many of the shown characters from `at` match the text, or -1. A match does not begin with a soft hyphen. The
// characters are compared one by one, their case folded as `QStringView::compare` folds it, also outside the basic
// plane.
qsizetype shownMatchAt(QStringView shown, QStringView text, qsizetype at, Qt::CaseSensitivity sensitivity)
{
    qsizetype pos = at;
    for (qsizetype i = 0; i < text.size();) {
        while (i > 0 && pos < shown.size() && shown[pos] == softHyphen)
            ++pos;
        if (pos >= shown.size())
            return -1;
        if (isBlank(text[i]) || isBlank(shown[pos])) {
            if (!isBlank(text[i]) || !isBlank(shown[pos]))
                return -1;
            ++i;
            ++pos;
            continue;
        }
        const char32_t typed = codePointAt(text, i);
        const char32_t seen = codePointAt(shown, pos);
        if (typed != seen
            && (sensitivity == Qt::CaseSensitive || QChar::toCaseFolded(typed) != QChar::toCaseFolded(seen)))
            return -1;
    }
    return pos - at;
}

// The offset of the next match, and in `length` how many shown characters it takes; -1 when there is none.
qsizetype indexOfShown(
    QStringView shown, QStringView text, qsizetype from, Qt::CaseSensitivity sensitivity, qsizetype& length)
{
    length = text.size();
    // The search goes on after the last match in the text, which may have been cut short since.
    if (from > shown.size())
        return -1;
    if (!text.contains(u' ') && !text.contains(QChar::Nbsp) && !shown.sliced(from).contains(softHyphen))
        return shown.indexOf(text, from, sensitivity);
    for (qsizetype at = from; at + text.size() <= shown.size(); ++at) {
        if (shown[at] == softHyphen)
            continue;
        if (const qsizetype matched = shownMatchAt(shown, text, at, sensitivity); matched >= 0) {
            length = matched;
            return at;
        }
    }
    return -1;
}

void scrollToMatch(MirelView& view, const NodeImpl& text, int offset, int endOffset)
{
    int x = 0;
    int y = 0;
    const mirel::RenderText& renderer = rendererOf(text);
    renderer.posOfChar(offset, x, y);
    view.setContentsPos(x - matchMargin, y - matchMargin);
    // That is where the match's piece of its line begins; a match far along a line wider than the view is brought in
    // from the side, its end first where that is on the same row, so that all of it shows when it fits and its start
    // when it does not. Right-to-left characters begin at their right.
    if (const QLine match = renderer.stretchOfChars(offset, endOffset); !match.isNull() && match.x1() > x) {
        view.ensureVisible(match.x2(), y, matchMargin, 0);
        view.ensureVisible(match.x1(), y, matchMargin, 0);
        x = match.x1();
    }
    // In a frame the match shows only when the pages around the frame show that place of it too.
    QPoint shown = view.contentsToViewport({ x, y });
    const MirelView* inner = &view;
    for (const MirelPart* part = view.part(); part && part->parentPart(); part = part->parentPart()) {
        MirelView* outer = part->parentPart()->view();
        if (!outer || !outer->viewport()->isAncestorOf(inner->viewport()))
            break;
        shown = outer->viewportToContents(inner->viewport()->mapTo(outer->viewport(), shown));
        outer->ensureVisible(shown.x(), shown.y(), matchMargin, matchMargin);
        shown = outer->contentsToViewport(shown);
        inner = outer;
    }
}

} // namespace

// Null when there is no text to find or select. The document is laid out first, which decides what is shown.
NodeImpl* MirelPart::textRoot() const
{
    if (d->m_doc)
        d->m_doc->updateLayout();
    NodeImpl* root = docImpl() ? static_cast<NodeImpl*>(docImpl()->body()) : d->m_doc.get();
    return root && !root->hasTag(DOM::TagId::FrameSet) ? root : nullptr;
}

void MirelPart::findTextBegin()
{
    d->m_findNode = nullptr;
    d->m_findPosition = -1;
    d->m_findWritten.clear();
    d->m_findWrittenFrom = nullptr;
}

// `search(text, from)` gives the offset of a match, or -1. It searches the shown text in place: a long text is not
// copied for each match, nor written out again in the case that it was written in.
template<typename Search>
bool MirelPart::findNext(bool forward, Search search, const qsizetype& length)
{
    NodeImpl* root = textRoot();
    if (!root)
        return false;
    if (!d->m_findNode || !d->m_findNode->inDocument()) {
        d->m_findNode = root;
        d->m_findPosition = -1;
    }

    for (; d->m_findNode; d->m_findNode = step(d->m_findNode, forward)) {
        const NodeImpl& node = *d->m_findNode;
        // The search goes through the characters as they are shown, with their white space collapsed, but in the case
        // that they were written in.
        const qsizetype from = std::exchange(d->m_findPosition, -1) + 1;
        if (mirel::isShownText(node)) {
            DOM::DOMStringImpl* shown = rendererOf(node).shownString();
            if (!mirel::isShownInAnotherCase(node)) {
                d->m_findPosition = search(shown->view(), from);
            } else {
                if (d->m_findWrittenFrom.get() != shown) {
                    d->m_findWritten = mirel::shownAsWritten(node, 0, int(shown->length()), false);
                    d->m_findWrittenFrom = shown;
                }
                d->m_findPosition = search(QStringView(d->m_findWritten), from);
            }
        }
        if (d->m_findPosition < 0)
            continue;
        if (d->m_view) {
            const mirel::RenderText& shown = rendererOf(node);
            scrollToMatch(*d->m_view, node, shown.sourceOffset(int(d->m_findPosition)),
                shown.sourceOffset(int(d->m_findPosition + length)));
        }
        return true;
    }
    return false;
}

bool MirelPart::findTextNext(const QString& text, bool forward, bool caseSensitive)
{
    // Nothing typed has no occurrence to show: the view and the selection stay as they were.
    if (text.isEmpty())
        return false;
    const BusyScope busy(this);
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype length = 0;
    if (!findNext(
            forward,
            [&](QStringView data, qsizetype from) { return indexOfShown(data, text, from, sensitivity, length); },
            length))
        return false;
    const mirel::RenderText& shown = rendererOf(*d->m_findNode);
    const int offset = int(d->m_findPosition);
    d->m_selection = { { d->m_findNode, shown.sourceOffset(offset) },
        { d->m_findNode, shown.sourceOffset(offset + int(length)) } };
    showSelection();
    emitSelectionChanged();
    return true;
}

bool MirelPart::findTextNext(const QRegularExpression& expression, bool forward)
{
    const BusyScope busy(this);
    qsizetype length = 0;
    return findNext(
        forward,
        [&](QStringView data, qsizetype from) {
            QRegularExpressionMatch match;
            const qsizetype at = data.indexOf(expression, from, &match);
            length = at < 0 ? 0 : match.capturedLength();
            return at;
        },
        length);
}

void MirelPart::selectAll()
{
    const BusyScope busy(this);
    NodeImpl* root = textRoot();
    NodeImpl* first = nextShownText(root, true);
    NodeImpl* last = nextShownText(root, false);
    if (!first || !last)
        return;
    d->m_selection = { { first, 0 }, { last, int(last->nodeValue().length()) } };
    showSelection();
    emitSelectionChanged();
}

void MirelPart::clearSelection()
{
    if (!d->m_selection.isSet())
        return;
    d->m_selection = {};
    if (d->m_doc)
        d->m_doc->clearSelection();
    emitSelectionChanged();
}

bool MirelPart::hasSelection() const
{
    return d->m_selection.isSet();
}

bool MirelPart::isSelectingWithMouse() const
{
    return d->m_mousePressed;
}

QString MirelPart::selectedText() const
{
    return d->m_selection.text();
}

DOM::Range MirelPart::selection() const
{
    const auto [start, end] = d->m_selection.normalized();
    const DOM::Range range = document().createRange();
    range.setStart(DOM::Node(start.node), start.offset);
    range.setEnd(DOM::Node(end.node), end.offset);
    return range;
}

void MirelPart::setSelection(const DOM::Range& range)
{
    d->m_selection = { { range.startContainer().handle(), int(range.startOffset()) },
        { range.endContainer().handle(), int(range.endOffset()) } };
    showSelection();
}

void MirelPart::showSelection()
{
    auto [start, end] = d->m_selection.normalized();
    if (!d->m_doc)
        return;
    // An end inside a form control or a frame stands for its box, as in the copied text: the text in there is not
    // laid out, and painting would not know where to stop or begin.
    start = mirel::outsideOtherContent(start);
    end = mirel::outsideOtherContent(end);
    // An end on an element, where the mouse is before all of its text, stops before that text, as the copied text
    // does: the renderers would take in the whole element.
    if (end.node && !end.node->isTextNode()) {
        if (NodeImpl* text = nextShownText(end.node, true))
            end = { text, 0 };
    }
    if (start.node && start.node->document() == d->m_doc.get())
        d->m_doc->setSelection(start.node, start.offset, end.node, end.offset);
    else
        d->m_doc->clearSelection();
}

void MirelPart::emitSelectionChanged()
{
    emitSelectionChanged(selectedText());
}

// For a caller that has the selection's text already: making it walks the whole selection.
void MirelPart::emitSelectionChanged(const QString& text)
{
    emit d->m_extension->enableAction("copy", hasSelection());
    emit d->m_extension->selectionInfo(text);
    emit selectionChanged();
}
