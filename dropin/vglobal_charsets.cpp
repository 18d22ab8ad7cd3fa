// Apart from the rest of VGlobal, so that a program that converts no text does not link the codecs.

#include "dropin/vglobal.h"

#include "vylcore/vcharsets.h"

VCharsets* VGlobal::charsets()
{
    static auto* const charsets = new VCharsets;
    return charsets;
}
