// The scrolling widget in which a MirelPart shows its document.
#pragma once

#include "mirel/scrollview.h"

#include <QStringList>

class MirelPart;

class MirelView : public mirel::ScrollView {
public:
    explicit MirelView(MirelPart* part, QWidget* parent = nullptr, const char* name = nullptr);
    ~MirelView() override;

    MirelPart* part() const { return m_part; }
    void setPart(MirelPart* part);
    void clear();
    void restoreScrollBar();
    void paint(QPainter* painter, const QRect& rect, int yOffset, bool* more);
    void print();

    // The visible size at the last layout.
    int frameWidth() const { return m_frameSize.width(); }
    int frameHeight() const { return m_frameSize.height(); }

    // The margins that a frame gives its document; -1 when it gives none.
    int marginWidth() const { return m_margins.width(); }
    int marginHeight() const { return m_margins.height(); }
    void setMarginWidth(int width) { m_margins.setWidth(width); }
    void setMarginHeight(int height) { m_margins.setHeight(height); }

    void setVScrollBarMode(Qt::ScrollBarPolicy mode);
    void setHScrollBarMode(Qt::ScrollBarPolicy mode);

    // Lays the document out now.
    void layout();
    // Asks for one layout and repaint soon, however often it is called. The root renderer spaces its calls out
    // while the page is arriving, so a layout is also due whenever the root is not layouted().
    void scheduleLayout();
    bool isLayoutPending() const;

    // For fixed backgrounds and boxes: scrolling repaints everything, until the next document.
    void useSlowRepaints();

    QStringList formCompletionItems(const QString& name) const;
    void addFormCompletionItem(const QString& name, const QString& value);

protected:
    void drawContents(QPainter* painter, int x, int y, int width, int height) override;

private:
    MirelPart* m_part;
    QSize m_frameSize { 0, 0 };
    QSize m_margins { -1, -1 };
};
