/*
 * Shows one picture as a small HTML page of its own. openURL() has writeImagePage() write that
 * page into an inner MirelPart, and the result of the job that fetches the picture then tells the
 * host of completion or failure; without a job the part completes at once. The extension passes
 * offsets, printing and configuration on to the inner part, which is held by a QPointer because it
 * may go first.
 */
#include "mirel/mirel_image.h"

#include "dropin/nuv/job.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Segmal::BrowserExtension;

namespace {

VInstance* s_instance = nullptr;

} // namespace

Nuv::Job* mirel::writeImagePage(MirelPart& part, const VURL& url, const Segmal::URLArgs& args)
{
    const QString address = url.url();
    part.begin(url, args.xOffset, args.yOffset);
    // This setting and the reloading flag go to the document's loader, so they come after begin()
    // and before write() brings in the picture's tag.
    part.setAutoloadImages(true);
    if (DOM::DocumentImpl* document = part.xmlDocImpl())
        document->docLoader()->setReloading(args.reload);
    // The attribute takes the escaped address, or a quote in it would end the attribute early. The
    // loader is asked for the job by the plain address, which is what the parser gets back.
    part.write(u"<html><body><img src=\"%1\"></body></html>"_s.arg(address.toHtmlEscaped()));
    part.end();
    return Cache::loader()->jobForRequest(address);
}

MirelImage::MirelImage(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name)
    : ReadOnlyPart(parent, name)
    , m_ext(new MirelImageBrowserExtension(this, "be"))
{
    setInstance(MirelImageFactory::instance());
    auto* box = new QWidget(parentWidget);
    box->setObjectName(QString::fromUtf8(widgetName));
    box->setFocusPolicy(Qt::ClickFocus); // A click activates the part, as it does a page.
    m_htmlPart = new MirelPart(box, widgetName, this, "htmlimagepart");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins({});
    layout->addWidget(m_htmlPart->widget());
    setWidget(box);

    const BrowserExtension* inner = m_htmlPart->browserExtension();
    connect(inner,
        qOverload<VXMLGUIClient*, const QPoint&, const VURL&, const QString&, mode_t>(&BrowserExtension::popupMenu),
        this, &MirelImage::slotPopupMenu);
    connect(inner, &BrowserExtension::enableAction, m_ext, &BrowserExtension::enableAction);
    // A script that sets the location of the picture's window asks for the page through here.
    connect(inner, &BrowserExtension::openURLRequest, m_ext, &BrowserExtension::openURLRequest);
    m_ext->setURLDropHandlingEnabled(true);
}

MirelImage::~MirelImage()
{
    delete m_htmlPart;
}

MirelPart* MirelImage::htmlPart() const
{
    return m_htmlPart;
}

bool MirelImage::openURL(const VURL& url)
{
    m_url = url;
    emit started(nullptr);
    const Segmal::URLArgs args = m_ext->urlArgs();
    m_mimeType = args.serviceType;
    Nuv::Job* job = m_htmlPart ? mirel::writeImagePage(*m_htmlPart, url, args) : nullptr;
    updateWindowCaption();

    m_job = job;
    // A quietening meant for the last picture must not carry over to this one.
    m_quietJob = nullptr;
    emit started(job);
    if (job) {
        // The same job can come back when a picture still under way is opened again, and a second
        // connection would report its end twice.
        connect(job, &Nuv::Job::result, this, &MirelImage::slotImageJobFinished, Qt::UniqueConnection);
        if (auto* transfer = qobject_cast<Nuv::TransferJob*>(job)) {
            connect(transfer, &Nuv::TransferJob::data, this, [this, transfer] {
                if (m_quietJob == transfer)
                    m_quietJob = nullptr;
            });
        }
    } else {
        emit completed();
    }
    return true;
}

// With no job, or with data already there for the address, m_quietJob becomes null and a failure
// is shown as usual. The first data signal connected in openURL() ends the quietening too.
void MirelImage::quietenFailedLoad()
{
    // The page may have been fetching the picture for a while.
    m_quietJob = m_job && !mirel::Cache::loader()->requestHasData(m_url.url()) ? m_job : nullptr;
}

// The HTML part has restored the scroll position by now.
void MirelImage::slotImageJobFinished(Nuv::Job* job)
{
    // False only for the very job that was quietened. The exchange also clears the mark, so it
    // serves for one result.
    const bool showsError = job != std::exchange(m_quietJob, nullptr);
    if (job->error()) {
        // The broken image is all that the frame will show, so its page waits no longer.
        emit canceled(job->errorString());
        emit completed();
        if (showsError)
            job->showErrorDialog(nullptr);
        return;
    }
    // Runs from the event loop, thus after the slots called directly by completed(), and not at
    // all if the part has died by then.
    QTimer::singleShot(0, this, &MirelImage::updateWindowCaption);
    emit completed();
}

void MirelImage::updateWindowCaption()
{
    emit setWindowCaption(m_url.prettyURL());
}

// The inner part would report the type of the page written for it, so the picture's own type from
// openURL() takes its place.
void MirelImage::slotPopupMenu(
    VXMLGUIClient* client, const QPoint& position, const VURL& url, const QString&, mode_t mode)
{
    emit m_ext->popupMenu(client, position, url, m_mimeType, mode);
}

MirelImageBrowserExtension::MirelImageBrowserExtension(MirelImage* image, const char* name)
    : BrowserExtension(image, name)
    , m_image(image)
{
}

int MirelImageBrowserExtension::xOffset()
{
    return m_image->htmlPart() ? m_image->htmlPart()->browserExtension()->xOffset() : 0;
}

int MirelImageBrowserExtension::yOffset()
{
    return m_image->htmlPart() ? m_image->htmlPart()->browserExtension()->yOffset() : 0;
}

void MirelImageBrowserExtension::print()
{
    if (MirelPart* part = m_image->htmlPart())
        part->browserExtension()->print();
}

void MirelImageBrowserExtension::reparseConfiguration()
{
    if (MirelPart* part = m_image->htmlPart()) {
        part->browserExtension()->reparseConfiguration();
        // The call above has just applied the configured setting for images, which may be off, and
        // this page has nothing but its image.
        part->setAutoloadImages(true);
    }
}

VLibFactory* init_libmirelimage()
{
    return new MirelImageFactory;
}

MirelImageFactory::MirelImageFactory()
{
    s_instance = &m_instance;
}

MirelImageFactory::~MirelImageFactory()
{
    // A newer factory may have put its own instance here, which the end of an older one must leave
    // alone.
    if (s_instance == &m_instance)
        s_instance = nullptr;
}

VInstance* MirelImageFactory::instance()
{
    return s_instance;
}

Segmal::Part* MirelImageFactory::createPartObject(
    QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name, const char*, const QStringList&)
{
    return new MirelImage(parentWidget, widgetName, parent, name);
}
