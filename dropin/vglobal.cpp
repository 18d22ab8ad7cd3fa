/*
 * Holds two instance pointers that it does not own and reaches the directories and the rc file
 * through the first. dirs() works without an instance, whereas config() dereferences the pointer
 * unchecked by design of its precondition.
 */
#include "dropin/vglobal.h"

#include "dropin/vinstance.h"
#include "dropin/vlocale.h"
#include "vylcore/vstandarddirs.h"

#include <unordered_set>

namespace {

VInstance* s_instance = nullptr;
VInstance* s_activeInstance = nullptr;

} // namespace

VInstance* VGlobal::instance()
{
    return s_instance;
}

void VGlobal::setInstance(VInstance* instance)
{
    s_instance = instance;
}

VInstance* VGlobal::activeInstance()
{
    return s_activeInstance;
}

void VGlobal::setActiveInstance(VInstance* instance)
{
    s_activeInstance = instance;
}

VStandardDirs* VGlobal::dirs()
{
    if (instance())
        return instance()->dirs();
    static auto* const defaults = new VStandardDirs;
    return defaults;
}

VConfig* VGlobal::config()
{
    return instance()->config();
}

VLocale* VGlobal::locale()
{
    static VLocale locale;
    return &locale;
}

const QString& VGlobal::staticQString(const char* latin1)
{
    return staticQString(QString::fromLatin1(latin1));
}

const QString& VGlobal::staticQString(const QString& text)
{
    static const QString null;
    // Answered apart because a null QString compares equal to an empty one: in the set, whichever
    // came first would be returned for both.
    if (text.isNull())
        return null;
    // Never destroyed, so that the strings outlive other static objects. Its elements never move.
    static auto* const strings = new std::unordered_set<QString>;
    // For a text already present, insert() adds nothing and returns the element that is there.
    return *strings->insert(text).first;
}
