#include "mirel/rendering/renderroot.h"

#include "dropin/vdebug.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/renderwidget.h"
#include "mirel/rendering/textmetrics.h"

#include <QScopedValueRollback>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace mirel {

namespace {

// In milliseconds.
constexpr int longLayoutInterval = 2000;

// Past this many renderers, a selection's lists are given back once it has been drawn.
constexpr std::size_t largeScratch = 1 << 16;
// A move of one end of the selection over more renderers than this chooses the whole selection again.
constexpr std::size_t mostStepsOfAMove = 4096;
// How many renderers a new one steps over on either side to find the text next to it.
constexpr int nearbySteps = 64;

struct NearbyState {
    RenderObject::SelectionState state = RenderObject::SelectionNone;
    bool known = true;
};

// The selection state of the nearest text before or after a renderer, none at an end of the tree.
NearbyState stateOfTextBeside(const RenderObject* renderer, bool before, uint64_t& steps)
{
    for (int i = 0; i < nearbySteps; ++i) {
        ++steps;
        if (!before)
            renderer = renderer->traverseNext();
        else if (renderer->previousSibling()) {
            renderer = renderer->previousSibling();
            for (; renderer->lastChild() && i < nearbySteps; ++i, ++steps)
                renderer = renderer->lastChild();
        } else
            renderer = renderer->parent();
        if (!renderer)
            return {};
        if (renderer->isText())
            return { renderer->selectionState() };
    }
    return { RenderObject::SelectionNone, false };
}

bool isFixed(const RenderObject* renderer)
{
    return renderer->isPositioned() && renderer->style()->position() == EPosition::Fixed;
}

// Marks the renderers that `affected` chooses; it is asked about the children of those only.
template<typename Predicate>
void markDownwards(RenderObject* renderer, Predicate affected)
{
    if (!affected(renderer))
        return;
    renderer->setLayouted(false);
    renderer->setMinMaxKnown(false);
    for (RenderObject* child = renderer->firstChild(); child; child = child->nextSibling())
        markDownwards(child, affected);
}

void collectWidgets(RenderObject* renderer, std::vector<Ref<RenderWidget>>& widgets)
{
    if (renderer->isWidget())
        widgets.emplace_back(static_cast<RenderWidget*>(renderer));
    if (!renderer->containsWidget())
        return;
    for (RenderObject* child = renderer->firstChild(); child; child = child->nextSibling())
        collectWidgets(child, widgets);
}

// The widgets in the order in which their boxes are painted: a flow's normal children first, then its floats and the
// boxes positioned in it, by z-index. Each of those is visited once even if two lists hold it.
void collectPaintedWidgets(
    RenderObject* renderer, std::vector<QWidget*>& widgets, QSet<const RenderObject*>& visited, const QWidget* parent)
{
    if (renderer->isWidget()) {
        QWidget* widget = static_cast<RenderWidget*>(renderer)->widget();
        if (widget && widget->parentWidget() == parent)
            widgets.push_back(widget);
    }
    if (!renderer->containsWidget())
        return;
    for (RenderObject* child = renderer->firstChild(); child; child = child->nextSibling()) {
        if (!child->isHidden())
            collectPaintedWidgets(child, widgets, visited, parent);
    }
    if (renderer->isFlow()) {
        for (RenderObject* box : static_cast<RenderFlow*>(renderer)->paintedSpecialObjects()) {
            if (!visited.contains(box)) {
                visited.insert(box);
                collectPaintedWidgets(box, widgets, visited, parent);
            }
        }
    }
}

// Marks a longest strictly rising subsequence of `values`.
std::vector<bool> longestRisingRun(const std::vector<qsizetype>& values)
{
    std::vector<std::size_t> tails; // Where the rising runs of each length found so far end, the lowest first.
    std::vector<std::size_t> previous(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto place
            = std::ranges::lower_bound(tails, values[i], {}, [&values](std::size_t t) { return values[t]; });
        previous[i] = place == tails.begin() ? values.size() : *std::prev(place);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<bool> marked(values.size());
    for (std::size_t i = tails.empty() ? values.size() : tails.back(); i < values.size(); i = previous[i])
        marked[i] = true;
    return marked;
}

} // namespace

RenderRoot::RenderRoot(MirelView* view)
    : m_view(view)
    , m_metricsGeneration(TextMetrics::generation())
{
    setInline(false);
    setParsing(true);
    m_minWidth = 0;
    m_maxWidth = 0;

    if (!view)
        return;
    // The timer is also the context of whatever must not outlive this renderer.
    m_layoutPause.setSingleShot(true);
    QObject::connect(&m_layoutPause, &QTimer::timeout, view, [view] { view->scheduleLayout(); });
    QObject::connect(view, &ScrollView::contentsMoved, &m_layoutPause, [this] {
        if (layouted() && (m_widgetsWaiting || hasFixedBoxes()))
            placeWidgetsOutsidePaint();
    });
}

RenderRoot::~RenderRoot()
{
    if (m_hasSelection)
        --s_rootsWithSelection;
}

MirelView* RenderRoot::view() const
{
    return m_view;
}

bool RenderRoot::followsView() const
{
    return m_view && !m_printingMode;
}

// Anonymous boxes and the elements that scripts made meanwhile have nobody else to close them.
void RenderRoot::close()
{
    m_layoutPause.stop();
    forgetMarks();
    for (RenderObject* renderer = this; renderer; renderer = renderer->traverseNext()) {
        if (!renderer->parsing())
            continue;
        renderer->setParsing(false);
        if (!renderer->isInline())
            renderer->updateHeight();
    }
    updateSize();
}

// What is pending is what the timers hold: a view layout that finds nothing to lay out leaves no request behind.
void RenderRoot::scheduleLayout()
{
    if (m_inLayout || !m_view || m_layoutPause.isActive())
        return;
    const qint64 pause = parsing() && m_sinceLayout.isValid() ? m_layoutInterval - m_sinceLayout.elapsed() : 0;
    if (pause > 0)
        m_layoutPause.start(static_cast<int>(pause));
    else
        m_view->scheduleLayout();
}

int RenderRoot::nextLayoutInterval(int interval, int layoutTime, bool tallDocument)
{
    interval += layoutTime / 2;
    if (tallDocument)
        interval = std::max(interval, longLayoutInterval);
    return std::min(interval, 8 * layoutTime + longLayoutInterval);
}

void RenderRoot::layout()
{
    if (m_inLayout)
        return;
    QElapsedTimer duration;
    duration.start();
    {
        const QScopedValueRollback inLayout(m_inLayout, true);
        ++m_layoutCount;
        markStaleGeometry();
        calcMinMaxWidth();
        RenderFlow::layout();
        measureDocument();

        // However wide the content is, positioned boxes are placed against the view.
        calcHeight();
        if (followsView())
            m_width = m_view->visibleWidth();
        layoutSpecialObjects();
        setLayouted(true);
    }
    m_previousUnpositioned.clear();
    m_layoutPause.stop();
    // Marks made while it ran asked for no layout, and the next ones must.
    forgetMarks();
    showSelectionOnNewRenderers();

    if (followsView()) {
        startLayoutPause(static_cast<int>(duration.elapsed()));
        updateView();
    }
}

void RenderRoot::markStaleGeometry()
{
    if (m_metricsGeneration != TextMetrics::generation())
        markDownwards(this, [](const RenderObject*) { return true; });
    else if (viewHeight() != m_lastViewHeight)
        markDownwards(this, [](const RenderObject* renderer) { return renderer->dependsOnViewHeight(); });
    m_metricsGeneration = TextMetrics::generation();
    m_lastViewHeight = viewHeight();

    setLayouted(false);
    if (RenderObject* child = firstChild())
        child->setLayouted(false);
}

void RenderRoot::calcMinMaxWidth()
{
    RenderFlow::calcMinMaxWidth();
    m_maxWidth = m_minWidth;
}

void RenderRoot::calcWidth()
{
    if (followsView())
        m_width = std::max(saturate(m_view->visibleWidth() + borderAndPaddingWidth()), m_minWidth);
    else
        m_width = m_printingSize.width();
    m_marginLeft = style()->marginLeft().minWidth(0);
    m_marginRight = style()->marginRight().minWidth(0);
}

// A printed document is as high as its content.
void RenderRoot::calcHeight()
{
    if (followsView())
        m_height = m_view->visibleHeight();
    else if (!m_view)
        m_height = m_printingSize.height();
}

void RenderRoot::measureDocument()
{
    m_contentSize = { 0, 0 };
    if (const RenderObject* child = firstChild()) {
        m_contentSize.setWidth(
            std::max(child->width() + child->marginLeft() + child->marginRight(), child->rightmostPosition()));
        m_contentSize.setHeight(
            std::max(child->height() + child->marginTop() + child->marginBottom(), child->lowestPosition()));
    }
}

// A layout that shows nothing yet does not delay the first one that does.
void RenderRoot::startLayoutPause(int layoutTime)
{
    if (!parsing() || m_contentSize.height() <= 0)
        return;
    const bool tall = 2 * docHeight() > 3 * m_view->visibleHeight();
    m_layoutInterval = nextLayoutInterval(m_layoutInterval, layoutTime, tall);
    m_sinceLayout.start();
}

void RenderRoot::updateView()
{
    if (!m_view->hasStaticBackground() && hasFixedBoxes())
        m_view->useSlowRepaints();
    m_view->resizeContents(docWidth(), docHeight());
    repaint();

    placeWidgetsOutsidePaint();
}

// Moving or showing a widget from inside a paint event would paint again.
void RenderRoot::placeWidgetsOutsidePaint()
{
    if (!m_view->viewport()->testAttribute(Qt::WA_WState_InPaintEvent))
        placeWidgets();
    else if (!std::exchange(m_placementDeferred, true))
        QTimer::singleShot(0, &m_layoutPause, [this] { placeWidgets(); });
}

void RenderRoot::placeDeferredWidgets()
{
    if (m_placementDeferred && m_view && !m_view->viewport()->testAttribute(Qt::WA_WState_InPaintEvent))
        placeWidgets();
}

bool RenderRoot::hasFixedBoxes() const
{
    return std::ranges::any_of(ownSpecialObjects(), isFixed);
}

// Hiding a widget moves the focus, and whatever reacts to that may change the tree.
void RenderRoot::placeWidgets()
{
    m_placementDeferred = false;
    m_widgetsWaiting = false;
    std::vector<Ref<RenderWidget>> widgets;
    collectWidgets(this, widgets);
    for (const Ref<RenderWidget>& widget : widgets) {
        if (widget->placeWidget())
            m_widgetsWaiting = true;
    }
    stackWidgets();
}

// A widget lies above the view's painting, and above the widgets of the boxes painted before its own: a positioned
// control stays on top of the fields of the normal flow after it. Qt stacks a widget above those that entered the
// view before it, so the order is mended where it differs. Each move costs as much as the view has widgets, so only
// those off the longest run that already lies in order are moved: two positioned controls that swap their z-index
// move one widget, not every field painted after them.
void RenderRoot::stackWidgets()
{
    if (!m_view)
        return;
    QWidget* viewport = m_view->viewport();
    std::vector<QWidget*> widgets;
    QSet<const RenderObject*> visited;
    collectPaintedWidgets(this, widgets, visited, viewport);
    QHash<const QObject*, qsizetype> index;
    const QObjectList& children = viewport->children();
    for (qsizetype i = 0; i < children.size(); ++i)
        index.insert(children[i], i);
    std::vector<qsizetype> levels;
    levels.reserve(widgets.size());
    for (const QWidget* widget : widgets)
        levels.push_back(index.value(widget));
    if (std::ranges::is_sorted(levels))
        return;
    const std::vector<bool> inOrder = longestRisingRun(levels);
    for (std::size_t i = widgets.size(); i-- > 0;) {
        if (inOrder[i])
            continue;
        if (i + 1 < widgets.size())
            widgets[i]->stackUnder(widgets[i + 1]);
        else
            widgets[i]->raise();
    }
}

namespace {

// A float, a positioned box, or a text whose white space the lines collapsed: what takes no room on a line. A line
// break ends its line, with or without a piece.
bool standsOffTheLines(const RenderObject* child)
{
    return child->isFloating() || child->isPositioned()
        || (child->isText() && !child->isBR() && static_cast<const RenderText*>(child)->slaves().empty());
}

} // namespace

const RenderObject* RenderRoot::previousUnpositioned(const RenderObject* box)
{
    const RenderObject* parent = box->parent();
    const bool amongLines = parent && parent->childrenInline();
    const RenderObject* previous = box->previousSibling();
    while (parent) {
        if (!previous) {
            // The content of an inline element before the box, and what comes before that element.
            if (!amongLines || !parent->isInlineContent())
                break;
            previous = parent->previousSibling();
            parent = parent->parent();
        } else if (amongLines ? standsOffTheLines(previous) : previous->isPositioned() || previous->isFloating()) {
            if (const auto known = m_previousUnpositioned.constFind(previous); known != m_previousUnpositioned.cend()) {
                previous = known.value();
                break;
            }
            previous = previous->previousSibling();
        } else if (amongLines && previous->isFlow() && previous->isInlineContent()) {
            parent = previous;
            previous = previous->lastChild();
        } else {
            break;
        }
    }
    if (m_inLayout)
        m_previousUnpositioned.insert(box, previous);
    return previous;
}

int RenderRoot::docWidth() const
{
    return std::max(followsView() ? m_view->visibleWidth() : m_width, m_contentSize.width());
}

int RenderRoot::docHeight() const
{
    return std::max(followsView() ? m_view->visibleHeight() : m_height, m_contentSize.height());
}

QRect RenderRoot::viewRect() const
{
    if (m_printingMode)
        return { 0, 0, m_width, m_height };
    return m_view ? m_view->visibleContentsRect() : QRect({ 0, 0 }, m_printingSize);
}

int RenderRoot::viewHeight() const
{
    return m_view ? m_view->visibleHeight() : m_printingSize.height();
}

bool RenderRoot::absolutePosition(int& x, int& y, bool fixed) const
{
    const QPoint origin = fixed ? viewRect().topLeft() : QPoint();
    x = origin.x();
    y = origin.y();
    return true;
}

void RenderRoot::setPrintingMode(bool printing)
{
    if (std::exchange(m_printingMode, printing) && !printing)
        updateHeight();
}

void RenderRoot::setWidth(int width)
{
    RenderFlow::setWidth(width);
    m_printingSize.setWidth(m_width);
}

void RenderRoot::setHeight(int height)
{
    RenderFlow::setHeight(height);
    m_printingSize.setHeight(m_height);
}

void RenderRoot::print(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    updatePaintExtent();
    relativePositionOffset(tx, ty);
    printObject(p, x, y, w, h, tx, ty);
}

void RenderRoot::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    if (hasSpecialObjects())
        printBoxDecorations(p, x, y, w, h, tx, ty);
    printChildren(p, x, y, w, h, tx, ty);
    printHangingFloats(p, x, y, w, h, tx, ty, false);

    const QPoint scroll = viewRect().topLeft();
    for (RenderObject* object : ownSpecialObjects()) {
        const QPoint origin = QPoint(tx, ty) + (isFixed(object) ? scroll : QPoint());
        object->print(p, x, y, w, h, origin.x(), origin.y());
    }
    printHangingFloats(p, x, y, w, h, tx, ty, true);
}

void RenderRoot::repaint()
{
    repaintRectangle(0, 0, docWidth(), docHeight());
}

void RenderRoot::repaintRectangle(int x, int y, int w, int h)
{
    if (m_view)
        m_view->updateContents(x, y, w, h);
}

void RenderRoot::setSelection(RenderObject* start, int startPos, RenderObject* end, int endPos)
{
    if (!start || !end) {
        vdDebug() << "RenderRoot::setSelection() called with start=" << start << " end=" << end << "\n";
        return;
    }
    while (start->firstChild())
        start = start->firstChild();
    while (end->lastChild())
        end = end->lastChild();

    if (!moveSelectionEnd(start, startPos, end, endPos))
        chooseSelection(start, startPos, end, endPos);
    m_selectionTreeVersion = RenderContainer::childListChanges();
    m_selectionUnknownSeen = s_selectionUnknown;
    repaintSelectionChanges();
}

void RenderRoot::chooseSelection(RenderObject* start, int startPos, RenderObject* end, int endPos)
{
    // The renderers of the new selection, with the states that they show now.
    std::vector<std::pair<RenderObject*, SelectionState>>& chosen = m_selectionScratch.chosen;
    RenderObject* renderer = start;
    for (; renderer && renderer != end; renderer = renderer->traverseNext()) {
        ++s_selectionSteps;
        chosen.emplace_back(renderer, renderer->selectionState());
    }
    chosen.emplace_back(end, end->selectionState());
    const int oldStartPos = m_selectionStartPos;
    const int oldEndPos = m_selectionEndPos;
    std::vector<RenderObject*>& changed = m_selectionScratch.changed;
    clearSelectionStates();

    m_selectionStart = start;
    m_selectionEnd = end;
    m_selectionStartPos = startPos;
    m_selectionEndPos = endPos;
    m_hasSelection = true;
    ++s_rootsWithSelection;
    m_selectionInOrder = renderer == end;
    for (const auto& [renderer, shown] : chosen)
        renderer->setSelectionState(SelectionInside);
    start->setSelectionState(SelectionStart);
    end->setSelectionState(start == end ? SelectionBoth : SelectionEnd);

    // Of the renderers that lost their state, those outside the new selection keep none. What a renderer shows of the
    // selection follows from its state, and at an end from that end's offset.
    std::erase_if(changed, [](const RenderObject* renderer) { return renderer->selectionState() != SelectionNone; });
    for (const auto& [renderer, shown] : chosen) {
        const SelectionState state = renderer->selectionState();
        const bool startsHere = state == SelectionStart || state == SelectionBoth;
        const bool endsHere = state == SelectionEnd || state == SelectionBoth;
        if (state != shown || (startsHere && startPos != oldStartPos) || (endsHere && endPos != oldEndPos))
            changed.push_back(renderer);
    }
    chosen.clear();
    if (chosen.capacity() > largeScratch)
        chosen = {};
}

// A drag keeps one end of the selection where it was pressed and moves the other. Then only the renderers between the
// old and the new place of that end, and the ends, can change, and the result is the one that chooseSelection() gives
// by walking both selections whole. False, having changed nothing, where that is not known to hold: the tree has
// changed since, an end has gone, both ends move, the moving end jumps far, or a first letter, which takes its state
// from its text, lies on the way.
bool RenderRoot::moveSelectionEnd(RenderObject* start, int startPos, RenderObject* end, int endPos)
{
    RenderObject* const oldStart = m_selectionStart.get();
    RenderObject* const oldEnd = m_selectionEnd.get();
    if (!m_hasSelection || !m_selectionInOrder || !oldStart || !oldEnd
        || m_selectionTreeVersion != RenderContainer::childListChanges())
        return false;
    const bool startStays = start == oldStart;
    if (!startStays && end != oldEnd)
        return false;
    RenderObject* const from = startStays ? oldEnd : oldStart;
    RenderObject* const to = startStays ? end : start;
    RenderObject* const kept = startStays ? start : end;

    // From the earlier of the two places of the moving end to the later one.
    std::vector<RenderObject*>& way = m_selectionScratch.way;
    const auto walk = [&way](RenderObject* first, const RenderObject* last) {
        way.clear();
        for (RenderObject* renderer = first; renderer && way.size() < mostStepsOfAMove;
             renderer = renderer->traverseNext()) {
            ++s_selectionSteps;
            way.push_back(renderer);
            if (renderer == last)
                return true;
        }
        return false;
    };
    const bool forward = walk(from, to);
    if (!forward && !walk(to, from)) {
        way.clear();
        return false;
    }
    // The selection grows where its moving end goes away from the kept one. Shrinking past the kept end would turn
    // it round.
    const bool grows = startStays == forward;
    const bool keptOnTheWay = std::ranges::find(way, kept) != way.end();
    const auto takesPartInALetter = [](const RenderObject* renderer) {
        if (!renderer->isText())
            return false;
        if (static_cast<const RenderText*>(renderer)->firstLetterText())
            return true;
        const RenderObject* box = renderer->parent();
        const RenderObject* text = box ? box->nextSibling() : nullptr;
        return text && text->isText() && static_cast<const RenderText*>(text)->firstLetterText() == renderer;
    };
    if ((!grows && keptOnTheWay && kept != to) || std::ranges::any_of(way, takesPartInALetter)
        || takesPartInALetter(kept)) {
        way.clear();
        return false;
    }

    const int oldStartPos = m_selectionStartPos;
    const int oldEndPos = m_selectionEndPos;
    std::vector<RenderObject*>& changed = m_selectionScratch.changed;
    // As chooseSelection() decides, for a renderer that was selected before or is now: one that loses its state, like
    // one that gains or changes it, is repainted.
    const auto update = [&](RenderObject* renderer, bool isIn) {
        const SelectionState shown = renderer->selectionState();
        SelectionState chosen = isIn ? SelectionInside : SelectionNone;
        if (isIn && renderer == start)
            chosen = SelectionStart;
        if (isIn && renderer == end)
            chosen = start == end ? SelectionBoth : SelectionEnd;
        renderer->setSelectionState(chosen);
        const SelectionState state = renderer->selectionState();
        const bool startsHere = state == SelectionStart || state == SelectionBoth;
        const bool endsHere = state == SelectionEnd || state == SelectionBoth;
        if (state != shown || (startsHere && startPos != oldStartPos) || (endsHere && endPos != oldEndPos))
            changed.push_back(renderer);
    };
    // All of the way is selected now where the selection grows, and only the moving end's new place where it
    // shrinks. The kept end stays selected.
    for (RenderObject* renderer : way)
        update(renderer, grows || renderer == to);
    if (!keptOnTheWay)
        update(kept, true);
    way.clear();

    m_selectionStart = start;
    m_selectionEnd = end;
    m_selectionStartPos = startPos;
    m_selectionEndPos = endPos;
    return true;
}

void RenderRoot::clearSelection()
{
    clearSelectionStates();
    repaintSelectionChanges();
}

// A text put in between the start and the end of the selection, where the texts before and after it are selected,
// shows the selection. Next to a renderer without a state, a start or an end that is no text for example, or beside a
// subtree put in whole, the state is not known from close by.
void RenderRoot::showSelectionOnNewRenderer(RenderObject* renderer)
{
    if (s_rootsWithSelection == 0)
        return;
    if (!renderer->isText() || renderer->lastChild()) {
        if (renderer->firstChild())
            ++s_selectionUnknown;
        return;
    }
    const SelectionState own = renderer->selectionState();
    if (own != SelectionNone && own != SelectionInside)
        return;
    const NearbyState before = stateOfTextBeside(renderer, true, s_selectionSteps);
    const NearbyState after = stateOfTextBeside(renderer, false, s_selectionSteps);
    const bool startsBefore = before.state == SelectionStart || before.state == SelectionInside;
    const bool endsAfter = after.state == SelectionInside || after.state == SelectionEnd;
    if (before.known && after.known && startsBefore == endsAfter)
        renderer->setSelectionState(startsBefore ? SelectionInside : SelectionNone);
    else
        ++s_selectionUnknown;
}

void RenderRoot::renewSelectionEnds(RenderObject* start, RenderObject* end)
{
    if (!m_hasSelection || !start || !end || (m_selectionStart && m_selectionEnd))
        return;
    if (!m_selectionStart)
        m_selectionStart = start;
    if (!m_selectionEnd)
        m_selectionEnd = end;
    ++s_selectionUnknown;
}

// Where a renderer was put in whose state was not known from close by, the selection is chosen again from its ends.
// Where the ends are gone, or no longer in order, it is left as it was chosen.
void RenderRoot::showSelectionOnNewRenderers()
{
    RenderObject* const start = m_selectionStart.get();
    RenderObject* const end = m_selectionEnd.get();
    if (!m_hasSelection || !m_selectionInOrder || !start || !end || m_selectionUnknownSeen == s_selectionUnknown)
        return;
    m_selectionUnknownSeen = s_selectionUnknown;
    const RenderObject* renderer = start;
    while (renderer && renderer != end) {
        ++s_selectionSteps;
        renderer = renderer->traverseNext();
    }
    if (!renderer)
        return;
    chooseSelection(start, m_selectionStartPos, end, m_selectionEndPos);
    m_selectionTreeVersion = RenderContainer::childListChanges();
    repaintSelectionChanges();
}

// When an end has been destroyed, the walk starts at the top of the tree or goes on to its end.
void RenderRoot::clearSelectionStates()
{
    std::vector<RenderObject*>& selected = m_selectionScratch.changed;
    if (!std::exchange(m_hasSelection, false))
        return;
    --s_rootsWithSelection;
    RenderObject* start = std::exchange(m_selectionStart, {});
    RenderObject* end = std::exchange(m_selectionEnd, {});
    m_selectionStartPos = -1;
    m_selectionEndPos = -1;

    const auto clear = [&](RenderObject* renderer) {
        if (renderer->selectionState() != SelectionNone)
            selected.push_back(renderer);
        renderer->setSelectionState(SelectionNone);
    };
    const RenderObject* stop = start ? end : nullptr;
    for (RenderObject* renderer = start ? start : this; renderer && renderer != stop;
         renderer = renderer->traverseNext())
        clear(renderer);
    if (end)
        clear(end);
}

// Past a few hundred renderers, one repaint of the whole document costs less than theirs.
void RenderRoot::repaintSelectionChanges()
{
    constexpr std::size_t mostSingleRepaints = 256;
    std::vector<RenderObject*>& changed = m_selectionScratch.changed;
    if (changed.size() > mostSingleRepaints) {
        repaint();
    } else {
        for (RenderObject* renderer : changed) {
            renderer->repaintPaintedRows();
            if (renderer->isText()) {
                if (RenderText* letter = static_cast<RenderText*>(renderer)->firstLetterText())
                    letter->repaintPaintedRows();
            }
        }
    }
    changed.clear();
    if (changed.capacity() > largeScratch)
        changed = {};
}

void RenderRoot::selectionStartEnd(int& start, int& end) const
{
    start = m_selectionStartPos;
    end = m_selectionEndPos;
}

} // namespace mirel
