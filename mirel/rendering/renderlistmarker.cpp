#include "mirel/rendering/renderlistmarker.h"

#include "mirel/loader/cachedimage.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/textmetrics.h"

#include <QPainter>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace mirel {

namespace {

constexpr int maxRoman = 3999;
// In pixels: between the text and a symbol outside the item, and an image inside it.
constexpr int outsideGap = 7;
constexpr int insideImageGap = 5;

// a, b, ... z, aa, ab, ...
QString toLetters(int64_t number, bool upper)
{
    constexpr int letterCount = 26;
    QString letters;
    for (; number > 0; number = (number - 1) / letterCount)
        letters.prepend(QChar((upper ? u'A' : u'a') + static_cast<int>((number - 1) % letterCount)));
    return letters;
}

QString numeral(EListStyleType type, int64_t value)
{
    using enum EListStyleType;
    if ((type == LowerRoman || type == UpperRoman) && value >= 1 && value <= maxRoman)
        return toRoman(static_cast<int>(value), type == UpperRoman);
    const bool upper = type == UpperAlpha || type == UpperLatin;
    if ((upper || type == LowerAlpha || type == LowerLatin || type == LowerGreek) && value >= 1)
        return toLetters(value, upper);
    return QString::number(value).rightJustified(2);
}

bool isBullet(EListStyleType type)
{
    return type == EListStyleType::Disc || type == EListStyleType::Circle || type == EListStyleType::Square;
}

} // namespace

QString toRoman(int number, bool upper)
{
    constexpr struct {
        int value;
        const char* letters;
    } numerals[] = { { 1000, "m" }, { 900, "cm" }, { 500, "d" }, { 400, "cd" }, { 100, "c" }, { 90, "xc" }, { 50, "l" },
        { 40, "xl" }, { 10, "x" }, { 9, "ix" }, { 5, "v" }, { 4, "iv" }, { 1, "i" } };
    QString text;
    for (const auto& [value, letters] : numerals) {
        for (; number >= value; number -= value)
            text += QLatin1StringView(letters);
    }
    return upper ? text.toUpper() : text;
}

RenderListMarker::~RenderListMarker()
{
    if (m_listImage)
        m_listImage->deref(this);
}

void RenderListMarker::setStyle(RenderStyle* style)
{
    RenderBox::setStyle(style);
    imageUseChanged(std::exchange(m_listImage, style->listStyleImage()), style->listStyleImage());
}

bool RenderListMarker::usesImage(const CachedImage* image) const
{
    return image == m_listImage || RenderBox::usesImage(image);
}

void RenderListMarker::setPixmap(const QPixmap&, const QRect&, CachedImage*, bool*)
{
    if (!parent())
        return;
    if (naturalSize() != size()) {
        updateSize();
        return;
    }
    const QSize picture = m_listImage->pixmap_size();
    repaintRectangle(symbolX(0, picture.width(), outsideGap), 0, picture.width(), picture.height());
}

QString RenderListMarker::text() const
{
    const EListStyleType type = style()->listStyleType();
    return isBullet(type) ? QString() : numeral(type, m_value) + ". "_L1;
}

// A picture that is not fetched, as while images are not loaded or once stopped before it came, leaves the place to the
// type's own marker, as one that failed does; one that is on its way takes no room until it comes.
bool RenderListMarker::showsImage() const
{
    return m_listImage && !m_listImage->isErrorImage()
        && (m_listImage->status() != CachedObject::NotLoaded || !m_listImage->valid_rect().isEmpty());
}

QSize RenderListMarker::naturalSize() const
{
    if (showsImage()) {
        const QSize picture = m_listImage->pixmap_size();
        return { isInside() ? picture.width() + insideImageGap : 0, picture.height() };
    }
    const TextMetrics& font = style()->metrics();
    if (!isInside())
        return { 0, font.ascent() };
    return { isBullet(style()->listStyleType()) ? font.ascent() : font.width(text()), font.ascent() };
}

void RenderListMarker::calcMinMaxWidth()
{
    m_minWidth = naturalSize().width();
    m_maxWidth = m_minWidth;
}

// Where the marker takes no room its margin box has no height either, so that nothing has to clear it.
void RenderListMarker::layout()
{
    const QSize natural = naturalSize();
    setSize(natural.width(), natural.height());
    m_marginBottom = isInside() && !m_suppressed ? 0 : -m_height;
    m_placed.reset(); // A float is laid out just before its flow places it.
    if (parent() && parent()->isFlow())
        m_outerFloatCounts = static_cast<const RenderFlow*>(parent())->outerFloatCounts();
    setLayouted();
}

// The floats beside the marker's first place may not reach the line, and others may.
bool RenderListMarker::moveToLine(int y, int lineY)
{
    if (!m_placed)
        m_placed = QPoint(m_x, m_y);
    int x = m_placed->x();
    if (lineY != m_placed->y() && parent()->isFlow())
        x = static_cast<const RenderFlow*>(parent())->xForLeadingFloat(this, lineY, m_outerFloatCounts);
    if (x == m_x && y == m_y)
        return false;
    setPos(x, y);
    return true;
}

Extent RenderListMarker::paintExtent() const
{
    const int fontHeight = style()->metrics().height();
    return Extent { -fontHeight, std::max(m_height, 2 * fontHeight) }.moved(m_y);
}

// The left edge of something that is to lie inside the marker, or `gap` away from the item.
int RenderListMarker::symbolX(int tx, int width, int gap) const
{
    const bool rightToLeft = style()->direction() == EDirection::Rtl;
    if (isInside())
        return rightToLeft ? tx + m_width - width : tx;
    return rightToLeft ? tx + gap : tx - gap - width;
}

int RenderListMarker::outsideReach() const
{
    if (showsImage())
        return m_listImage->pixmap_size().width() + outsideGap;
    const TextMetrics& font = style()->metrics();
    const int size = 2 * font.ascent() / 3;
    if (isBullet(style()->listStyleType()))
        return size + outsideGap;
    return font.width(text()) + size / 2;
}

void RenderListMarker::printObject(QPainter* p, int, int, int, int, int tx, int ty)
{
    if (!isVisible() || m_suppressed)
        return;
    if (showsImage()) {
        // At the natural size of what is decoded, which may be decoded smaller.
        const QRect decoded = m_listImage->valid_rect();
        m_listImage->framePainted();
        return p->drawPixmap(
            QRect(symbolX(tx, m_listImage->pixmap_size().width(), outsideGap), ty, decoded.width(), decoded.height()),
            m_listImage->pixmap());
    }

    const TextMetrics& font = style()->metrics();
    const QColor color = style()->color().isValid() ? style()->color() : Qt::black;
    const int size = 2 * font.ascent() / 3;
    if (isBullet(style()->listStyleType()))
        return printBullet(p, { symbolX(tx, size, outsideGap), ty + font.ascent() - size, size, size }, color);

    // In a right-to-left list the full stop lies between the number and the item too.
    QString label = text();
    if (style()->direction() == EDirection::Rtl)
        label = " ."_L1 + label.chopped(2).trimmed();
    p->setPen(color);
    font.draw(p, symbolX(tx, font.width(label), size / 2), ty + font.ascent(), label);
}

// Small circles are lopsided unless they are smoothed.
void RenderListMarker::printBullet(QPainter* p, const QRect& box, const QColor& color) const
{
    const EListStyleType type = style()->listStyleType();
    p->save();
    p->translate(box.topLeft());
    p->setPen(color);
    p->setBrush(type == EListStyleType::Disc ? QBrush(color) : Qt::NoBrush);
    p->setRenderHint(QPainter::Antialiasing, type != EListStyleType::Square);
    if (type == EListStyleType::Square)
        p->drawRect(0, 1, box.width(), box.height());
    else
        p->drawEllipse(QRectF(0.5, 0.5, box.width() - 1, box.height() - 1));
    p->restore();
}

} // namespace mirel
