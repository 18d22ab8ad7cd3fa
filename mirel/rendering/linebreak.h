// Where a line of text may be broken.
#pragma once

#include <QChar>

namespace mirel {

namespace linebreak_detail {

// The character at `pos`, with the low half of its surrogate pair. The caller's text holds that half, or ends there
// with a null character.
inline char32_t characterAt(const QChar* text, int pos)
{
    const QChar c = text[pos];
    return c.isHighSurrogate() && text[pos + 1].isLowSurrogate() ? QChar::surrogateToUcs4(c, text[pos + 1])
                                                                 : c.unicode();
}

inline bool isRegionalIndicator(const QChar* text, int pos)
{
    return pos >= 0 && characterAt(text, pos) >= 0x1f1e6 && characterAt(text, pos) <= 0x1f1ff;
}

// A longer run of flags is not told apart, so that each test costs the same however long the run.
constexpr int maxRegionalIndicatorsCounted = 64;

} // namespace linebreak_detail

// Whether the character at `pos` is drawn with the one before it, as one letter or picture: a combining mark, the
// vowel or final consonant of a syllable spelt in Hangul letters, an emoji's skin tone, a zero width joiner and what it
// joins, and the second of the two regional indicators that make a flag.
inline bool isDrawnWithCharacterBefore(const QChar* text, int pos)
{
    using namespace linebreak_detail;
    const char16_t c = text[pos].unicode();
    if (c < 0x300)
        return false;
    if (c == u'\u200d' || (pos > 0 && text[pos - 1] == u'\u200d'))
        return true;
    if ((c >= 0x1160 && c <= 0x11ff) || (c >= 0xd7b0 && c <= 0xd7ff))
        return true;
    const char32_t character = characterAt(text, pos);
    if (QChar::isMark(character) || (character >= 0x1f3fb && character <= 0x1f3ff))
        return true;
    if (!isRegionalIndicator(text, pos))
        return false;
    int indicatorsBefore = 0;
    while (
        indicatorsBefore < maxRegionalIndicatorsCounted && isRegionalIndicator(text, pos - 2 * (indicatorsBefore + 1)))
        ++indicatorsBefore;
    return indicatorsBefore % 2 == 1;
}

// Whether a line may end before the character at `pos`: at a space or a line feed, and before any character of the
// scripts that are written without spaces. Never inside a surrogate pair, nor before what is drawn with the character
// before it.
inline bool isBreakable(const QChar* text, int pos)
{
    const char16_t c = text[pos].unicode();
    if (c < 0x100)
        return c == u' ' || c == u'\n';
    const bool thai = c >= 0x0e00 && c <= 0x0e7f;
    const bool hangulJamo = c >= 0x1100 && c <= 0x11ff;
    const bool eastAsian = c >= 0x2e00 && c <= 0xfaff && !QChar::isLowSurrogate(c);
    return (thai || hangulJamo || eastAsian) && !isDrawnWithCharacterBefore(text, pos);
}

// The test keeps no state, so there is nothing to release.
inline void cleanupLineBreaker() {}

} // namespace mirel
