/*
 * Ties the process-wide state to the life of the application object. The constructor publishes the
 * object, hands the arguments to BackgroundService and installs the waker through which file
 * notices reach the user; the destructor takes back the waker and the pointer.
 */
#include "dropin/gui/vapplication.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vfilenotices.h"
#include "dropin/vglobal.h"
#include "vylcore/vstandarddirs.h"

#include <QThread>

#include <cstdlib>

namespace {

VApplication* s_self = nullptr;

// The platform has to be chosen before QApplication is constructed, so this wraps one of its arguments.
char** choosingPlatform(bool useWindowSystem, char** argv)
{
    // Qt reads this variable while QApplication is constructed. Only a null name leads here; an
    // empty one that is not null keeps the window system.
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
    // A name of "foo" adds the directory "foo/" below the default data directory.
    dirs()->addResourceType("appdata", VStandardDirs::vyl_default("data") + QString::fromUtf8(name) + u'/');
    // A save can fail inside a page's event or a slave's call, whose callers a box could free.
    VFileNotices::setWaker([this] {
        // At level 0, before exec() or after it has returned, no running loop would deliver a
        // queued call, so the boxes open directly.
        if (QThread::currentThread()->loopLevel() > 0)
            QMetaObject::invokeMethod(this, &VApplication::tellFileNotices, Qt::QueuedConnection);
        else
            tellFileNotices();
    });
}

VApplication::~VApplication()
{
    // The waker captures this object and must not outlive it.
    VFileNotices::setWaker({});
    s_self = nullptr;
}

void VApplication::tellFileNotices()
{
    for (const QString& text : VFileNotices::takePending())
        VMessageBox::error(nullptr, text);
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
