// The colour syntax of style sheets and HTML attributes.
#pragma once

#include <QStringView>

class QColor;

namespace mirel {

// Reads a colour name, #rgb, #rrggbb or rgb(). Any other text, "transparent" included, leaves the colour as it is.
void setNamedColor(QColor& color, QStringView text);

} // namespace mirel
