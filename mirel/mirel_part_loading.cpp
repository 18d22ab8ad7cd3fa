// The way of a page from its URL to a complete document.

#include "mirel/mirel_part_p.h"

#include "dropin/nuv/job.h"
#include "dropin/segmal/historyprovider.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "mirel/css/csshelper.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmllinkelementimpl.h"
#include "mirel/html/tokenizer.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/docloader.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_factory.h"
#include "mirel/mirel_run.h"
#include "mirel/mirel_view.h"
#include "mirel/oxaproxy.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/vjavaappletcontext.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString metaDataFlag(bool value)
{
    return value ? u"TRUE"_s : u"FALSE"_s;
}

QString captionFor(VURL url)
{
    url.setRef({});
    url.setQuery({});
    return url.prettyURL();
}

// Markup that shows each character of the text as it is, with its line breaks, in the fixed font. A PRE does not
// show the line break right after its start tag, so that one is added.
QString markupOfPlainText(QStringView text, bool atStart)
{
    QString markup = atStart ? u"<pre>\n"_s : QString();
    markup.reserve(markup.size() + text.size());
    for (const QChar c : text) {
        if (c == u'&')
            markup += u"&amp;"_s;
        else if (c == u'<')
            markup += u"&lt;"_s;
        else
            markup += c;
    }
    return markup;
}

// A reply is shown as text when its type names a kind of text that is no markup, as a file of text is: text/csv
// or text/x-diff is read as it stands, never as a page of its own.
bool isPlainTextType(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    const bool isMarkup = name == u"text/html" || name == u"text/xml" || type.inherits(u"text/html"_s)
        || type.inherits(u"application/xml"_s);
    return !isMarkup && (name.startsWith(u"text/") || type.inherits(u"text/plain"_s));
}

// XML names its encoding in its declaration, where an HTML page does so in a META tag.
bool isXmlType(const QString& name)
{
    return name == u"text/xml"
        || (!name.isEmpty() && QMimeDatabase().mimeTypeForName(name).inherits(u"application/xml"_s));
}

} // namespace

bool MirelPart::isComplete() const
{
    return d->m_complete;
}

bool MirelPart::isReferenceJump(const VURL& url, const Segmal::URLArgs& args) const
{
    // A link to the place the page is at already goes there again: fetched anew, the page would lose what the
    // user typed into it; a link to "#" goes to its top. The same address without a place is a new fetch, as when
    // it is entered again, and so is a refresh or a move that the page scheduled, also after a jump to a place in
    // it. A page of frames has no places of its own; one that holds inline frames keeps them, and what was typed
    // into them, as it moves.
    const bool toAPlace = url.hasHTMLRef() || (url == d->m_linkToTop && !url.isEmpty());
    const bool placeDiffers = url.htmlRef() != m_url.htmlRef();
    const bool movedByPage = args.lockHistory();
    const bool holdsFrames
        = std::ranges::any_of(d->m_frames, [](const auto& child) { return child->m_kind == mirel::ChildFrame::Frame; });
    return d->m_doc && !d->m_awaitingData && !holdsFrames && !args.doPost() && !args.reload
        && (toAPlace ? placeDiffers || !movedByPage : placeDiffers && !movedByPage)
        && urlcmp(url.url(), m_url.url(), true, true);
}

bool MirelPart::openURL(const VURL& url)
{
    const BusyScope busy(this);
    const VURL target = url; // The caller's may belong to what is closed here.
    const Segmal::URLArgs args = d->m_extension->urlArgs();
    const bool jump = isReferenceJump(target, args);
    d->m_linkToTop = {};
    d->m_scrollPositionSaved = false;
    d->m_scrollPositionAtStart = false;
    if (jump) {
        jumpToReference(target);
    } else {
        closeURL();
        startJob(target, args);
    }
    return true;
}

void MirelPart::jumpToReference(const VURL& url)
{
    setShownURL(url);
    emit started(nullptr);
    if (url.hasHTMLRef())
        gotoAnchor(url.htmlRef());
    else if (d->m_view)
        d->m_view->setContentsPos(0, 0);
    // A page that is still loading completes in its own time.
    if (d->m_complete)
        emit completed();
}

void MirelPart::setShownURL(const VURL& url)
{
    m_url = d->m_shownURL = url;
    if (d->m_doc)
        d->m_doc->setURL(url.url());
}

void MirelPart::startJob(const VURL& url, const Segmal::URLArgs& args)
{
    d->m_reloading = args.reload;
    d->m_quietJob = nullptr;
    d->m_jobRedirected = false;
    d->m_job = mirel::startPageJob(url, args, args.reload);
    d->m_job->addMetaData(u"main_frame_request"_s, metaDataFlag(!parentPart()));
    d->m_job->addMetaData(u"ssl_was_in_use"_s, metaDataFlag(d->m_security.inUse));
    d->m_job->addMetaData(u"ssl_activate_warnings"_s, metaDataFlag(true));
    connect(d->m_job, &Nuv::Job::result, this, &MirelPart::slotFinished);
    connect(d->m_job, &Nuv::TransferJob::data, this, &MirelPart::slotData);
    connect(d->m_job, &Nuv::TransferJob::redirection, this, &MirelPart::slotRedirection);

    d->m_scriptStatusBarText.clear();
    d->m_scriptDefaultStatusBarText.clear();
    awaitPage(url);
    emit started(d->m_job);
}

void MirelPart::restoreURL(const VURL& url, MirelPageCache::Id cacheId, const QString& encoding, bool plainText)
{
    MirelPageCache::self()->fetchData(cacheId, this, [=, this](const QByteArray& data) {
        const BusyScope busy(this);
        if (!d->m_awaitingData) {
            slotRestoreData(data);
        } else if (beginAwaitedPage()) {
            d->m_cacheId = cacheId;
            d->m_doc->docLoader()->setRestoring(true);
            d->m_plainText = plainText;
            takeDeclaredEncoding(encoding);
            slotRestoreData(data);
        }
        if (d->m_view)
            d->m_view->releasePicture();
    });
    awaitPage(url);
    // The page comes at the next turn of the event loop; until then the old one stays in sight.
    if (d->m_view)
        d->m_view->holdPicture();
    emit started(nullptr);
}

// The old document stays until the first data comes.
void MirelPart::awaitPage(const VURL& url)
{
    d->m_complete = false;
    d->m_awaitingData = true;
    d->m_scrollRestorePending = true;
    m_url = d->m_workingURL = mirel::withRootPath(url);
}

bool MirelPart::closeURL()
{
    const BusyScope busy(this);
    // Stopping can open a dialog. What starts during that is stopped too.
    unsigned stopCount = 0;
    do {
        stopCount = ++d->m_stopCount;
        stopLoading();
    } while (stopCount != d->m_stopCount);
    emit nodeActivated(DOM::Node());
    return true;
}

void MirelPart::stopLoading()
{
    if (const auto job = std::exchange(d->m_job, nullptr))
        job->kill();
    cancelUnfinishedCacheEntry();
    MirelPageCache::self()->cancelFetch(this);
    if (d->m_view)
        d->m_view->releasePicture();
    d->m_complete = true;
    d->m_reloading = false;

    revertToShownPage();
    if (d->m_parsing) {
        d->m_cutShort = true;
        // The text that has come stays, as when the connection breaks. The page does not load: its parsing ends
        // here, without its end and the load handler.
        // What the decoder still held back had come too; but a script in it comes too late to run.
        if (mirel::Tokenizer* tokenizer = d->m_doc ? d->m_doc->tokenizer() : nullptr) {
            tokenizer->runNoMoreScripts();
            if (d->m_decoder)
                writeDecoded(d->m_decoder->flush(), true);
        }
        if (mirel::Tokenizer* tokenizer = d->m_doc ? d->m_doc->tokenizer() : nullptr)
            tokenizer->flush();
        if (d->m_parsing)
            slotFinishedParsing();
    }
    if (d->m_doc)
        mirel::Cache::loader()->cancelRequests(d->m_doc->docLoader());
    stopChildren();
    // Only the last stop keeps what it took: a refresh that an earlier one ended stays ended.
    std::optional<MirelPartPrivate::StoppedRedirection> stopped;
    if (!d->m_redirectURL.isEmpty())
        stopped = MirelPartPrivate::StoppedRedirection { d->m_redirectDelay, d->m_redirectURL, d->m_redirectFresh };
    cancelRedirection();
    d->m_stoppedRedirection = std::move(stopped);
    d->m_pendingSubmit.reset();
    // No sheet comes any more: a focus that waited for them comes back among the links that show without them.
    if (d->m_doc && !d->m_parsing)
        restoreFocus();
}

void MirelPart::cancelUnfinishedCacheEntry()
{
    if (std::exchange(d->m_fillingCacheEntry, false))
        MirelPageCache::self()->cancelEntry(d->m_cacheId);
}

// For a load that ends before its first data.
void MirelPart::revertToShownPage()
{
    if (!std::exchange(d->m_awaitingData, false))
        return;
    const VURL awaited = std::exchange(d->m_workingURL, VURL());
    m_url = d->m_shownURL;
    if (d->m_cleared)
        removeChildren(); // They were restored for a document that will not come.
    if (d->m_doc) {
        emit d->m_extension->setLocationBarURL(m_url.prettyURL());
        return;
    }
    // The page that was shown has been put away for this one, as going back to another page does: what the user
    // sees is where the view meant to go, with no caption of a page that has gone.
    emit d->m_extension->setLocationBarURL(awaited.prettyURL());
    if (!parentPart())
        emit setWindowCaption(captionFor(awaited));
}

// A call from within an unload handler does all that is left, and the interrupted call then has no more to do.
void MirelPart::clear()
{
    if (std::exchange(d->m_cleared, true) && !d->m_clearing)
        return;
    const BusyScope busy(this);
    const bool unloadSent = std::exchange(d->m_clearing, true);
    // A script of the page that waits in a dialog ends with it, rather than go on in the page that comes next. One
    // whose part is going finishes as it would without a dialog.
    if (!unloadSent && !d->m_destroyWhenIdle)
        endScriptsOfPage();
    d->m_parsing = false;
    if (const DOM::Ref document = d->m_doc) {
        document->disconnect(this);
        if (unloadSent)
            document->DocumentImpl::detach();
        else
            document->detach();
        if (!d->m_clearing)
            return;
        document->close();
        mirel::Cache::loader()->cancelRequests(document->docLoader());
    }
    // The frames unload while this page is still there for their handlers, with its document and its scripts.
    removeChildren();
    if (!d->m_clearing)
        return;
    resetInteraction();
    if (const auto script = d->m_script)
        script->clear();
    if (d->m_view)
        d->m_view->clear();
    d->m_doc = nullptr;
    d->m_decoder.reset();

    delete d->m_javaContext;
    cancelRedirection();
    d->m_pendingSubmit.reset();
    d->m_httpRefresh = false;
    d->m_shownURL = d->m_baseURL = d->m_writerBaseURL = VURL();
    d->m_baseTarget.clear();
    d->m_cacheId = 0;
    d->m_firstWrite = true;
    d->m_textBeforeParseMode.clear();
    d->m_parseModeScan = {};
    d->m_plainText = false;
    d->m_xmlText = false;
    if (!d->m_encodingForced)
        d->m_encoding.clear();
    d->m_clearing = false;
}

void MirelPart::begin(const VURL& url, int xOffset, int yOffset)
{
    const BusyScope busy(this);
    const VURL pageURL = url;
    const unsigned stopCount = d->m_stopCount;
    clear();
    if (d->m_destroyWhenIdle || stopCount != d->m_stopCount || d->m_doc)
        return;
    d->m_cleared = false;
    d->m_cutShort = false;
    d->m_brokeOff = false;
    d->m_complete = false;
    d->m_awaitingData = false;
    d->m_workingURL = VURL();
    d->m_scrollRestorePending = true;

    Segmal::URLArgs args = d->m_extension->urlArgs();
    args.xOffset = xOffset;
    args.yOffset = yOffset;
    d->m_extension->setURLArgs(args);

    // A script may have reached the emptied part's window. That one has the wrong origin for the new page, as
    // has a "javascript:" URL that was sent to it.
    if (const auto script = d->m_script)
        script->clear();
    cancelRedirection();
    d->m_mayOpenPluginPage = !args.metaData().contains(pluginPageKey);
    d->m_mayTellRefusedLink = true;

    setShownURL(pageURL);
    if (pageURL.isValid())
        MirelFactory::vLinks()->insert(pageURL.url());
    d->m_referrer = mirel::referrerFor(pageURL);
    if (!pageURL.isEmpty())
        setBaseURL(VURL::split(pageURL).value(0));
    takeHostPolicies();
    d->m_settings.resetCharset();
    applyFontBase();
    createDocument(args);

    emit setWindowCaption(pageURL.isEmpty() ? i18n("* Unknown *") : captionFor(d->m_baseURL));
    emit d->m_extension->enableAction("print", true);
}

void MirelPart::createDocument(const Segmal::URLArgs& args)
{
    if (args.serviceType == u"text/xml")
        d->m_doc = new DOM::DocumentImpl(d->m_view);
    else
        d->m_doc = new DOM::HTMLDocumentImpl(d->m_view);
    d->m_doc->setURL(m_url.url());
    if (d->m_view) {
        d->m_doc->attach(d->m_view);
        d->m_view->resizeContents(0, 0);
    }
    setAutoloadImages(MirelFactory::defaultHTMLSettings()->autoLoadImages());
    d->m_doc->setRestoreState(args.documentState);
    d->m_doc->open();
    connect(d->m_doc, &DOM::DocumentImpl::finishedParsing, this, &MirelPart::slotFinishedParsing);
    d->m_parsing = true;
}

// False when the load was given up while the old page unloaded. Its data then belongs to no document.
bool MirelPart::beginAwaitedPage()
{
    const unsigned stopCount = d->m_stopCount;
    const Segmal::URLArgs args = d->m_extension->urlArgs();
    const VURL url = d->m_workingURL;
    m_url = d->m_shownURL; // For the old document's unload handlers.
    begin(url, args.xOffset, args.yOffset);
    if (stopCount != d->m_stopCount || !d->m_doc)
        return false;
    d->m_doc->docLoader()->setReloading(d->m_reloading);
    return true;
}

void MirelPart::slotData(Nuv::Job*, const QByteArray& data)
{
    const BusyScope busy(this);
    d->m_quietJob = nullptr;
    if (d->m_awaitingData) {
        if (!beginAwaitedPage())
            return;
        d->m_cacheId = MirelPageCache::self()->createCacheEntry();
        d->m_fillingCacheEntry = true;
        readResponseMetaData();
    }
    MirelPageCache::self()->addData(d->m_cacheId, data);
    write(data.constData(), int(data.size()));
}

void MirelPart::readResponseMetaData()
{
    const Nuv::MetaData metaData = d->m_job->metaData();
    d->m_security.inUse = metaData.value(u"ssl_in_use"_s) == u"TRUE";
    std::ranges::transform(mirel::SecurityInfo::metaDataKeys, d->m_security.details.begin(),
        [&](const char* key) { return metaData.value(QString::fromLatin1(key)); });
    updateSecurityAction();

    takeDeclaredEncoding(metaData.value(u"charset"_s));
    // After a 307 or 308 the job posted the form again at the new place.
    if (d->m_job->posts())
        d->m_jobRedirected = false;
    d->m_plainText = isPlainTextType(metaData.value(u"content-type"_s));
    d->m_xmlText = isXmlType(metaData.value(u"content-type"_s));
    if (const QString refresh = metaData.value(u"http-refresh"_s); !refresh.isEmpty() && d->m_metaRefreshEnabled) {
        scheduleRefresh(refresh);
        // What the server asked for: the next link followed, whichever it is, fetches anew.
        d->m_httpRefresh = true;
    }
}

void MirelPart::takeDeclaredEncoding(const QString& encoding)
{
    if (!d->m_encodingForced)
        d->m_encoding = encoding;
}

void MirelPart::slotRestoreData(const QByteArray& data)
{
    if (!data.isEmpty())
        write(data.constData(), int(data.size()));
    else if (d->m_parsing)
        end();
}

void MirelPart::write(const char* data, int length)
{
    if (!d->m_doc)
        return;
    // The user's choice and the response's both win over a META tag; the default does not. Only the user's wins
    // over a byte-order mark.
    if (!d->m_decoder) {
        d->m_decoder = std::make_unique<mirel::Decoder>();
        if (d->m_plainText)
            d->m_decoder->setPlainText();
        else if (d->m_xmlText)
            d->m_decoder->setXml();
        const QByteArray chosen = d->m_encoding.toLatin1();
        if (!(d->m_encodingForced ? d->m_decoder->setEncoding(chosen, true)
                                  : d->m_decoder->setDeclaredEncoding(chosen)))
            d->m_decoder->setEncoding(d->m_settings.encoding().toLatin1());
    }
    writeDecoded(d->m_decoder->decode(length < 0 ? QByteArrayView(data) : QByteArrayView(data, length)));
}

void MirelPart::writeDecoded(QString text, bool last)
{
    // However the text is cut, the first piece that is parsed holds the whole doctype, or the first tag.
    if (d->m_firstWrite && !d->m_plainText) {
        d->m_textBeforeParseMode += text;
        if (!last && !DOM::DocumentImpl::decidesParseMode(d->m_textBeforeParseMode, d->m_parseModeScan))
            return;
        text = std::exchange(d->m_textBeforeParseMode, {});
    }
    if (text.isEmpty())
        return;
    const bool isFirstWrite = std::exchange(d->m_firstWrite, false);
    if (d->m_plainText)
        text = markupOfPlainText(text, isFirstWrite);
    if (isFirstWrite) {
        // Copied, plain text gives its tabs back as it sent them.
        if (d->m_plainText && d->m_doc->tokenizer())
            d->m_doc->tokenizer()->keepTabs();
        d->m_doc->determineParseMode(text);
        if (d->m_decoder->visuallyOrdered())
            d->m_doc->setVisuallyOrdered();
        const QTextCodec* codec = d->m_decoder->codec();
        const QString encoding = QString::fromLatin1(codec->name());
        // For the scripts and sheets that name none. A page in UTF-16 or UTF-32 does not make them wide: one that is
        // wide has a mark of its own, so the others are read as UTF-8.
        const bool wide = codec->mibEnum() == 1000 || (codec->mibEnum() >= 1013 && codec->mibEnum() <= 1019);
        d->m_doc->docLoader()->setEncoding(wide ? u"UTF-8"_s : encoding);
        d->m_settings.setCharset(VGlobal::charsets()->charsetForEncoding(encoding));
        d->m_settings.setScript(VGlobal::charsets()->charsetForEncoding(encoding, true));
        applyFontBase();
        d->m_doc->applyChanges(true, true);
    }
    MirelPart::write(text);
    // The tokenizer passes text on when a tag follows. Plain text has none: the lines that have come show now.
    if (const DOM::Ref document = d->m_plainText ? d->m_doc : nullptr; document && document->tokenizer())
        document->tokenizer()->passLines();
}

void MirelPart::write(const QString& text)
{
    const DOM::Ref document = d->m_doc;
    if (!document || text.isNull())
        return;
    const BusyScope busy(this);
    if (std::exchange(d->m_firstWrite, false))
        document->setParseMode(DOM::DocumentImpl::ParseMode::Strict);
    if (mirel::Tokenizer* tokenizer = document->tokenizer())
        tokenizer->write(text, true);
}

void MirelPart::end()
{
    const DOM::Ref document = d->m_doc;
    if (!document)
        return;
    const BusyScope busy(this);
    if (d->m_decoder)
        writeDecoded(d->m_decoder->flush(), true);
    // Without its end tag, the parser would take the text's last line break for the document's end.
    if (d->m_plainText && !d->m_firstWrite)
        MirelPart::write(u"</pre>"_s);
    document->finishParsing();
}

void MirelPart::slotFinished(Nuv::Job* job)
{
    const QPointer self(this);
    const BusyScope busy(this);
    const bool showsError = job->error() && job != std::exchange(d->m_quietJob, nullptr);
    d->m_job = nullptr;
    if (job->error())
        cancelUnfinishedCacheEntry();
    else if (std::exchange(d->m_fillingCacheEntry, false))
        finishCacheEntries();
    revertToShownPage();

    if (job->error()) {
        d->m_brokeOff = d->m_parsing;
        emit canceled(job->errorString());
    }
    if (self && d->m_parsing && !d->m_awaitingData)
        end();
    if (self)
        checkCompleted();
    // Last, since anything can happen while the dialog is open.
    if (showsError)
        job->showErrorDialog(nullptr);
}

void MirelPart::quietenFailedLoad()
{
    d->m_quietJob = d->m_awaitingData ? d->m_job : nullptr;
}

void MirelPart::finishCacheEntries()
{
    MirelPageCache::self()->endData(d->m_cacheId);
    const int expireDate = d->m_doc ? d->m_doc->docLoader()->expireDate() : 0;
    if (expireDate != 0 && m_url.protocol().startsWith(u"http"))
        Nuv::http_update_cache(m_url, false, expireDate);
}

void MirelPart::slotFinishedParsing()
{
    const BusyScope busy(this);
    d->m_parsing = false;
    const DOM::Ref document = d->m_doc;
    disconnect(document, &DOM::DocumentImpl::finishedParsing, this, &MirelPart::slotFinishedParsing);
    document->close();
    if (d->m_view)
        d->m_view->restoreScrollBar();
    d->m_anchorJumpPosition.reset();
    if (d->m_shownURL.hasHTMLRef() && gotoAnchor(d->m_shownURL.htmlRef()) && d->m_view)
        d->m_anchorJumpPosition = QPoint(d->m_view->contentsX(), d->m_view->contentsY());
    checkCompleted();
}

void MirelPart::slotLoaderRequestDone(mirel::DocLoader* docLoader, mirel::CachedObject*)
{
    if (d->m_doc && docLoader == d->m_doc->docLoader())
        checkCompleted();
}

bool MirelPart::isWaitingForAnything() const
{
    return d->m_job || d->m_awaitingData || d->m_parsing || d->m_userSheetLoader
        || !std::ranges::all_of(d->m_frames, [](const auto& child) { return child->m_completed; })
        // An object's size and picture wait on its type, though not on what it then loads.
        || std::ranges::any_of(d->m_objects, [](const auto& child) { return bool(child->m_run); })
        || (d->m_doc && mirel::Cache::loader()->numRequests(d->m_doc->docLoader()) > 0);
}

void MirelPart::checkCompleted()
{
    const QPointer self(this);
    const BusyScope busy(this);
    if (d->m_doc && !d->m_parsing && !d->m_awaitingData)
        restoreFocus();
    if (d->m_complete || isWaitingForAnything())
        return;
    // Pending styles can ask for images and frames. A page completes laid out, with its frames in their places.
    if (const DOM::Ref document = d->m_doc) {
        document->updateRendering();
        document->updateLayout();
        // Placing widgets moves the focus, which can run scripts; a layout that reads geometry must not.
        if (mirel::RenderRoot* root = document->renderRoot())
            root->placeDeferredWidgets();
    }
    if (!self || d->m_complete || isWaitingForAnything())
        return;

    d->m_complete = true;
    // A page whose text broke off ends its load, yet the bar does not tell the user that it came whole.
    const bool brokeOff = std::exchange(d->m_brokeOff, false);
    // From now on a frame's element that asks for its frame again loads it, as on a page loaded afresh.
    for (mirel::ChildFrame* child : d->m_frames)
        child->m_restoredPart = false;
    if (!parentPart()) {
        if (!brokeOff)
            emit setStatusBarText(i18n("Done."));
        announceShortcutIcon();
    }
    restoreScrollPosition();
    // A page that broke off does not follow its refresh: loading it again would most likely break the same way, each
    // time with an error box, and one open box would hold the next load and its box inside it.
    if (brokeOff)
        cancelRedirection();
    if (d->m_redirectURL.isEmpty()) {
        submitFormAgain();
        emit completed();
    } else {
        startRedirectionTimer();
        emit completed(true);
    }
    if (self && !brokeOff)
        emit setStatusBarText(i18n("Loading complete"));
}

void MirelPart::announceShortcutIcon()
{
    DOM::DocumentImpl* document = docImpl();
    if (!document || !document->mayHaveShortcutIcon())
        return;
    for (DOM::NodeImpl* node = document; node; node = node->traverseNextNode()) {
        if (!node->hasTag(DOM::TagId::Link))
            continue;
        const auto* link = static_cast<DOM::ElementImpl*>(node);
        if (!link->getAttribute(DOM::AttrId::Rel).equalsIgnoringCase(DOM::HTMLLinkElementImpl::shortcutIcon))
            continue;
        if (const VURL icon(d->m_baseURL, mirel::parseURL(link->getAttribute(DOM::AttrId::Href)).string());
            !icon.isEmpty()) {
            emit d->m_extension->setIconURL(icon);
            return;
        }
    }
}

// The position that the page goes to once it has loaded, unless the user has scrolled meanwhile.
std::optional<QPoint> MirelPart::scrollPositionToRestore() const
{
    const Segmal::URLArgs args = d->m_extension->urlArgs();
    if ((args.xOffset == 0 && args.yOffset == 0 && !d->m_scrollPositionSaved) || m_url.hasHTMLRef())
        return {};
    return QPoint(args.xOffset, args.yOffset);
}

void MirelPart::restoreScrollPosition()
{
    d->m_scrollRestorePending = false;
    const std::optional<QPoint> position = scrollPositionToRestore();
    d->m_scrollPositionSaved = false;
    const bool atStart = std::exchange(d->m_scrollPositionAtStart, false);
    // Sheets and pictures that came after the page was parsed may have moved the place that its address names. The
    // view goes there again, unless the user has moved it since.
    const std::optional<QPoint> jumped = std::exchange(d->m_anchorJumpPosition, std::nullopt);
    if (jumped && d->m_view && QPoint(d->m_view->contentsX(), d->m_view->contentsY()) == *jumped
        && d->m_shownURL.hasHTMLRef()) {
        gotoAnchor(d->m_shownURL.htmlRef());
        return;
    }
    const DOM::Ref document = d->m_doc;
    if (!document || !position)
        return;
    document->updateLayout();
    if (!d->m_view || d->m_view->contentsY() != 0)
        return;
    const auto target = [this, atStart, saved = *position] {
        return QPoint(atStart ? d->m_view->contentsStartX() : saved.x(), saved.y());
    };
    d->m_view->setContentsPos(target().x(), target().y());
    const QPoint reached(d->m_view->contentsX(), d->m_view->contentsY());
    if (reached == target())
        return;
    // The page completes before its load handler runs, and that handler may make it long enough. Unless something else
    // moves the view meanwhile, or asks it to scroll (to the top it is at, or to a field that it shows), go on to the
    // position once the handler has had its turn.
    QTimer::singleShot(
        0, this, [this, shown = QPointer(document.get()), target, reached, requests = d->m_view->scrollRequests()] {
            if (!shown || !d->m_view || d->m_doc.get() != shown.data())
                return;
            if (QPoint(d->m_view->contentsX(), d->m_view->contentsY()) != reached
                || d->m_view->scrollRequests() != requests)
                return;
            shown->updateLayout();
            d->m_view->setContentsPos(target().x(), target().y());
        });
}

void MirelPart::slotDebugDOMTree()
{
    if (d->m_doc)
        d->m_doc->printTree();
}

void MirelPart::slotDebugRenderTree()
{
    if (const DOM::Ref document = d->m_doc; document && document->renderer()) {
        document->updateLayout();
        document->renderer()->printTree();
    }
}
