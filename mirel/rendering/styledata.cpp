/*
 * Manages the lifetime of shared style records and the images they hold, and resets inherited
 * values.
 */
#include "mirel/rendering/styledata.h"

#include "mirel/loader/cachedimage.h"

#include <QGuiApplication>

namespace mirel {

void SharedData::deref()
{
    if (--m_refCount <= 0)
        delete this;
}

HeldImage holdImage(CachedImage* image)
{
    // The pointer shares ownership of the Ref but points at the image; the last copy to go
    // releases the Ref.
    return image ? HeldImage(std::make_shared<Ref<CachedImage>>(image), image) : nullptr;
}

StyleVisualData::StyleVisualData()
    : palette(QGuiApplication::palette())
{
}

void StyleInheritedData::setDefaultValues()
{
    const StyleInheritedData initial;
    // The metrics stay, as does the font they belong to.
    indent = initial.indent;
    line_height = initial.line_height;
    letter_spacing = initial.letter_spacing;
    word_spacing = initial.word_spacing;
    border_spacing = initial.border_spacing;
    style_image = nullptr;
    cursor_image = nullptr;
}

} // namespace mirel
