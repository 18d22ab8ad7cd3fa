#include "mirel/font.h"

#include <QFontDatabase>

namespace mirel {

void Font::setDefaultFont()
{
    if (m_families.isEmpty())
        return;
    static constexpr const char* styleNames[2][2] = { { "Normal", "Italic" }, { "Bold", "Bold Italic" } };
    const char* styleName = styleNames[m_weight >= QFont::Bold][m_style != Upright];
    QFont::operator=(QFontDatabase::font(m_families.first(), QString::fromLatin1(styleName), m_size));
}

} // namespace mirel
