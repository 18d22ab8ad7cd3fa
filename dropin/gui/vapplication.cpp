#include "dropin/gui/vapplication.h"

#include "dropin/vglobal.h"
#include "vylcore/vstandarddirs.h"

#include <cstdlib>

namespace {

VApplication* s_self = nullptr;

// The platform has to be chosen before QApplication is constructed, so this wraps one of its arguments.
char** choosingPlatform(bool useWindowSystem, char** argv)
{
    if (!useWindowSystem)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argv;
}

} // namespace

VApplication::VApplication(int& argc, char** argv, const QByteArray& name)
    : QApplication(argc, choosingPlatform(!name.isNull(), argv))
    , VInstance(name)
    , m_ralkClient(std::make_unique<RalkClient>())
{
    s_self = this;
    VGlobal::setInstance(this);
    BackgroundService::setArguments(argc, argv);
    dirs()->addResourceType("appdata", VStandardDirs::vyl_default("data") + QString::fromUtf8(name) + u'/');
}

VApplication::~VApplication()
{
    s_self = nullptr;
}

VApplication* VApplication::self()
{
    return s_self;
}

void VApplication::setService(const QString& name, BackgroundService::Entry entry)
{
    BackgroundService::setService(name, entry);
}

bool VApplication::startServiceByDesktopPath(const QString& path)
{
    return BackgroundService::startServiceByDesktopPath(path);
}

bool VApplication::startServiceByDesktopName(const QString& name, const QStringList& arguments, QString* error)
{
    return BackgroundService::startServiceByDesktopName(name, arguments, error);
}

int VApplication::random()
{
    return std::rand();
}

bool VApplication::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT vdisplayPaletteChanged();
    return QApplication::event(event);
}
