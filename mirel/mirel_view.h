// The scrolling widget in which a MirelPart shows its document. It lays the document out, paints and prints it, and
// turns input into events for the document and the part. The body is spread over the files mirel_view*.cpp.
#pragma once

#include "mirel/scrollview.h"

#include <QStringList>

#include <memory>

class MirelPart;
class QPrinter;
struct MirelViewPrivate;

namespace DOM {
class DocumentImpl;
class ElementImpl;
class Node;
class NodeImpl;
enum class EventId : uint8_t;
} // namespace DOM

namespace mirel {
class RenderRoot;
}

class MirelView : public mirel::ScrollView {
    Q_OBJECT

public:
    explicit MirelView(MirelPart* part, QWidget* parent = nullptr, const char* name = nullptr);
    ~MirelView() override;

    // Null until a part has taken the view over, and again once that part is being destroyed.
    MirelPart* part() const { return m_part; }
    void setPart(MirelPart* part) { m_part = part; }

    // The visible size at the last layout.
    int frameWidth() const { return m_frameSize.width(); }
    int frameHeight() const { return m_frameSize.height(); }

    // The margins that a frame gives its document; -1 when it gives none.
    int marginWidth() const { return m_margins.width(); }
    int marginHeight() const { return m_margins.height(); }
    void setMarginWidth(int width) { m_margins.setWidth(width); }
    void setMarginHeight(int height) { m_margins.setHeight(height); }

    // The modes last until the next clear().
    void setVScrollBarMode(Qt::ScrollBarPolicy mode);
    void setHScrollBarMode(Qt::ScrollBarPolicy mode);

    // Prepares for a new document. From here until restoreScrollBar() an automatic vertical bar is always shown, so
    // that the page keeps its width while it arrives.
    void clear();
    void restoreScrollBar();
    // Until releasePicture(), the viewport goes on showing what it shows now instead of painting the document: a
    // page that comes back from the page cache then replaces the one before without an empty page in between.
    void holdPicture();
    void releasePicture();

    // Lays the document out now.
    void layout();
    // For a script that measures: does the pending layout, that of the page around a frame first, places the scroll
    // bars that it asks for at once, where Qt would place them from the event loop, and lays the page out again in
    // the room that they leave.
    void layoutForMeasure();
    // Asks for one layout and repaint soon, however often it is called. The root renderer spaces its calls out
    // while the page is arriving, so a layout is also due whenever the root is not layouted().
    void scheduleLayout();
    bool isLayoutPending() const;

    // For fixed backgrounds and boxes: scrolling repaints everything, until the next document.
    void useSlowRepaints();

    // Paints the document from a row on, scaled to the rectangle's width. `more` says whether rows are left.
    void paint(QPainter* painter, const QRect& rect, int yOffset = 0, bool* more = nullptr);
    void print(); // Asks for the printer first.
    void print(QPrinter& printer);

    // The target of the last mouse event.
    DOM::Node nodeUnderMouse() const;
    // The pointer has moved over the widget of a form control, to a place of the contents. The page takes it as a move
    // over itself: the node that the pointer left, the link on the status bar and the cursor follow it there.
    void controlMouseMoved(const QMouseEvent& event, const QPoint& contentsPosition);
    // The pointer has moved over a disabled form control, which hears nothing: the page is left as if the pointer
    // were outside it.
    void disabledControlMouseMoved();
    // Scrolls towards the pointer if it is outside the viewport.
    void doAutoScroll();

    // Scrolls towards a rectangle of the contents, by a page at most. False when that was not enough.
    bool scrollTo(const QRect& rect);
    // One step of the walk through the links. False when it has left the document.
    bool gotoNextLink() { return gotoLink(true); }
    bool gotoPrevLink() { return gotoLink(false); }
    // Presses or releases the focused element. Releasing follows the link on which Return went down.
    void toggleActLink(bool active);
    // Why a form control's widget is given the focus now: Tab or Backtab while the walk through the links moves it
    // there, as then a text field selects what it holds, for the user to type over.
    Qt::FocusReason controlFocusReason() const { return m_controlFocusReason; }

    // The view is to be deleted, with all its children, before control returns to the event loop.
    void setClosing() { m_closing = true; }
    bool isClosing() const { return m_closing; }

    // The parent of the page's form controls until each is first shown. Hidden children of the viewport would cost
    // every widget that is shown there a look, so the controls out of sight wait here.
    QWidget* offstage() const { return m_offstage; }

    QStringList formCompletionItems(const QString& name) const;
    void addFormCompletionItem(const QString& name, const QString& value);

signals:
    // The moment for a frame to set its scroll-bar modes again.
    void cleared();

protected slots:
    void slotPaletteChanged();

protected:
    void prepareContents() override;
    bool contentsStartAtRight() const override;
    void drawContents(QPainter* painter, int x, int y, int width, int height) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void enterEvent(QEnterEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class MouseDispatch;

    // mirel_view.cpp
    DOM::DocumentImpl* document() const;
    mirel::RenderRoot* renderRoot() const;
    MirelView* parentView() const;
    void applyScrollBarModes();
    void holdFlickeringBars(const QSize& oldSize);
    void runPendingLayout();

    // mirel_view_mouse.cpp
    // Whether it shows a tip.
    bool maybeTip(const QPoint& globalPosition);
    void pointerLeft();
    void takePointer();
    void leavePage();

    // mirel_view_keyboard.cpp
    bool scrollForKey(int key);
    DOM::ElementImpl* focusedElement() const;
    void clickFromKeyboard(DOM::ElementImpl& element);
    bool gotoLink(bool forward);
    bool enterLinkWalk(bool forward);
    bool startLinkWalk(bool forward, const DOM::ElementImpl* first);
    void focusLink(DOM::ElementImpl* element, bool forward);
    void takeFocus(bool forward);
    void focusFramesAround();

    MirelPart* m_part;
    QWidget* m_offstage;
    bool m_closing = false;
    bool m_takingFocus = false;
    Qt::FocusReason m_controlFocusReason = Qt::OtherFocusReason;
    QSize m_frameSize { 0, 0 };
    QSize m_margins { -1, -1 };
    std::unique_ptr<MirelViewPrivate> d;
};
