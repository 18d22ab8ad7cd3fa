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
    return image ? HeldImage(std::make_shared<Ref<CachedImage>>(image), image) : nullptr;
}

StyleVisualData::StyleVisualData()
    : palette(QGuiApplication::palette())
{
}

} // namespace mirel
