/*
 * Converts CSS lengths to pixels, cleans URL texts and sets font sizes. A length is multiplied by
 * the pixels of its unit, taken from the style's font for em and ex and from the resolution for
 * the physical units, and computeLength() then cuts it to an integer. Font sizes take another way:
 * setFontSize() uses the resolution as given and looks up in a cache which sizes the font offers.
 */
#include "mirel/css/csshelper.h"

#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/rendering/renderstyle.h"
#include "mirel/rendering/textmetrics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QList>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace DOM;

namespace mirel {

namespace {

constexpr int pointsPerInch = 72;
constexpr int minScreenDpi = 96;

// At 96 dpi a point is 1.33 pixels and a pica 16. The style is read for em and ex alone.
double pixelsPerUnit(CSSUnitType unit, const RenderStyle* style, double dpi)
{
    switch (unit) {
    case CSS_EMS:
        return pixelSizeOf(style->font());
    case CSS_EXS:
        return style->metrics().xHeight();
    case CSS_CM:
        return dpi / 2.54;
    case CSS_MM:
        return dpi / 25.4;
    case CSS_IN:
        return dpi;
    case CSS_PT:
        return dpi / pointsPerInch;
    case CSS_PC:
        return dpi * 12 / pointsPerInch;
    default:
        return 1;
    }
}

QStringView trimControls(QStringView text)
{
    while (!text.isEmpty() && text.front() <= u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() <= u' ')
        text.chop(1);
    return text;
}

// The sizes in points that the font comes in; none if it scales smoothly or is unknown.
const QList<int>& fixedSizesOf(const QFont& font)
{
    static std::map<std::tuple<QString, int, bool>, QList<int>> cache;
    // One call both looks up and inserts, so the font database is asked once per key. References
    // into a std::map survive later insertions, so the returned one stays valid.
    const auto [entry, isNew] = cache.try_emplace({ font.family(), font.weight(), font.italic() });
    if (isNew) {
        const QString style = QFontDatabase::styleString(font);
        if (!QFontDatabase::isSmoothlyScalable(font.family(), style))
            entry->second = QFontDatabase::smoothSizes(font.family(), style);
    }
    return entry->second;
}

} // namespace

int lengthResolution(int dpi)
{
    if (!printpainter)
        return std::max(dpi, minScreenDpi);
    return dpi > 0 ? dpi : pointsPerInch;
}

int truncated(float value)
{
    // std::clamp() would let NaN through, and its conversion to int is undefined.
    return std::isnan(value) ? 0 : int(std::clamp<double>(value, -maxCoordinate, maxCoordinate));
}

float computeLengthFloat(const CSSPrimitiveValueImpl* value, const RenderStyle* style, int dpi)
{
    // A length of -1px gives -1 too, so a caller that must tell them apart tests isLength() first,
    // as toPixels() does.
    if (!value->isLength())
        return -1;
    return value->getFloatValue() * float(pixelsPerUnit(value->primitiveType(), style, lengthResolution(dpi)));
}

int computeLength(const CSSPrimitiveValueImpl* value, const RenderStyle* style, int dpi)
{
    return truncated(computeLengthFloat(value, style, dpi));
}

DOMString parseURL(const DOMString& text)
{
    if (text.isNull())
        return {};
    constexpr QStringView function = u"url(";
    QStringView url = trimControls(text.view());
    if (url.startsWith(function, Qt::CaseInsensitive) && url.endsWith(u')'))
        url = trimControls(url.sliced(function.size()).chopped(1));
    // The size test keeps a lone quote from counting as both ends.
    if (url.size() > 1 && url.front() == url.back() && (url.front() == u'"' || url.front() == u'\''))
        url = trimControls(url.sliced(1).chopped(1));

    const QString cleaned = trimmedURL(url);
    return DOMString(cleaned.constData(), uint32_t(cleaned.size()));
}

QString trimmedURL(QStringView url)
{
    QString cleaned = trimControls(url).toString();
    cleaned.removeIf([](QChar c) { return c <= u'\r'; });
    return cleaned;
}

int pixelSizeOf(const QFont& font)
{
    // pixelSize() is -1 for a font set in points.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

void setFontSize(QFont& font, int pixelSize, int dpi)
{
    const int wanted = std::clamp(pixelSize, 1, maxFontSize);
    const float pixelsPerPoint = printpainter || dpi <= 0 ? 1 : float(dpi) / pointsPerInch;
    float best = wanted;
    // An offered size must be less than 20% off. For 15 pixels at 96 dpi, 12 points make 16 and
    // win over 10 points with 13.33. If none is that near, the wanted size stays.
    float smallestDifference = 0.2f * wanted;
    for (const int points : fixedSizesOf(font)) {
        const float offered = points * pixelsPerPoint;
        if (std::abs(offered - wanted) < smallestDifference) {
            smallestDifference = std::abs(offered - wanted);
            best = offered;
        }
    }
    font.setPixelSize(qRound(best));
}

} // namespace mirel
