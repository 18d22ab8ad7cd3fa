#include "dropin/gui/viconloader.h"

VIconLoader* VIconLoader::self()
{
    // Never destroyed: that would happen after the application object, which pixmaps need, is gone.
    static auto* loader = new VIconLoader;
    return loader;
}
