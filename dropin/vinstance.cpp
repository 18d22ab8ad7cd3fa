/*
 * The first instance made registers itself with VGlobal, and a dying one clears the global
 * pointers that still name it. The rc file's object is made on demand.
 */
#include "dropin/vinstance.h"

#include "dropin/vaboutdata.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "vylcore/vstandarddirs.h"

VInstance::VInstance(const QByteArray& name)
    : m_name(name)
    , m_dirs(std::make_unique<VStandardDirs>())
{
    if (!VGlobal::instance())
        VGlobal::setInstance(this);
}

VInstance::VInstance(const VAboutData& aboutData)
    : VInstance(aboutData.appName())
{
}

VInstance::~VInstance()
{
    // The destructor's body runs before m_config is destroyed, so the config is marked clean by
    // then.
    if (m_config)
        m_config->markClean();
    if (VGlobal::instance() == this)
        VGlobal::setInstance(nullptr);
    if (VGlobal::activeInstance() == this)
        VGlobal::setActiveInstance(nullptr);
}

VConfig* VInstance::config() const
{
    if (!m_config)
        m_config = std::make_unique<VConfig>(QString::fromUtf8(m_name + "rc"));
    return m_config.get();
}
