// The side of character sets that concerns fonts. A QFont has no character set, so it is carried beside the font.
#pragma once

#include "vylcore/vcharsets.h"

#include <QFont>
#include <QString>
#include <QStringList>

struct VCharSetFont {
    QFont font;
    VCharSet charSet = VCharSet::Latin1;
};

namespace VFontCharsets {

// Sorted and without foundries; holds the aliases "courier", "helvetica" and "times". Read once.
QStringList availableFamilies(VCharSet charSet = VCharSet::Unicode);
bool hasUnicode(const QString& family);
bool hasUnicode(const QFont& font);

QString name(const VCharSetFont& font); // That of its character set.

// The family never changes. An unknown character set becomes Unicode.
void setQFont(VCharSetFont& font, VCharSet charSet);
void setQFont(VCharSetFont& font, const QString& charSetOrEncodingName);

VCharSetFont fontForChar(QChar character, const VCharSetFont& font);
bool supportsScript(const VCharSetFont& font, VCharSet script);

} // namespace VFontCharsets
