/*
 * Reads a colour written as hexadecimal digits after "#", as rgb() with three components, or as a
 * name. parseColor() picks the form by how the text starts, and each form's parser returns an
 * invalid QColor for text that it does not accept. setNamedColor() then leaves the caller's colour
 * untouched, so the caller's earlier value serves as the fallback.
 */
#include "mirel/css/namedcolor.h"

#include "mirel/css/cssscanner.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mirel {

namespace {

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int hexDigit(QChar c)
{
    // Gives -1 for any other character, which parseHex() relies on.
    return int(QStringView(u"0123456789abcdef").indexOf(c.toLower()));
}

QColor parseHex(QStringView digits)
{
    if (digits.size() != 3 && digits.size() != 6)
        return {};
    QRgb rgb = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return {};
        // A digit of the short form stands for two equal ones: "#1af" grows from 0x11 over 0x11aa
        // to 0x11aaff.
        rgb = digits.size() == 3 ? rgb * 0x100 + digit * 0x11 : rgb * 0x10 + digit;
    }
    return QColor(rgb);
}

struct Component {
    int value; // 0 to 255
    bool isPercentage;
};

bool isInteger(QStringView text)
{
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.sliced(1);
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// An integer or a percentage; nothing for any other text.
std::optional<Component> parseComponent(QStringView text)
{
    text = trimSpace(text);
    const bool isPercentage = text.endsWith(u'%');
    const QStringView digits = text.chopped(isPercentage ? 1 : 0);
    if (!isPercentage && !isInteger(digits))
        return std::nullopt;
    bool isNumber = false;
    const double number = digits.toDouble(&isNumber);
    // Text such as "nan%" can convert successfully, and clamping would not make a number of it.
    if (!isNumber || !std::isfinite(number))
        return std::nullopt;
    // Values out of range are clamped, not refused: 300 gives 255 and -5 gives 0. 50% is 127.5,
    // rounded to 128.
    return Component { qRound(std::clamp(isPercentage ? number * 255 / 100 : number, 0.0, 255.0)), isPercentage };
}

// Three integers or three percentages; a mixture is no colour.
QColor parseComponents(QStringView text)
{
    const CSSPieces pieces = splitAt(text, u',');
    if (pieces.size() != 3)
        return {};
    const std::optional<Component> red = parseComponent(pieces[0]);
    const std::optional<Component> green = parseComponent(pieces[1]);
    const std::optional<Component> blue = parseComponent(pieces[2]);
    if (!red || !green || !blue || red->isPercentage != green->isPercentage || red->isPercentage != blue->isPercentage)
        return {};
    return QColor(red->value, green->value, blue->value);
}

// Qt knows the names, but it would also take "transparent", names with blanks and its own hexadecimal forms.
QColor parseName(QStringView text)
{
    if (!std::ranges::all_of(text, isLetter))
        return {};
    const QColor color = QColor::fromString(text);
    // "transparent" passes the test for letters and is recognised here by its alpha of 0.
    return color.alpha() ? color : QColor();
}

QColor parseColor(QStringView text)
{
    constexpr QStringView function = u"rgb(";
    if (text.startsWith(u'#'))
        return parseHex(text.sliced(1));
    // The prefix ends in an opening bracket, so the closing one lies beyond it and even "rgb()"
    // can be cut at both ends.
    if (text.startsWith(function, Qt::CaseInsensitive) && text.endsWith(u')'))
        return parseComponents(text.sliced(function.size()).chopped(1));
    return parseName(text);
}

} // namespace

void setNamedColor(QColor& color, QStringView text)
{
    if (const QColor parsed = parseColor(trimSpace(text)); parsed.isValid())
        color = parsed;
}

} // namespace mirel
