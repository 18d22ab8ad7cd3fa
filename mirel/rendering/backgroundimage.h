// The placing and repeating of a background image, which boxes and the pieces of inline elements share.
#pragma once

class QColor;
class QPainter;
class QRect;

namespace mirel {

class CachedImage;
class RenderStyle;

// Whether the image stays as it is: its data has ended, whole or cut short, and something of it could be decoded.
bool isComplete(const CachedImage* image);
// Whether the image is shown as a background: complete, and neither a spacer nor broken.
bool isDrawableBackground(const CachedImage* image);
// The same, for a box whose background is being painted. A spacer is not drawn, yet counts as drawn there, so that an
// animation goes on from a frame of which nothing shows only while its box is painted.
bool paintsBackground(CachedImage* image);

// Draws the background image of `style` over what it covers of `visible`. background-position places it within
// `frame`, the area that the position refers to, and background-repeat repeats it from there.
void drawBackgroundImage(
    QPainter* p, const QColor& color, const RenderStyle* style, const QRect& frame, const QRect& visible);

} // namespace mirel
