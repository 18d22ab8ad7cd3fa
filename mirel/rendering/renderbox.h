// A renderer with a rectangle. It turns the style into used sizes, margins and offsets, and paints background and
// border. The position is that of the border box, relative to the container's top left border corner.
#pragma once

#include "mirel/rendering/rendercontainer.h"

#include <QColor>
#include <QRect>
#include <QVarLengthArray>

#include <optional>

namespace mirel {

class RenderBox : public RenderContainer {
public:
    const char* renderName() const override { return "RenderBox"; }
    void setStyle(RenderStyle* style) override;
    void close() override;

    // The setters saturate. Painting, repainting and absolutePosition() all go by xPos() and yPos().
    int xPos() const override { return m_x; }
    int yPos() const override { return m_y; }
    int width() const final { return m_width; }
    virtual int width(int /*from*/, int /*length*/) const { return width(); }
    int height() const final { return m_height; }
    void setPos(int x, int y) override;
    void setWidth(int width) override { m_width = saturate(width); }
    void setHeight(int height) override { m_height = saturate(height); }
    int marginTop() const final { return m_marginTop; }
    int marginBottom() const final { return m_marginBottom; }
    int marginLeft() const final { return m_marginLeft; }
    int marginRight() const final { return m_marginRight; }
    int minWidth() const final { return m_minWidth; }
    int maxWidth() const final { return m_maxWidth; }
    int contentWidth() const final { return saturate(m_width - borderAndPaddingWidth()); }
    int contentHeight() const final { return saturate(m_height - borderAndPaddingHeight()); }
    int containingBlockWidth() const override;
    int lowestPosition() const override { return saturate(m_height + m_marginBottom); }
    int rightmostPosition() const override { return saturate(m_width + m_marginLeft); }
    bool absolutePosition(int& x, int& y, bool fixed = false) const override;
    // Adds the shift of a relatively positioned box; nothing for any other.
    void relativePositionOffset(int& tx, int& ty) const;

    // What the decorations cover above and below the box.
    virtual int borderTopExtra() const { return 0; }
    virtual int borderBottomExtra() const { return 0; }

    // Width and horizontal margins; for a positioned box also x.
    void calcWidth() override;
    // Raises the height, which must be that of the content, to what the style asks for, and finds the vertical
    // margins; for a positioned box also y.
    virtual void calcHeight();
    void calcVerticalMargins() override;
    // The content size of a replaced box. `percent` tells whether the width is a share of the containing block's.
    int calcReplacedWidth(bool* percent = nullptr) const;
    int calcReplacedHeight() const;
    // Whether a width or a height given alone sets the other in the proportions of the intrinsic size.
    virtual bool hasIntrinsicRatio() const { return !isFormElement(); }

    int lineHeight() const override;
    void position(int x, int y, int from, int len, int width, bool reverse, bool firstLine) override;

    // Calls printObject() with the box's origin: (tx, ty) moved by xPos(), yPos() and the relative offset.
    void print(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    // The box with its extras and its outline, and the contents.
    Extent paintExtent() const override;
    void updatePaintExtent() override;
    void repaint() override;
    void repaintRectangle(int x, int y, int w, int h) override;
    void repaintOutline(int width) override;
    // The outlines of the inline elements around a box that draws them (drawsEnclosingOutlines()).
    void printEnclosingOutlines(QPainter* p, int tx, int ty) const;
    // The backgrounds and borders of the inline elements around a box on a line, painted behind it as they are behind
    // their texts. `tx` and `ty` are the box's origin.
    void printEnclosingBoxes(QPainter* p, int tx, int ty) const;
    void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain) override;

    // A debugging aid: a dotted frame around the box.
    void outlineBox(QPainter* p, int tx, int ty, const char* color = "red") const;

protected:
    friend class RenderText;
    // The border boxes of the inline elements around a box on a line that have a background or a border, relative to
    // the box, innermost first; and whether the box begins and ends each. Each is as wide as the box with its margins
    // and the edges of the elements within that it begins or ends, and as high as its own font on its baseline.
    struct EnclosingBox {
        const RenderObject* element;
        QRect box;
        bool begins;
        bool ends;
    };
    QVarLengthArray<EnclosingBox, 4> enclosingBoxes() const;
    // The box with its extras, when its origin is at (tx, ty).
    QRect decorationRect(int tx, int ty) const;
    // Moves (x, y) to where print() puts the box's origin.
    void addOrigin(int& x, int& y) const;
    // Paints the part of the background of `box` that lies in `area`. The image is repeated and placed as `source`
    // says, which is the style that it comes from.
    void printBackground(
        QPainter* p, const QColor& color, const RenderStyle* source, const QRect& area, const QRect& box);

    void calcHorizontalMargins(Length left, Length right, int available);
    void calcAbsoluteHorizontal();
    void calcAbsoluteVertical();

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_minWidth = -1;
    int m_maxWidth = -1;

    int percentPaddingWidth() const;
    virtual int availableWidth() const;

private:
    std::optional<int> percentHeightReference() const;
    void calcShrinkToFitWidths();
    int staticLeft() const;
    int staticRight(int total) const;
    int staticTop() const;
    int initialBlockHeight(const RenderObject* html) const;
};

} // namespace mirel
