// Construction, destruction, switches and fonts.

#include "mirel/mirel_part_p.h"

#include "dropin/gui/vaction.h"
#include "dropin/nuv/job.h"
#include "mirel/dom-api/document.h"
#include "mirel/dom-api/htmldocument.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_factory.h"
#include "mirel/mirel_view.h"
#include "mirel/oxaproxy.h"
#include "segmal/partmanager.h"
#include "vylcore/vstandarddirs.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

// Marks the part as busy while the scope lasts. Scopes nest by counting, and the one that brings
// the count back to zero carries out a destruction that destroyWhenIdle() had to put off. A null
// part is accepted and ignored.
MirelPart::BusyScope::BusyScope(MirelPart* part)
    : m_part(part)
{
    if (m_part)
        ++m_part->d->m_busyCount;
}

MirelPart::BusyScope::~BusyScope()
{
    // The private data may be gone by now: ~MirelPart() resets d before its own scope ends, and
    // this then does nothing. deleteLater() leaves the part alive for callers further up the
    // stack, which may still be using it.
    if (m_part && m_part->d && --m_part->d->m_busyCount == 0 && m_part->d->m_destroyWhenIdle)
        m_part->deleteLater();
}

MirelPart::MirelPart(
    QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name, GUIProfile profile)
    : MirelPart(new MirelView(nullptr, parentWidget, widgetName), parent, name, profile)
{
}

MirelPart::MirelPart(MirelView* view, QObject* parent, const char* name, GUIProfile profile)
    : ReadOnlyPart(parent, name)
{
    if (!view)
        qFatal("ASSERT: \"view\" in %s (%d)", __FILE__, __LINE__);
    // Comes before the calls to instance() and defaultHTMLSettings(), which abort unless a
    // reference to the shared state is held.
    MirelFactory::registerPart(this);
    setInstance(MirelFactory::instance(), profile == BrowserGUI);
    setXMLFile(profile == BrowserGUI ? u"mirel_browser.rc"_s : u"mirel.rc"_s);

    d = std::make_unique<MirelPartPrivate>(*MirelFactory::defaultHTMLSettings());
    if (const MirelPart* outer = parentPart())
        inheritFrom(*outer);
    d->m_view = view;
    setWidget(view);
    view->setPart(this);
    // The user, or a script, has taken the page elsewhere than its top: that is the position to keep.
    connect(view, &mirel::ScrollView::contentsMoved, this, [this](int, int y) {
        if (y != 0)
            d->m_scrollRestorePending = false;
    });
    d->m_extension = new MirelPartBrowserExtension(this);
    new MirelPartBrowserHostExtension(this);

    createActions();
    takeHostPolicies();
    if (const QString userSheet = d->m_settings.userStyleSheet(); !userSheet.isEmpty())
        setUserStyleSheet(VURL(userSheet));
    d->m_popupMenuXML
        = VXMLGUIFactory::readConfigFile(locate("data", u"mirel/mirel_popupmenu.rc"_s, instance()), instance());

    // A request that failed is over just as one that succeeded, so both signals go to the same
    // slot.
    connect(mirel::Cache::loader(), &mirel::Loader::requestDone, this, &MirelPart::slotLoaderRequestDone);
    connect(mirel::Cache::loader(), &mirel::Loader::requestFailed, this, &MirelPart::slotLoaderRequestDone);
    d->m_redirectionTimer.setSingleShot(true);
    connect(&d->m_redirectionTimer, &QTimer::timeout, this, &MirelPart::slotRedirect);
    initInteraction();
}

// Copies the switches that were forced on the outer part, not those by policy, which
// takeHostPolicies() works out for this part's own host. This happens once, in the constructor, so
// a later change to the outer part does not arrive through here.
void MirelPart::inheritFrom(const MirelPart& outer)
{
    d->m_scripts.forced = outer.d->m_scripts.forced;
    d->m_java.forced = outer.d->m_java.forced;
    d->m_plugins.forced = outer.d->m_plugins.forced;
    d->m_security.inUse = outer.d->m_security.inUse;
    d->m_onlyLocalReferences = outer.d->m_onlyLocalReferences;
    d->m_creatorURL = outer.originURL();
}

MirelPart::~MirelPart()
{
    d->m_destroyWhenIdle = true; // An unload handler may ask again.
    // Keeps the count above zero. With the flag set, a scope that ends inside an unload handler
    // would otherwise reach zero and call deleteLater() on a part that is already being destroyed.
    const BusyScope busy(this);
    if (d->m_partManager)
        d->m_partManager->setActivePart(nullptr);
    // The job, the page cache and the loader could each call back into the part, so they are
    // stopped before clear() takes the page down.
    if (d->m_job)
        d->m_job->kill();
    MirelPageCache::self()->cancelFetch(this);
    cancelUnfinishedCacheEntry();
    mirel::Cache::loader()->disconnect(this);
    d->m_cleared = false;
    if (d->m_view)
        d->m_view->setClosing(); // The view goes with the part.
    clear();

    if (d->m_view) {
        d->m_view->hide();
        d->m_view->setPart(nullptr);
        disconnect(d->m_view, &mirel::ScrollView::contentsMoved, this, nullptr);
    }
    if (d->m_script) {
        d->m_script->partDestroyed();
        --oxa_lib_count;
    }
    delete d->m_partManager;
    delete d->m_extension;
    d.reset();
    // Given back last, because this may be the final reference, and the clean-up above may still
    // use the shared caches and settings that go with it.
    MirelFactory::deregisterPart(this);
}

// With no scope open the part is deleted before this returns, so the caller must not touch it
// afterwards. Otherwise it leaves its manager and its parents, is closed and cleared at once, and
// the last BusyScope deletes it. The flag is set before those steps, so a request repeated during
// them returns at the first test.
void MirelPart::destroyWhenIdle(bool withHost)
{
    if (d->m_destroyWhenIdle)
        return;
    if (d->m_busyCount == 0) {
        // The host may go during an unload handler's dialog. A frame's handler needs its parent, which is busy. A
        // host that is going already cannot: the view stays, since taking it out of its window walks over every widget
        // there, and a window that closes with many views would take the square of their number.
        if (!parentPart())
            leaveParents(!withHost);
        delete this;
        return;
    }

    d->m_destroyWhenIdle = true;
    if (manager() && manager()->parts().contains(this))
        manager()->removePart(this);
    leaveParents();
    closeURL();
    clear();
}

// The private data is null late in destruction, and whoever asks then gets false instead of a
// crash.
bool MirelPart::isClosing() const
{
    return d && d->m_destroyWhenIdle;
}

bool MirelPart::isUnloading() const
{
    return d && d->m_clearing;
}

// Only notes the request and closes nothing. isCloseRequested() reports it, and also answers true
// once destruction has been asked for.
void MirelPart::setCloseRequested()
{
    d->m_closeRequested = true;
}

bool MirelPart::isCloseRequested() const
{
    return isClosing() || (d && d->m_closeRequested);
}

// Nothing that dies from now on takes the part, or if asked its view, along, or hears from them.
void MirelPart::leaveParents(bool withView)
{
    if (parent())
        disconnect(this, nullptr, parent(), nullptr);
    // The outer part is noted while the parent is still set, since setParent(nullptr) below cuts
    // that tie.
    if (MirelPart* outer = parentPart())
        d->m_formerParent = outer;
    d->m_extension->disconnect();
    setParent(nullptr);
    if (d->m_view && withView)
        d->m_view->setParent(nullptr);
}

// From here on the view is null while the part lives on, which is why paint(), show(), hide() and
// the destructor test it first.
void MirelPart::forgetView()
{
    d->m_view = nullptr;
}

MirelView* MirelPart::view() const
{
    return d->m_view;
}

MirelSettings* MirelPart::settings() const
{
    return &d->m_settings;
}

MirelPartBrowserExtension* MirelPart::browserExtension() const
{
    return d->m_extension;
}

DOM::Document MirelPart::document() const
{
    return d->m_doc ? DOM::Document(d->m_doc.get()) : DOM::Document(false);
}

DOM::HTMLDocument MirelPart::htmlDocument() const
{
    return document();
}

DOM::DocumentImpl* MirelPart::xmlDocImpl() const
{
    return d->m_doc;
}

// Null for a document that is not HTML as well as for none at all, so a caller that has to handle
// both kinds uses xmlDocImpl().
DOM::HTMLDocumentImpl* MirelPart::docImpl() const
{
    return d->m_doc && d->m_doc->isHTMLDocument() ? static_cast<DOM::HTMLDocumentImpl*>(d->m_doc.get()) : nullptr;
}

void MirelPart::paint(QPainter* painter, const QRect& rect, int yOffset, bool* more)
{
    if (d->m_view)
        d->m_view->paint(painter, rect, yOffset, more);
}

void MirelPart::show()
{
    if (d->m_view)
        d->m_view->show();
}

void MirelPart::hide()
{
    if (d->m_view)
        d->m_view->hide();
}

// The permissions follow the document that is shown, never a page that has only been asked for.
void MirelPart::takeHostPolicies()
{
    // The answers come from the shared defaults, not from this part's copy of them. Only the
    // byPolicy values are written, so a switch forced through a setter such as setJScriptEnabled()
    // outlasts a change of document.
    const MirelSettings& defaults = *MirelFactory::defaultHTMLSettings();
    const QString host = originURL().host();
    d->m_scripts.byPolicy = defaults.isJavaScriptEnabled(host);
    d->m_java.byPolicy = defaults.isJavaEnabled(host);
    d->m_plugins.byPolicy = defaults.isPluginsEnabled(host);
}

bool MirelPart::jScriptEnabled() const
{
    return d->m_scripts.allowed();
}

void MirelPart::setJScriptEnabled(bool on)
{
    d->m_scripts.forced = on;
}

bool MirelPart::javaEnabled() const
{
    return d->m_java.allowed();
}

void MirelPart::setJavaEnabled(bool on)
{
    d->m_java.forced = on;
}

bool MirelPart::pluginsEnabled() const
{
    return d->m_plugins.allowed();
}

void MirelPart::setPluginsEnabled(bool on)
{
    d->m_plugins.forced = on;
}

bool MirelPart::metaRefreshEnabled() const
{
    return d->m_metaRefreshEnabled;
}

void MirelPart::enableMetaRefresh(bool on)
{
    d->m_metaRefreshEnabled = on;
}

bool MirelPart::onlyLocalReferences() const
{
    return d->m_onlyLocalReferences;
}

void MirelPart::setOnlyLocalReferences(bool on)
{
    d->m_onlyLocalReferences = on;
}

bool MirelPart::dndEnabled() const
{
    return d->m_dndEnabled;
}

void MirelPart::setDNDEnabled(bool on)
{
    d->m_dndEnabled = on;
}

const QCursor& MirelPart::urlCursor() const
{
    return d->m_linkCursor;
}

void MirelPart::setURLCursor(const QCursor& cursor)
{
    d->m_linkCursor = cursor;
}

bool MirelPart::autoloadImages() const
{
    return !d->m_doc || d->m_doc->docLoader()->autoloadImages();
}

// The setting lives in the current document's loader and is not stored in the part. Without a
// document the call changes only the action, and autoloadImages() goes on answering true.
void MirelPart::setAutoloadImages(bool on)
{
    if (d->m_doc)
        d->m_doc->docLoader()->setAutoloadImages(on);
    offerLoadImagesAction(!on);
}

void MirelPart::stopAnimations()
{
    if (d->m_doc)
        d->m_doc->docLoader()->setShowAnimations(false);
    // Each frame's part runs this same method, so the stop reaches frames within frames.
    forEachHtmlFrame(&MirelPart::stopAnimations);
}

QList<int> MirelPart::fontSizes() const
{
    return d->m_settings.fontSizes();
}

void MirelPart::setFontSizes(const QList<int>& sizes)
{
    d->m_settings.setFontSizes(sizes);
}

void MirelPart::resetFontSizes()
{
    d->m_settings.resetFontSizes();
}

void MirelPart::setStandardFont(const QString& family)
{
    d->m_settings.setStdFontName(family);
}

void MirelPart::setFixedFont(const QString& family)
{
    d->m_settings.setFixedFontName(family);
}

void MirelPart::setFontBaseInternal(int base, bool absolute)
{
    // The base is the amount added to every size, and it does not fall below zero. From a base of
    // 2, a relative step of -3 gives max(0, -1), which is 0, while an absolute 4 gives 4 whatever
    // the base was.
    d->m_fontBase = std::max(0, absolute ? base : d->m_fontBase + base);
    applyFontBase();
    restyleDocument();
}

// Needed again whenever the settings' character set is set, which resets their sizes.
void MirelPart::applyFontBase()
{
    // Without the reset the new base would be added on top of the old one: a size of 10 under base
    // 1 and then base 2 has to become 12, not 13.
    resetFontSizes();
    QList<int> sizes = fontSizes();
    for (int& size : sizes)
        size += d->m_fontBase;
    setFontSizes(sizes);
    d->m_decFontSizesAction->setEnabled(d->m_fontBase > 0);
}

void MirelPart::restyleDocument()
{
    // The local reference keeps the document alive until applyChanges() returns, even if the part
    // lets go of it meanwhile. Without a document there is no restyling and no wait cursor.
    if (const DOM::Ref document = d->m_doc) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        document->applyChanges(true, true);
        QGuiApplication::restoreOverrideCursor();
    }
}

// The shared defaults are read anew once, here, and adoptDefaultSettings() then carries them down
// the tree. Calling this method for each frame would read them again every time.
void MirelPart::reparseConfiguration()
{
    MirelFactory::defaultHTMLSettings()->init();
    adoptDefaultSettings();
}

void MirelPart::adoptDefaultSettings()
{
    // Restyling and the walk over the children both use the part, so a destruction asked for
    // meanwhile waits until this scope ends.
    const BusyScope busy(this);
    MirelSettings settings = *MirelFactory::defaultHTMLSettings();
    // The character set and the script are kept from the part's present settings, and have to be
    // copied over before the assignment below overwrites them.
    settings.setCharset(d->m_settings.charset());
    settings.setScript(d->m_settings.script());
    d->m_settings = settings;

    setAutoloadImages(settings.autoLoadImages());
    takeHostPolicies();
    // The assignment replaced the enlarged sizes with the default ones, so the font base is added
    // again before the document is restyled.
    applyFontBase();
    // The pages of objects and embeds as well as those of frames, or a page that the user has just denied scripts
    // would go on running them inside an object.
    for (const mirel::ChildFrame* child : allChildren()) {
        // The cast gives null for a child without a part or with one of another kind, and such a
        // child is left as it is. Each HTML child goes through its own children in the same way
        // and restyles itself before this page does.
        if (auto* part = qobject_cast<MirelPart*>(child->m_part))
            part->adoptDefaultSettings();
    }
    restyleDocument();
}
