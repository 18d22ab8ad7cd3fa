#include "dropin/gui/vglobalsettings.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultSize = 12;

// Never destroyed: a font must not be released after the application object.
const QFont* createFont(const QString& family, QFont::StyleHint hint)
{
    auto* font = new QFont(family, defaultSize, QFont::Normal);
    font->setPixelSize(defaultSize);
    font->setStyleHint(hint);
    return font;
}

} // namespace

QFont VGlobalSettings::generalFont()
{
    static const QFont* const font = createFont(u"helvetica"_s, QFont::SansSerif);
    return *font;
}

QFont VGlobalSettings::fixedFont()
{
    static const QFont* const font = createFont(u"courier"_s, QFont::TypeWriter);
    return *font;
}
