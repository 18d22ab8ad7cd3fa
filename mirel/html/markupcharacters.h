// The character classes of HTML markup. They are ASCII only: a no-break space is no white space here.
#pragma once

#include <QString>
#include <QStringView>

namespace mirel {

constexpr bool isLineBreak(char16_t c)
{
    return c == '\n' || c == '\r';
}

constexpr bool isMarkupSpace(char16_t c)
{
    return c == ' ' || c == '\t' || isLineBreak(c);
}

// The text as a line of the page shows it: each run of white space one space, and none at the ends.
inline QString collapsedMarkupSpace(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    bool afterBlank = true;
    for (const QChar c : text) {
        const bool blank = isMarkupSpace(c.unicode());
        if (!blank)
            shown += c;
        else if (!afterBlank)
            shown += u' ';
        afterBlank = blank;
    }
    if (shown.endsWith(u' '))
        shown.chop(1);
    return shown;
}

constexpr char16_t toMarkupLower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c;
}

constexpr bool isMarkupLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isMarkupDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Pages that claim to be Latin-1 often hold the typographic punctuation of code page 1252. It is shown as ASCII.
constexpr char16_t mapStrayCharacter(char16_t c)
{
    switch (c) {
    case 130:
        return ',';
    case 132:
    case 147:
    case 148:
        return '"';
    case 139:
        return '<';
    case 155:
        return '>';
    case 145:
    case 146:
        return '\'';
    case 149:
    case 183:
        return '*';
    case 150:
    case 151:
        return '-';
    case 152:
        return '~';
    default:
        return c;
    }
}

} // namespace mirel
