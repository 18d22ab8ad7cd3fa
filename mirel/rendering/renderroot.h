// The top of a document's render tree. It ties the tree to its view: gives it a size, asks for layouts (sparingly while
// the page is arriving), places the widgets, and keeps the ends of the selection.
#pragma once

#include "mirel/dom-core/weakptr.h"
#include "mirel/rendering/renderflow.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <vector>

class MirelView;

namespace mirel {

class RenderRoot final : public RenderFlow {
public:
    // `view` may be null.
    explicit RenderRoot(MirelView* view);
    ~RenderRoot() override;

    const char* renderName() const override { return "RenderRoot"; }
    bool isRoot() const override { return true; }
    MirelView* view() const;

    // Parsing has ended.
    void close() override;

    // Called when the tree has been marked; a layout is pending for as long as layouted() is false.
    void scheduleLayout();
    // The milliseconds to let pass before the next layout of a page that is still arriving.
    static int nextLayoutInterval(int interval, int layoutTime, bool tallDocument);

    // Lays out what is marked or affected by the view's size, resizes the view's contents, repaints and places the
    // widgets. Cheap when nothing has changed.
    void layout() override;
    // The layouts done so far, which shows that reading geometry with nothing changed forces none.
    int layoutCount() const { return m_layoutCount; }
    void calcMinMaxWidth() override;
    void calcWidth() override;
    void calcHeight() override;

    // The nearest earlier sibling of `box` that is neither positioned nor floating. Among lines, the last text, line
    // break or replaced box before it that stands on them, within the inline elements before it. A layout walks each
    // run of positioned ones once.
    const RenderObject* previousUnpositioned(const RenderObject* box);

    // As of the last layout; at least the size of the view, or of the page when printing.
    int docWidth() const;
    int docHeight() const;
    QRect viewRect() const override;
    // What percentage heights in the body refer to: the visible height, also while printing.
    int viewHeight() const;
    bool absolutePosition(int& x, int& y, bool fixed = false) const override;
    // Boxes that stay where they are in the view, so that scrolling moves them in the document.
    bool hasFixedBoxes() const;

    // In printing mode, and without a view, the size is the one given to setWidth() and setHeight().
    bool printingMode() const { return m_printingMode; }
    void setPrintingMode(bool printing);
    void setWidth(int width) override;
    void setHeight(int height) override;

    void print(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void repaint() override;
    void repaintRectangle(int x, int y, int w, int h) override;

    void setSelection(RenderObject* start, int startPos, RenderObject* end, int endPos);
    void clearSelection();
    // The renderers that changes of the selection have stepped on, so that tests can tell how far a change walks.
    static uint64_t selectionSteps() { return s_selectionSteps; }
    // Gives a renderer that has just been put into a tree the selection state that the texts around it show. Where
    // that cannot be told from close by, the next layout chooses the selection again from its ends.
    static void showSelectionOnNewRenderer(RenderObject* renderer);
    // The renderers that the nodes at the ends of the selection have now. Where an end's renderer was destroyed while
    // its node stayed, the node's new renderer takes its place, and the next layout chooses the selection again.
    void renewSelectionEnds(RenderObject* start, RenderObject* end);
    void selectionStartEnd(int& start, int& end) const override;

    // Places the widgets now if the last layout, in a paint event, left that for later.
    void placeDeferredWidgets();

private:
    static constexpr int firstLayoutInterval = 800;

    bool followsView() const;
    void markStaleGeometry();
    void measureDocument();
    void startLayoutPause(int layoutTime);
    void updateView();
    // Widgets are never moved or shown from inside a paint event; they are placed just after it.
    void placeWidgetsOutsidePaint();
    void placeWidgets();
    void stackWidgets();
    void chooseSelection(RenderObject* start, int startPos, RenderObject* end, int endPos);
    void showSelectionOnNewRenderers();
    bool moveSelectionEnd(RenderObject* start, int startPos, RenderObject* end, int endPos);
    // Clears the states of the selection's renderers and lists those that had one for repaintSelectionChanges().
    void clearSelectionStates();
    void repaintSelectionChanges();

    QPointer<MirelView> m_view;
    QSize m_printingSize { 0, 0 };
    QSize m_contentSize { 0, 0 };
    int m_lastViewHeight = 0;
    unsigned m_metricsGeneration;
    bool m_printingMode = false;

    bool m_widgetsWaiting = false; // Some widget has a place but waits for its box to come into view.
    bool m_placementDeferred = false;
    bool m_inLayout = false;
    int m_layoutCount = 0;
    int m_layoutInterval = firstLayoutInterval;
    QElapsedTimer m_sinceLayout;
    QTimer m_layoutPause;
    QHash<const RenderObject*, const RenderObject*> m_previousUnpositioned; // Empty between layouts.

    WeakPtr<RenderObject> m_selectionStart;
    WeakPtr<RenderObject> m_selectionEnd;
    int m_selectionStartPos = -1;
    int m_selectionEndPos = -1;
    bool m_hasSelection = false;
    bool m_selectionInOrder = false; // The walk from the start reached the end.
    uint64_t m_selectionTreeVersion = 0; // The lists of children as they were when the selection was chosen.
    uint64_t m_selectionUnknownSeen = 0;
    static inline uint64_t s_selectionSteps = 0;
    static inline int s_rootsWithSelection = 0;
    static inline uint64_t s_selectionUnknown = 0; // Renderers put in where the state was not told from close by.
    struct {
        std::vector<std::pair<RenderObject*, SelectionState>> chosen;
        std::vector<RenderObject*> changed;
        std::vector<RenderObject*> way;
    } m_selectionScratch; // Kept for their capacity: a drag changes the selection at every move.
};

} // namespace mirel
