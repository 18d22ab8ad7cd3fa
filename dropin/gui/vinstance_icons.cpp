/*
 * Gives instances the one icon loader that the process shares.
 */
#include "dropin/vinstance.h"

#include "dropin/gui/viconloader.h"

VIconLoader* VInstance::iconLoader() const
{
    return VIconLoader::self();
}
