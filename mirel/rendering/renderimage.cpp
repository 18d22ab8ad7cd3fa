#include "mirel/rendering/renderimage.h"

#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/docloader.h"
#include "mirel/loader/loader.h"
#include "mirel/rendering/textmetrics.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <utility>

namespace mirel {

namespace {

constexpr int64_t maxScaledCopyPixels = 16'000'000;
constexpr int64_t maxPixelsInAllCopies = 2 * maxScaledCopyPixels;
// A scaled picture that is still arriving is repainted in this many steps.
constexpr int repaintSteps = 5;

// The placeholder, in pixels.
constexpr QSize roomAroundIcon(8, 8);
constexpr int iconInset = 2;
constexpr int altTextInset = 5;
constexpr int minAltTextWidth = 16;
constexpr int maxAltTextHeight = 1 << 20;

int64_t pixelsInAllCopies = 0;

int64_t pixelCount(QSize size)
{
    return int64_t { size.width() } * size.height();
}

} // namespace

bool ScaledCopy::make(const QPixmap& picture, QSize size)
{
    if (m_pixmap.isNull()
        && pixelCount(size) <= std::min(maxScaledCopyPixels, maxPixelsInAllCopies - pixelsInAllCopies)) {
        m_pixmap = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixelsInAllCopies += pixelCount(m_pixmap.size());
    }
    return !m_pixmap.isNull();
}

void ScaledCopy::clear()
{
    pixelsInAllCopies -= pixelCount(m_pixmap.size());
    m_pixmap = {};
}

RenderImage::RenderImage() = default;

RenderImage::~RenderImage()
{
    if (m_image)
        m_image->deref(this);
}

void RenderImage::setStyle(RenderStyle* style)
{
    RenderReplaced::setStyle(style);
    setInline(style->display() == EDisplay::Inline);
}

void RenderImage::setImageUrl(const DOM::DOMString& url, const DOM::DOMString& baseUrl, DocLoader* loader)
{
    // An empty address would name the page itself: the box is as if it had never had a source.
    if (url.isEmpty()) {
        CachedImage* replaced = m_image;
        const bool replacedLoads = replaced && replaced->request();
        dropImage();
        if (replacedLoads && loader)
            Cache::loader()->dropReplaced(loader, replaced, nullptr);
        return;
    }
    CachedImage* image = loader ? loader->requestImage(url, baseUrl) : nullptr;
    if (!image || image == m_image)
        return;
    // A real picture stays until the new one arrives; the icon of a broken one does not.
    if (std::exchange(m_broken, false))
        m_picture = {};
    m_scaled.clear();
    CachedImage* replaced = std::exchange(m_image, image);
    // While it loads, the old picture cannot be deleted by letting it go.
    const bool replacedLoads = replaced && replaced->request();
    imageUseChanged(replaced, image);
    if (replacedLoads)
        Cache::loader()->dropReplaced(loader, replaced, image);
}

void RenderImage::releaseImage(DocLoader* loader)
{
    if (!m_image || !m_image->request() || !loader)
        return;
    // Not at once: an image moved elsewhere by the same script asks for the picture again before this runs, and its
    // new box keeps the load going.
    QTimer::singleShot(0, Cache::loader(), [url = m_image->url(), waiter = WeakPtr<DocLoader>(loader)] {
        if (CachedObject* released = Cache::find(url.string()); released && waiter)
            Cache::loader()->dropReplaced(waiter, released, nullptr);
    });
}

void RenderImage::dropImage()
{
    if (!m_image)
        return;
    imageUseChanged(std::exchange(m_image, nullptr), nullptr);
    m_picture = {};
    m_scaled.clear();
    m_intrinsicSize = { 0, 0 };
    m_broken = false;
    updateSize();
}

bool RenderImage::usesImage(const CachedImage* image) const
{
    return image == m_image || RenderReplaced::usesImage(image);
}

void RenderImage::setAlt(const DOM::DOMString& text)
{
    if (text.string() == m_alt)
        return;
    const bool shown = showsAltText();
    m_alt = text.string();
    // The box of a shown text takes the text's size.
    if (shown || showsAltText())
        updateSize();
}

// Marking costs little, so there is no need to be called again after the other clients.
void RenderImage::setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain)
{
    if (RenderReplaced::usesImage(image))
        RenderReplaced::setPixmap(pixmap, changed, image, callAgain);
    if (image != m_image)
        return;

    const QSize oldSize = m_intrinsicSize;
    const bool wasBroken = std::exchange(m_broken, image->isErrorImage());
    const bool showedPlaceholder = m_picture.isNull() || wasBroken;
    m_picture = pixmap;
    takeIntrinsicSize();
    // The frame and the text in place of the picture go as its first rows come, not only where those lie. The text
    // may take the place of a picture that was stopped before its header.
    if (m_intrinsicSize == oldSize && m_broken == wasBroken && !showsAltText())
        return repaintPicture(showedPlaceholder ? QRect(QPoint(), m_intrinsicSize) : changed);

    m_scaled.clear();
    if (m_broken != wasBroken || sizeDependsOnPicture())
        updateSize();
    else
        repaint();
}

QSize RenderImage::intrinsicSize() const
{
    return showsAltText() ? altTextSize() : m_intrinsicSize;
}

// The text stands in for a picture whose size never came, or that is not fetched while images are not loaded or was
// stopped before anything of it came; one that broke off after its header keeps its box.
bool RenderImage::showsAltText() const
{
    const bool notFetched = m_image && m_image->status() == CachedObject::NotLoaded && m_picture.isNull()
        && m_image->pixmap_size().isEmpty();
    return !m_alt.isEmpty() && (!m_image || notFetched || (m_broken && m_image->pixmap_size().isEmpty())) && style();
}

// The preferred widths go to find the width of the block around, of which a percentage padding is. Taken against the
// width that block had at its last layout, the one in the frame around the alternative text would make them follow
// the number of layouts; so it counts for nothing there, as it does in the box's edges, and is taken once laid out.
void RenderImage::calcMinMaxWidth()
{
    if (minMaxKnown())
        return;
    m_findingPreferredWidths = true;
    RenderReplaced::calcMinMaxWidth();
    m_findingPreferredWidths = false;
    // The text can wrap down to its longest word.
    if (showsAltText() && altTextCanWrap()) {
        const TextMetrics& metrics = style()->metrics();
        int longestWord = minAltTextWidth;
        for (const QStringView word : QStringView(m_alt).split(u' ', Qt::SkipEmptyParts))
            longestWord = std::max(longestWord, metrics.width(word.toString()));
        const int oneLine = std::max(metrics.width(m_alt), minAltTextWidth);
        m_minWidth = saturate(std::max<int64_t>(0, int64_t { m_minWidth } - oneLine + longestWord));
    }
}

// A given width or height keeps the text on one line: lines that the box had no room for would be cut off.
bool RenderImage::altTextCanWrap() const
{
    return style()->width().isVariable() && style()->height().isVariable();
}

// The text on one line, in the frame that printAltText() leaves around it. Laid out in a block too narrow for that
// line, the box takes the block's width and the text wraps in it as it is painted.
QSize RenderImage::altTextSize() const
{
    const TextMetrics& metrics = style()->metrics();
    const auto side = [this](Length padding, int resolved) {
        return m_findingPreferredWidths && padding.isPercent() ? 0 : resolved;
    };
    const int sides = side(style()->paddingLeft(), paddingLeft()) + side(style()->paddingRight(), paddingRight());
    const int64_t frameWidth = std::max(sides, 2 * altTextInset);
    const int64_t frameHeight = std::max(paddingTop() + paddingBottom(), 2 * altTextInset);
    int64_t textWidth = std::max(metrics.width(m_alt), minAltTextWidth);
    int64_t textHeight = metrics.height();
    const bool wraps = !m_findingPreferredWidths && parent() && !isPositioned() && altTextCanWrap();
    // The whole box, with its margins, fits in the block.
    const int block = wraps ? containingBlockWidth() : 0;
    const int64_t room = int64_t { block } - style()->marginLeft().minWidth(block)
        - style()->marginRight().minWidth(block) - borderLeft() - borderRight() - paddingLeft() - paddingRight()
        - frameWidth;
    if (room >= minAltTextWidth && textWidth > room) {
        textWidth = room;
        const QRect wrapped = QFontMetrics(style()->font())
                                  .boundingRect(QRect(0, 0, saturate(room), maxAltTextHeight), Qt::TextWordWrap, m_alt);
        textHeight = std::max<int64_t>(textHeight, wrapped.height());
    }
    return { saturate(textWidth + frameWidth), saturate(textHeight + frameHeight) };
}

// A picture that broke off after its header has the size it gave, whatever was shown here before it.
void RenderImage::takeIntrinsicSize()
{
    const QSize natural = m_image->pixmap_size();
    if (!m_broken)
        m_intrinsicSize = natural;
    else
        m_intrinsicSize = (natural.isEmpty() ? m_intrinsicSize : natural).expandedTo(m_picture.size() + roomAroundIcon);
}

bool RenderImage::sizeDependsOnPicture() const
{
    return !style() || !style()->width().isFixed() || !style()->height().isFixed();
}

// While a scaled picture arrives, its copy is made again only once its rows reach the next step of the box; at its end,
// whole or cut short, it shows all the rows that came.
void RenderImage::repaintPicture(const QRect& changed)
{
    const bool arriving = m_image->status() == CachedObject::Loading && !m_image->hasEnded();
    const int step = m_scaled.pixmap().isNull() || !arriving ? 0 : contentHeight() / repaintSteps;
    const int decodedRows = m_image->valid_rect().height();
    if (step > 0 && decodedRows < intrinsicHeight()
        && scaled(decodedRows, contentHeight(), intrinsicHeight()) / step == m_scaled.pixmap().height() / step)
        return;

    m_scaled.clear();
    if (!parent())
        return;
    const QRect dirty = contentSize() == m_intrinsicSize && !m_broken ? changed : QRect({ 0, 0 }, contentSize());
    const QSize offset = contentOffset();
    repaintRectangle(dirty.x() + offset.width(), dirty.y() + offset.height(), dirty.width(), dirty.height());
}

// Runs even when layouted(): what a percentage or an offset refers to changes without this renderer being marked.
void RenderImage::layout()
{
    const QSize oldSize = contentSize();
    // Room for the broken-image icon, not for the size that the picture's header gave: that is for an unsized box.
    calcSize(m_broken ? m_picture.height() + roomAroundIcon.height() : 0);
    if (contentSize() != oldSize)
        m_scaled.clear();
    setLayouted(!style()->width().isPercent());
}

void RenderImage::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    const QRect content(QPoint(tx + contentOffset().width(), ty + contentOffset().height()), contentSize());
    if (m_picture.isNull() || m_broken)
        printPlaceholder(p, content);
    else if (!m_image->isTransparent())
        printPicture(p, content, { x, y, w, h });
    else if (!content.isEmpty())
        m_image->framePainted(); // Nothing of the frame shows, yet it is in view.
    printOutline(p, tx, ty, m_width, m_height, style());
    printEnclosingOutlines(p, tx, ty);
    printFocusedArea(p, content);
}

void RenderImage::setFocusedArea(DOM::HTMLAreaElementImpl* area)
{
    if (area == m_focusedArea.get())
        return;
    m_focusedArea = area;
    repaint();
}

// An area has no box to be outlined: the bounds of its shape on the picture are outlined instead, as a focused link
// is, by a dotted line that inverts what it covers.
void RenderImage::printFocusedArea(QPainter* p, const QRect& content) const
{
    if (!m_focusedArea || !m_focusedArea->focused())
        return;
    // The picture may have taken another map since.
    if (const DOM::HTMLImageElementImpl* image = m_focusedArea->shownImage(); !image || image->imageRenderer() != this)
        return;
    const QRect edge
        = m_focusedArea->getBounds(content.width(), content.height()).translated(content.topLeft()) & content;
    if (edge.isEmpty())
        return;
    const auto drawSide = [&](BorderSide side, int x1, int y1, int x2, int y2) {
        drawBorder(
            p, x1, y1, x2, y2, 1, side, QColor(), style()->color(), EBorderStyle::Dotted, false, false, 1, 1, true);
    };
    const int right = edge.right() + 1;
    const int bottom = edge.bottom() + 1;
    drawSide(BSLeft, edge.left(), edge.top(), edge.left(), bottom);
    drawSide(BSTop, edge.left(), edge.top(), right, edge.top());
    drawSide(BSRight, right, edge.top(), right, bottom);
    drawSide(BSBottom, edge.left(), bottom, right, bottom);
}

void RenderImage::printPlaceholder(QPainter* p, const QRect& content) const
{
    if (content.width() <= 2 || content.height() <= 2)
        return;
    QPalette palette = QApplication::palette();
    palette.setCurrentColorGroup(QPalette::Inactive);
    qDrawShadePanel(p, content, palette, true, 1);

    if (!m_alt.isEmpty() && printAltText(p, content))
        return;
    const QRect inside = content.adjusted(iconInset, iconInset, -iconInset, -iconInset);
    if (m_broken && inside.width() >= m_picture.width() && inside.height() >= m_picture.height())
        p->drawPixmap(inside.topLeft(), m_picture);
}

// The text takes the place of the broken-image icon where it fits.
bool RenderImage::printAltText(QPainter* p, const QRect& content) const
{
    const QRect box(content.x() + std::max(altTextInset - paddingLeft(), 0),
        content.y() + std::max(altTextInset - paddingTop(), 0),
        content.width() - std::max(paddingLeft() + paddingRight(), 2 * altTextInset),
        content.height() - std::max(paddingTop() + paddingBottom(), 2 * altTextInset));
    const TextMetrics& metrics = style()->metrics();
    if (box.width() < minAltTextWidth || box.height() < metrics.height())
        return false;
    p->setFont(style()->font());
    p->setPen(style()->color());
    // Measured and drawn alike, a text that fits on one line stays there.
    if (metrics.width(m_alt) <= box.width())
        metrics.draw(p, box.x(), box.y() + metrics.ascent(), m_alt);
    else
        p->drawText(box, Qt::TextWordWrap, m_alt);
    return true;
}

void RenderImage::printPicture(QPainter* p, const QRect& content, const QRect& area)
{
    if (content.isEmpty() || m_intrinsicSize.isEmpty())
        return;
    m_image->framePainted();
    // A photo too large for the bounds on decoded pixels is decoded smaller.
    const QSize decoded = m_image->decodedSize().isEmpty() ? m_intrinsicSize : m_image->decodedSize();
    if (content.size() == m_intrinsicSize && decoded == m_intrinsicSize)
        return p->drawPixmap(content.topLeft(), m_picture);

    // The picture holds only the rows decoded so far.
    const QSize size(scaled(m_picture.width(), content.width(), decoded.width()),
        scaled(m_picture.height(), content.height(), decoded.height()));
    const QRect target(content.topLeft(), size);
    if (target.isEmpty() || !target.intersects(area))
        return;

    if (m_scaled.make(m_picture, size))
        return p->drawPixmap(target.topLeft(), m_scaled.pixmap());

    const QRectF visible = target & area;
    const QTransform toPicture
        = QTransform::fromScale(qreal(m_picture.width()) / size.width(), qreal(m_picture.height()) / size.height());
    p->save();
    // Smoothing an enlarged part would show the seams between the parts.
    p->setRenderHint(QPainter::SmoothPixmapTransform, size.width() < m_picture.width());
    p->drawPixmap(visible, m_picture, toPicture.mapRect(visible.translated(-target.topLeft())));
    p->restore();
}

} // namespace mirel
