// Where a line of text may be broken.
#pragma once

#include <QChar>

namespace mirel {

// Whether a line may end before the character at `pos`: at a space or a line feed, and before any character of the
// scripts that are written without spaces. Never inside a surrogate pair, nor before a vowel or tone mark, which is
// drawn on the letter before it, nor before the vowel or final consonant of a syllable spelt in Hangul letters.
inline bool isBreakable(const QChar* text, int pos)
{
    const char16_t c = text[pos].unicode();
    if (c < 0x100)
        return c == u' ' || c == u'\n';
    const bool thai = c >= 0x0e00 && c <= 0x0e7f;
    const bool hangulInitial = c >= 0x1100 && c <= 0x115f;
    const bool eastAsian = c >= 0x2e00 && c <= 0xfaff && !(c >= 0xd7b0 && c <= 0xd7ff);
    if (!thai && !hangulInitial && (!eastAsian || QChar::isLowSurrogate(c)))
        return false;
    // A high surrogate is followed by its pair, which the caller's text holds.
    const bool pair = QChar::isHighSurrogate(c) && text[pos + 1].isLowSurrogate();
    return !QChar::isMark(pair ? QChar::surrogateToUcs4(c, text[pos + 1].unicode()) : char32_t { c });
}

// The test keeps no state, so there is nothing to release.
inline void cleanupLineBreaker() {}

} // namespace mirel
