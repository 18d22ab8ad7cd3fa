/*
 * Loads either a page, which the base class handles, or a single image, for which a page is
 * written and the fetch followed here. openURL() chooses by a mode that the URL arguments set and
 * that is saved ahead of the rest of the state. An image's job reports its end to
 * slotImageJobFinished(), which emits completed or canceled and decides whether an error box
 * appears.
 */
#include "src/htmlview.h"

#include "dropin/nuv/job.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_image.h"

#include <QDataStream>

#include <utility>

using namespace Qt::StringLiterals;

HTMLView::HTMLView(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name)
    : MirelPart(new HTMLWidget(parentWidget, widgetName), parent, name)
{
}

bool HTMLView::openURL(const VURL& url)
{
    // The result of an image fetch that is being left must not be reported as the end of the new
    // load.
    disconnect(m_imageJobResult);
    const Segmal::URLArgs args = browserExtension()->urlArgs();
    if (!args.serviceType.isEmpty())
        m_imageMode = args.serviceType.startsWith(u"image/", Qt::CaseInsensitive);
    if (!m_imageMode)
        return MirelPart::openURL(url);
    openImage(VURL(url), args); // A copy: the caller's may belong to what is closed.
    return true;
}

void HTMLView::openImage(const VURL& url, const Segmal::URLArgs& args)
{
    const BusyScope busy(this);
    closeURL();
    Nuv::Job* job = mirel::writeImagePage(*this, url, args);
    m_imageJob = job;
    m_quietImageJob = nullptr;
    emit started(job);
    if (job) {
        m_imageJobResult = connect(job, &Nuv::Job::result, this, &HTMLView::slotImageJobFinished);
        if (auto* transfer = qobject_cast<Nuv::TransferJob*>(job)) {
            connect(transfer, &Nuv::TransferJob::data, this, [this, transfer] {
                if (m_quietImageJob == transfer)
                    m_quietImageJob = nullptr;
            });
        }
    } else {
        // No job means no result to wait for, so the end is reported at once.
        emit completed();
    }
}

void HTMLView::quietenFailedLoad()
{
    if (!m_imageMode)
        return MirelPart::quietenFailedLoad();
    // The page may have been fetching the image for a while.
    const bool hasData = m_imageJob && mirel::Cache::loader()->requestHasData(url().url());
    // Once data has come, a failure is shown; before that, the job is remembered so that its
    // failure brings up no box.
    m_quietImageJob = hasData ? nullptr : m_imageJob;
}

// The page has restored its scroll position by now.
void HTMLView::slotImageJobFinished(Nuv::Job* job)
{
    // The mark is used up whether the job fails or not.
    const bool showsError = job != std::exchange(m_quietImageJob, nullptr);
    if (!job->error()) {
        emit completed();
        return;
    }
    emit canceled(job->errorString());
    if (showsError)
        job->showErrorDialog(nullptr);
}

void HTMLView::saveState(QDataStream& stream)
{
    // Goes first, since restoreState() must know the mode before it can choose who reads the rest.
    stream << qint8(m_imageMode);
    MirelPart::saveState(stream);
}

void HTMLView::restoreState(QDataStream& stream)
{
    disconnect(m_imageJobResult);
    qint8 imageMode = 0;
    stream >> imageMode;
    // openURL() keeps this mode as long as the arguments name no service type, which is why they
    // are emptied below for an image.
    m_imageMode = imageMode != 0;
    if (!m_imageMode)
        return MirelPart::restoreState(stream);

    // The engine would parse the image as a page. Its state begins with the URL and the offsets, as every part's does.
    browserExtension()->setURLArgs({});
    browserExtension()->Segmal::BrowserExtension::restoreState(stream);
}

Segmal::ReadOnlyPart* HTMLView::createPart(QWidget* parentWidget, const char* widgetName, QObject* parent,
    const char* name, const QString& mimeType, QString& serviceName, QStringList& serviceTypes, const QStringList&)
{
    if (mimeType.isEmpty())
        return nullptr;
    serviceName = u"HTMLView"_s;
    serviceTypes = { mimeType };
    return new HTMLView(parentWidget, widgetName, parent, name);
}

HTMLWidget::HTMLWidget(QWidget* parent, const char* name)
    : MirelView(nullptr, parent, name)
{
}

void HTMLWidget::drawContents(QPainter* painter, int x, int y, int width, int height)
{
    if (part())
        MirelView::drawContents(painter, x, y, width, height);
}
