// A scrolling widget over contents of any size. Subclasses paint in contents coordinates; child widgets live in
// the viewport and move with the contents.
#pragma once

#include <QAbstractScrollArea>

#include <algorithm>

namespace mirel {

class ScrollView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    int contentsX() const { return m_position.x(); }
    int contentsY() const { return m_position.y(); }
    int contentsWidth() const { return m_contentsSize.width(); }
    int contentsHeight() const { return m_contentsSize.height(); }
    int visibleWidth() const { return viewport()->width(); }
    int visibleHeight() const { return viewport()->height(); }
    QRect visibleContentsRect() const { return { m_position, viewport()->size() }; }

    QPoint viewportToContents(const QPoint& point) const { return point + m_position; }
    QPoint contentsToViewport(const QPoint& point) const { return point - m_position; }

    void resizeContents(int width, int height);
    // Shows or hides the bars that the contents size asks for now, where Qt would do it from the event loop, after
    // a paint that may already be due.
    void placeScrollBars();
    // Whether a bar's range or mode has changed since the bars were last placed here.
    bool scrollBarsDue() const { return m_scrollBarsDue; }
    // Positions are kept within the contents.
    void setContentsPos(int x, int y);
    void scrollBy(int dx, int dy);
    // Scrolls as little as is needed to show the point with the margins around it.
    void ensureVisible(int x, int y, int xMargin = 50, int yMargin = 50);
    // How often the three calls above were made, including those that found the contents where asked.
    unsigned scrollRequests() const { return m_scrollRequests; }
    // The contents x of the side where the contents begin: their right edge for contents that begin there.
    int contentsStartX() const { return contentsStartAtRight() ? std::max(0, contentsWidth() - visibleWidth()) : 0; }

    void updateContents(const QRect& rect);
    void updateContents(int x, int y, int width, int height) { updateContents(QRect(x, y, width, height)); }

    // For contents that do not move as one picture: scrolling then repaints everything.
    void setStaticBackground(bool on) { m_staticBackground = on; }
    bool hasStaticBackground() const { return m_staticBackground; }

    void addChild(QWidget* child, int x = 0, int y = 0);
    void moveChild(QWidget* child, int x, int y);
    void removeChild(QWidget* child);

signals:
    void contentsMoved(int x, int y);

protected:
    // Precedes drawContents(). It may resize the contents and ask for updates.
    virtual void prepareContents() {}
    // Contents that begin at their right edge: a view that shows the edge where the contents begin keeps it in view
    // when the contents or the view change width, or the contents turn to begin at the other edge; a view over new
    // contents starts there.
    virtual bool contentsStartAtRight() const { return false; }
    // Must paint every pixel of the rectangle. The painter and the rectangle are in contents coordinates.
    virtual void drawContents(QPainter* painter, int x, int y, int width, int height) = 0;

    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void setScrollBarsDue() { m_scrollBarsDue = true; }

private:
    void updateScrollBars();
    void keepKeyboardOnBarPress(QWidget* focused);

    QMetaObject::Connection m_focusWatch;
    QSize m_contentsSize { 0, 0 };
    QPoint m_position;
    QRegion m_regionAboutToBePainted;
    bool m_paintAgainRequested = false;
    bool m_paintingAgain = false;
    bool m_staticBackground = false;
    bool m_scrollBarsDue = false;
    bool m_startsAtRight = false;
    unsigned m_scrollRequests = 0;
};

} // namespace mirel
