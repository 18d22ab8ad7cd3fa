// The renderer of a table cell. Its table gives it its width, and the space above and below its content that fills
// the rows which it covers: height() and yPos() are those of the content alone.
#pragma once

#include "mirel/rendering/renderflow.h"

namespace mirel {

class RenderTableCell final : public RenderFlow {
public:
    const char* renderName() const override { return "RenderTableCell"; }
    bool isTableCell() const override { return true; }
    void setStyle(RenderStyle* style) override;
    void removeChild(RenderObject* oldChild) override;

    // The element sets these before it inserts the cell. A span is from 1 to maxTableSpan.
    int rowSpan() const { return m_rowSpan; }
    void setRowSpan(int span) { m_rowSpan = span; }
    int colSpan() const { return m_colSpan; }
    void setColSpan(int span) { m_colSpan = span; }
    void setNoWrap(bool noWrap) { m_noWrap = noWrap; }

    void calcMinMaxWidth() override;
    void calcWidth() override {}
    int baselinePosition() const override;

    void setCellTopExtra(int space) { m_topExtra = saturate(space); }
    void setCellBottomExtra(int space) { m_bottomExtra = saturate(space); }
    // Lays the positioned boxes that it holds out again, from its edges, once its table has given it its space.
    void layoutPositionedInSpace() { layoutSpecialObjects(); }
    int borderTopExtra() const override { return m_topExtra; }
    int borderBottomExtra() const override { return m_bottomExtra; }
    int yPos() const override { return saturate(m_y + m_topExtra); }
    bool containsPoint(int x, int y, int tx, int ty) const override;
    QRect containsPointBounds(int tx, int ty) const override { return decorationRect(tx, ty); }

    // Also paints the background of its row or section, and does so on paper too.
    void printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;

private:
    int m_rowSpan = 1;
    int m_colSpan = 1;
    int m_topExtra = 0;
    int m_bottomExtra = 0;
    bool m_noWrap = false;
};

} // namespace mirel
