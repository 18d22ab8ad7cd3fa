// The text work behind VURL: percent-encoding in its several strengths, decoding, and path cleaning.
#pragma once

#include "vylcore/vurl.h"

#include <QString>
#include <QStringView>

namespace UrlText {

bool isAsciiLetter(QChar character);
bool isAsciiDigit(QChar character);
bool isControl(QChar character);

// The length of the scheme that the text begins with, not counting its ":"; 0 when there is none.
qsizetype schemeLength(QStringView text);

// Literal characters stay as they are; only runs of escapes go through the hint's codec.
QString decode(QStringView text, int hint);

// For decoded text: escapes everything that has a meaning in a URL.
QString encode(QStringView text, bool escapeSlash, int hint);
// For decoded text on display: escapes only what would be misread, and the ASCII characters of alsoEscaped.
QString lazyEncode(QStringView text, QStringView alsoEscaped = {});
// For encoded text on display: decoded and lightly encoded, but escaped bytes that form no character in UTF-8 stay
// escaped, so that the text still names what it was decoded from.
QString prettyDecoded(QStringView encoded);

// For text that is already encoded: these keep its escapes and its reserved characters.
QString escapeControls(const QString& text);
QString escapeUnprintable(const QString& text, int hint); // Controls, blanks and what is not ASCII.
QString escapeStrayPercents(QStringView text);

QString withTrailingSlash(const QString& path, VURL::TrailingSlash mode);
// Resolves "." and "..". Text before the first "/" and surplus ".." segments are dropped.
QString cleanedPath(QStringView path, bool dropEmptySegments);

} // namespace UrlText
