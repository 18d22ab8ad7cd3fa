// The placing and repeating of a background image.
#include "mirel/rendering/backgroundimage.h"

#include "mirel/loader/cachedimage.h"
#include "mirel/rendering/renderstyle.h"

#include <QPainter>
#include <QPixmap>

namespace mirel {

namespace {

// The remainder of a negative number is negative in C++: for -30 and a period of 100 it is -30,
// which the added period turns into 70. The period must be above zero.
int wrapped(int value, int period)
{
    return (value % period + period) % period;
}

// The one tile that background-position places within `frame`.
QRect placedTile(const RenderStyle* style, QSize size, const QRect& frame)
{
    // Percentages refer to the space that the image leaves free: at 50%, an image 100 wide in a
    // frame 300 wide starts 100 from the left. That space is negative when the image is larger
    // than the frame.
    const QPoint offset(style->backgroundXPosition().minWidth(frame.width() - size.width()),
        style->backgroundYPosition().minWidth(frame.height() - size.height()));
    return { frame.topLeft() + offset, size };
}

// The part of `area` that the tile and its repetitions cover.
QRect coveredPart(const QRect& area, const QRect& tile, EBackgroundRepeat repeat)
{
    // In a direction without repetition the extent is the tile's own; the final intersection then
    // cuts it to `area`.
    const QRect& columns = repeat == EBackgroundRepeat::Repeat || repeat == EBackgroundRepeat::RepeatX ? area : tile;
    const QRect& rows = repeat == EBackgroundRepeat::Repeat || repeat == EBackgroundRepeat::RepeatY ? area : tile;
    return QRect(columns.x(), rows.y(), columns.width(), rows.height()) & area;
}

} // namespace

bool isComplete(const CachedImage* image)
{
    if (!image || image->valid_rect().isEmpty())
        return false;
    return image->hasEnded() || image->valid_rect().size() == image->pixmap_size();
}

bool isDrawableBackground(const CachedImage* image)
{
    return isComplete(image) && !image->isTransparent() && !image->isErrorImage();
}

bool paintsBackground(CachedImage* image)
{
    if (isComplete(image) && image->isTransparent() && !image->isErrorImage())
        image->framePainted();
    return isDrawableBackground(image);
}

void drawBackgroundImage(
    QPainter* p, const QColor& color, const RenderStyle* style, const QRect& frame, const QRect& visible)
{
    CachedImage* image = style->backgroundImage();
    const QRect tile = placedTile(style, image->pixmap_size(), frame);
    const QRect target = coveredPart(visible, tile, style->backgroundRepeat());
    if (target.isEmpty())
        return;
    // This comes after the test for an empty target, so that an image outside the visible part
    // does not count as painted.
    image->framePainted();
    // Where in the tile the target begins: with the tile at x = -30, 100 wide, and the target at
    // 0, drawing starts at column 30.
    const QPoint phase(wrapped(target.x() - tile.x(), tile.width()), wrapped(target.y() - tile.y(), tile.height()));
    const QPixmap& tiles = image->tiled_pixmap(color);
    const QSize decoded = image->decodedSize();
    if (decoded == tile.size())
        return p->drawTiledPixmap(target, tiles, phase);

    // A photo too large for the bounds on decoded pixels is decoded smaller, and drawn at its natural size.
    const qreal xScale = qreal(tile.width()) / decoded.width();
    const qreal yScale = qreal(tile.height()) / decoded.height();
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->translate(target.topLeft());
    // The painter enlarges the decoded pixels, so target and phase are divided by the same
    // factors. A tile 4000 wide decoded to 1000 has a scale of 4: a target 800 wide becomes 200.
    p->scale(xScale, yScale);
    p->drawTiledPixmap(QRectF(0, 0, target.width() / xScale, target.height() / yScale), tiles,
        QPointF(phase.x() / xScale, phase.y() / yScale));
    p->restore();
}

} // namespace mirel
