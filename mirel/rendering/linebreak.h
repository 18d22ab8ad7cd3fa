// Where a line of text may be broken.
#pragma once

#include <QChar>

namespace mirel {

// Whether a line may end before the character at `pos`: at a space or a line feed, and before any character of the
// scripts that are written without spaces. Never inside a surrogate pair, nor before a vowel or tone mark, which is
// drawn on the letter before it.
inline bool isBreakable(const QChar* text, int pos)
{
    const char16_t c = text[pos].unicode();
    if (c < 0x100)
        return c == u' ' || c == u'\n';
    const bool thai = c >= 0x0e00 && c <= 0x0e7f;
    const bool hangulJamo = c >= 0x1100 && c <= 0x11ff;
    const bool eastAsian = c >= 0x2e00 && c <= 0xfaff;
    return (thai || hangulJamo || (eastAsian && !QChar::isLowSurrogate(c))) && !QChar::isMark(char32_t { c });
}

// The test keeps no state, so there is nothing to release.
inline void cleanupLineBreaker() {}

} // namespace mirel
