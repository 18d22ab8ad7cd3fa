// Conversions that the CSS engine shares with the HTML elements, the scripts and the shell: lengths to pixels, URL
// texts and font sizes.
// `dpi` is the logical vertical resolution of the output device, or 0 when there is none.
#pragma once

#include "mirel/dom-core/domstring.h"

#include <QString>
#include <QStringView>

class QFont;

namespace DOM {
class CSSPrimitiveValueImpl;
}

namespace mirel {

class RenderStyle;

inline constexpr int cssDebugArea = 6080;
inline constexpr int maxFontSize = 1000;

// The resolution at which lengths are converted: never below 96 on screen, the device's own while printing.
int lengthResolution(int dpi);

// Cuts towards zero, and keeps the result within the range of a length.
int truncated(float value);

// Both give -1 for a value that is not a length. computeLength() cuts towards zero.
float computeLengthFloat(const DOM::CSSPrimitiveValueImpl* value, const RenderStyle* style, int dpi);
int computeLength(const DOM::CSSPrimitiveValueImpl* value, const RenderStyle* style, int dpi);

// Strips white space, url(...) and quotes from around a URL, and line breaks from within it.
DOM::DOMString parseURL(const DOM::DOMString& text);
// Strips white space from around a URL, and line breaks, tabs and the other controls up to carriage return from
// within it, as an address wrapped over lines comes. Also for the addresses that scripts and the user give.
QString trimmedURL(QStringView url);

// The size in pixels, also of a font whose size was given in points.
int pixelSizeOf(const QFont& font);

// Sets the pixel size, or a nearby one that the font offers if it does not scale smoothly.
void setFontSize(QFont& font, int pixelSize, int dpi);

} // namespace mirel
