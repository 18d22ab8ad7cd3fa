// The MEDIA attribute of LINK and STYLE. An absent or empty one stands for all media.
#pragma once

namespace DOM {

class DOMString;

// Whether it names the screen or the printer.
bool namesSupportedMedium(const DOMString& media);
// Whether it names the printer while a page is being printed, or the screen at other times.
bool namesCurrentMedium(const DOMString& media);

} // namespace DOM
