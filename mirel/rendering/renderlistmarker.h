// The bullet, number or image of a list item: a float at the start of the item. Outside, it takes no room and is
// painted beside the item.
#pragma once

#include "mirel/rendering/renderbox.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace mirel {

// The number must be from 1 to 3999.
QString toRoman(int number, bool upper);

class RenderListMarker final : public RenderBox {
public:
    RenderListMarker() { setReplaced(true); }
    ~RenderListMarker() override;

    const char* renderName() const override { return "RenderListMarker"; }
    bool isListMarker() const override { return true; }
    void setStyle(RenderStyle* style) override;

    int64_t value() const { return m_value; }
    void setValue(int64_t value) { m_value = value; }
    // With the closing ". "; empty for a bullet.
    QString text() const;
    bool isInside() const { return style()->listStylePosition() == EListStylePosition::Inside; }
    // The marker of an item without content is neither shown nor in anything's way.
    void setSuppressed(bool suppressed) { m_suppressed = suppressed; }
    // The item moves an outside marker down to its first text, beside the floats that reach the top of that text's
    // line, `lineY`, from around the marker's flow; false if the marker is there already. The move holds until the
    // flow places the marker again, which it does only when it lays out its own content anew.
    bool moveToLine(int y, int lineY);
    int placedY() const { return m_placed ? m_placed->y() : m_y; }
    // How far an outside marker paints beyond its box, towards the item's start.
    int outsideReach() const;

    VerticalPosition verticalPositionHint() const override { return {}; }
    void calcMinMaxWidth() override;
    void layout() override;
    Extent paintExtent() const override;
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain) override;

protected:
    bool usesImage(const CachedImage* image) const override;

private:
    bool showsImage() const;
    QSize naturalSize() const;
    int symbolX(int tx, int width, int gap) const;
    void printBullet(QPainter* p, const QRect& box, const QColor& color) const;

    CachedImage* m_listImage = nullptr;
    // Not numbered yet: the list item's noValue.
    int64_t m_value = std::numeric_limits<int64_t>::min();
    bool m_suppressed = false;
    // Where the flow put the marker, while the item has it elsewhere.
    std::optional<QPoint> m_placed;
    // Of the flows around the marker's, when it was placed.
    std::vector<size_t> m_outerFloatCounts;
};

} // namespace mirel
