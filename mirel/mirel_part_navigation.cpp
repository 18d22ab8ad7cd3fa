// Where a page points and goes: base URL, anchors, redirections, form submission, and the guard on local files.

#include "mirel/mirel_part_p.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/vrun.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "mirel/css/cssstyleselector.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/html/htmlcollectionimpl.h"
#include "mirel/html/tokenizer.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"
#include "mirel/oxaproxy.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/rendertext.h"

#include <QRegularExpression>
#include <QScopedValueRollback>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace mirel {

QString splitUrlTarget(const QString& url, QString* target)
{
    // Split as text: a frame's name need not be a host name.
    constexpr QStringView prefix = u"target://";
    constexpr QStringView separator = u"/#";
    const qsizetype nameEnd = url.startsWith(prefix) ? url.indexOf(separator, prefix.size()) : -1;
    if (nameEnd < 0)
        return url;
    if (target) {
        // The name comes with its "%" and "#" escaped; the rest of it stands as it was written.
        const QStringView name = QStringView(url).sliced(prefix.size(), nameEnd - prefix.size());
        target->clear();
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name.sliced(i).startsWith(u"%23")) {
                *target += u'#';
                i += 2;
            } else if (name.sliced(i).startsWith(u"%25")) {
                *target += u'%';
                i += 2;
            } else {
                *target += name[i];
            }
        }
    }
    return url.sliced(nameEnd + separator.size());
}

QString refreshURL(const QString& url)
{
    return u"target:///#"_s + url;
}

QString scriptOfUrl(const QString& url)
{
    constexpr QStringView scheme = u"javascript:";
    if (!url.startsWith(scheme, Qt::CaseInsensitive))
        return {};
    return url.size() == scheme.size() ? u""_s : url.sliced(scheme.size());
}

VURL withRootPath(VURL url)
{
    if (url.protocol().startsWith(u"http") && url.hasHost() && !url.hasPath())
        url.setPath(u"/"_s);
    return url;
}

// Waits for the user style sheet, installs it and tells the part. It goes when it is done, or with its part.
class PartStyleSheetLoader final : public QObject, public CachedObjectClient {
public:
    // The loader while the sheet is on its way; null once it has been applied, or if the URL is unusable.
    static QPointer<QObject> start(MirelPart* part, const VURL& url, std::function<void()> applied)
    {
        CachedObject* sheet = Cache::requestStyleSheet(nullptr, url.url(), {});
        if (!sheet)
            return nullptr;
        auto* loader = new PartStyleSheetLoader(part, sheet, std::move(applied));
        QPointer<QObject> pending(loader);
        sheet->ref(loader); // A sheet that is at hand comes at once.
        return pending;
    }

    ~PartStyleSheetLoader() override { m_sheet->deref(this); }

private:
    PartStyleSheetLoader(MirelPart* part, CachedObject* sheet, std::function<void()> applied)
        : QObject(part)
        , m_part(part)
        , m_sheet(sheet)
        , m_applied(std::move(applied))
    {
    }

    void setStyleSheet(const DOM::DOMString&, const DOM::DOMString& text) override
    {
        const Ref document(m_part->xmlDocImpl());
        const std::function<void()> applied = std::move(m_applied);
        CSSStyleSelector::setUserStyle(text);
        delete this;
        if (document)
            document->applyChanges(true, true);
        applied();
    }

    MirelPart* m_part;
    CachedObject* m_sheet;
    std::function<void()> m_applied;
};

} // namespace mirel

namespace {

constexpr int anchorMargin = 50;
constexpr int maxRedirectSeconds = std::numeric_limits<int>::max() / 1000;

// Where an inline box that shows nothing lies, from the left edge of its block: on the row where the last text or
// picture before it in that block ends, else at the block's top. Floating and positioned boxes stand apart from the
// rows and are passed over.
bool placeOfEmptyInline(const mirel::RenderObject& box, int& x, int& y)
{
    const mirel::RenderObject* block = box.containingBlock();
    if (block == &box || !block->absolutePosition(x, y))
        return false;
    const auto standsApart = [&box](const mirel::RenderObject& object) {
        return &object != &box && (object.isFloating() || object.isPositioned());
    };
    for (const mirel::RenderObject* object = &box;;) {
        if (object->lastChild() && !standsApart(*object)) {
            object = object->lastChild();
        } else {
            while (object && object != block && !object->previousSibling())
                object = object->parent();
            if (!object || object == block)
                return true;
            object = object->previousSibling();
        }
        if (standsApart(*object))
            continue;
        int left = 0;
        int top = 0;
        int height = 0;
        if (object->isText()) {
            const auto& text = static_cast<const mirel::RenderText&>(*object);
            text.cursorPos(text.sourceOffset(text.length()), left, top, height); // No height: the text shows nothing.
        } else if (!object->isReplaced() || !object->absolutePosition(left, top)) {
            height = -1;
        }
        if (height >= 0) {
            y = top;
            return true;
        }
    }
}

bool isLocalProtocol(const QString& protocol)
{
    return protocol == u"file" || protocol == u"cgi";
}

} // namespace

VURL MirelPart::baseURL() const
{
    return d->m_baseURL.isEmpty() ? m_url : d->m_baseURL;
}

void MirelPart::setBaseURL(const VURL& url)
{
    d->m_baseURL = mirel::withRootPath(url);
}

VURL MirelPart::baseElementOrigin() const
{
    return m_url.isEmpty() ? d->m_writerBaseURL : m_url;
}

QString MirelPart::baseTarget() const
{
    return d->m_baseTarget;
}

void MirelPart::setBaseTarget(const QString& target)
{
    d->m_baseTarget = target;
}

VURL MirelPart::completeURL(const QString& url, const QString&) const
{
    return url.isEmpty() ? m_url : VURL(baseURL(), url);
}

bool MirelPart::gotoAnchor(const QString& name)
{
    const DOM::Ref document = d->m_doc;
    if (!document)
        return false;
    const BusyScope busy(this);
    document->updateLayout();
    const auto anchors = DOM::makeRef<DOM::HTMLCollectionImpl>(document, DOM::HTMLCollectionImpl::Kind::Anchors);
    const auto* anchor = static_cast<DOM::ElementImpl*>(anchors->namedItem(name));
    if (!anchor)
        return false;
    // An anchor that nothing shown follows, as one that ends the page does, is placed by what comes before it. One that
    // is not shown at all has no place to go to, and the view stays where it is.
    int x = 0;
    int y = 0;
    if (!anchor->getUpperLeftCorner(x, y) && (!anchor->renderer() || !placeOfEmptyInline(*anchor->renderer(), x, y)))
        return true;
    if (d->m_view)
        d->m_view->setContentsPos(x - anchorMargin, y - anchorMargin);
    return true;
}

QString MirelPart::encoding() const
{
    if (d->m_encodingForced && !d->m_encoding.isEmpty())
        return d->m_encoding;
    if (d->m_decoder && !d->m_decoder->encoding().isEmpty())
        return QString::fromLatin1(d->m_decoder->encoding());
    return d->m_settings.encoding();
}

bool MirelPart::setEncoding(const QString& name, bool override)
{
    d->m_encoding = name;
    d->m_encodingForced = override;
    if (const VURL url = m_url; !url.isEmpty()) {
        // Until the page has come, the extension holds what it was asked for with: a form's answer is posted again
        // with the same data. It is read as a new load, so where history had left it is not carried over.
        // A form's answer that the server sent on to another place was fetched from there as a plain page, unless a
        // 307 or 308 had the form posted there again.
        const Segmal::URLArgs& asked = d->m_extension->urlArgs();
        Segmal::URLArgs args;
        if (!d->m_jobRedirected) {
            args.setDoPost(asked.doPost());
            args.postData = asked.postData;
            args.setContentType(asked.contentType());
        }
        args.metaData() = asked.metaData();
        closeURL();
        d->m_extension->setURLArgs(args);
        d->m_scrollPositionSaved = false;
        d->m_scrollPositionAtStart = false;
        startJob(url, args);
    }
    return true;
}

bool MirelPart::setCharset(const QString& name, bool override)
{
    d->m_settings.setDefaultCharset(VGlobal::charsets()->charsetForEncoding(name), override);
    applyFontBase();
    return true;
}

void MirelPart::setUserStyleSheet(const VURL& url)
{
    d->m_userSheetLoader = mirel::PartStyleSheetLoader::start(this, url, [self = QPointer(this)] {
        if (self)
            self->checkCompleted();
    });
}

void MirelPart::setUserStyleSheet(const QString& styleSheet)
{
    mirel::CSSStyleSelector::setUserStyle(styleSheet);
}

// Reads "5", "5; URL=next.html" or "5,next.html".
void MirelPart::scheduleRefresh(const QString& header)
{
    static const QRegularExpression syntax(
        uR"(^\s*\+?(\d+)[^;,]*(?:[;,] *(?:url[ =]*)?(.*))?)"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = syntax.match(header);
    if (!match.hasMatch())
        return;
    const double seconds = std::min<double>(match.captured(1).toDouble(), maxRedirectSeconds);
    scheduleRefresh(int(seconds), completeURL(match.captured(2)).url());
}

void MirelPart::scheduleRefresh(int delaySeconds, const QString& url)
{
    const QString refresh = mirel::refreshURL(url);
    scheduleRedirection(delaySeconds, refresh);
    // Only when it is the one that will be followed: a click on a page whose markup waits to refresh is a plain link.
    if (d->m_redirectURL == refresh)
        d->m_redirectFresh = true;
}

void MirelPart::scheduleRedirection(int delaySeconds, const QString& url, bool fetchAnew)
{
    delaySeconds = std::clamp(delaySeconds, 0, maxRedirectSeconds);
    if (d->m_clearing || (!d->m_redirectURL.isEmpty() && delaySeconds >= d->m_redirectDelay))
        return;
    d->m_redirectDelay = delaySeconds;
    d->m_redirectURL = url;
    d->m_redirectFresh = fetchAnew;
    if (d->m_complete) {
        startRedirectionTimer();
        announceWaitingNavigationChanged();
    }
}

void MirelPart::startRedirectionTimer()
{
    d->m_redirectionTimer.start(std::chrono::seconds(d->m_redirectDelay));
}

bool MirelPart::hasWaitingNavigation() const
{
    return d->m_redirectionTimer.isActive() || std::ranges::any_of(allChildren(), [](const auto& child) {
        const auto* frame = qobject_cast<const MirelPart*>(child->m_part);
        return child->m_run || (frame && frame->hasWaitingNavigation());
    });
}

void MirelPart::cancelRedirection()
{
    d->m_redirectionTimer.stop();
    d->m_redirectURL.clear();
    d->m_redirectFresh = false;
    d->m_stoppedRedirection.reset();
}

void MirelPart::resumeStoppedRedirection()
{
    if (const auto stopped = std::exchange(d->m_stoppedRedirection, std::nullopt);
        stopped && d->m_redirectURL.isEmpty()) {
        d->m_redirectDelay = stopped->delay;
        d->m_redirectURL = stopped->url;
        d->m_redirectFresh = stopped->fresh;
    }
}

void MirelPart::slotRedirect()
{
    QString target;
    const QString url = mirel::splitUrlTarget(std::exchange(d->m_redirectURL, {}), &target);
    const bool fresh = std::exchange(d->m_redirectFresh, false);
    if (fresh)
        d->m_httpRefresh = true;
    // Sent to a new window, a page that refreshes itself would open one window after another.
    if (target.isEmpty() && d->m_baseTarget.compare(u"_blank", Qt::CaseInsensitive) == 0)
        target = u"_self"_s;
    Segmal::URLArgs args;
    args.setLockHistory(true);
    const QPointer self(this);
    urlSelected(url, Qt::NoButton, {}, target, args);
    if (!self)
        return;
    if (fresh)
        d->m_httpRefresh = false; // Also where the refresh was a jump within the page, which fetches nothing.
    announceWaitingNavigationChanged();
}

void MirelPart::announceWaitingNavigationChanged()
{
    MirelPart* top = this;
    while (MirelPart* outer = top->parentPart())
        top = outer;
    emit top->d->m_extension->waitingNavigationChanged();
}

void MirelPart::slotRedirection(Nuv::Job*, const VURL& url)
{
    d->m_workingURL = mirel::withRootPath(url);
    d->m_jobRedirected = true;
    emit d->m_extension->setLocationBarURL(url.prettyURL());
}

void MirelPart::submitForm(const char* action, const QString& url, const QByteArray& formData, const QString& target,
    const QString& contentType, const QString& boundary)
{
    // A form of the page that is being left would take the user elsewhere than they chose, as a redirection would.
    if (d->m_clearing)
        return;
    MirelPartPrivate::OpenRequest request { completeURL(url), {} };
    if (request.url.isMalformed())
        return;
    if (const QString script = mirel::scriptOfUrl(request.url.url()); !script.isNull()) {
        executeScript(VURL::decode_string(script));
        return;
    }
    const QString question = i18n("<qt>The form will be submitted to <BR><B>%1</B><BR>on your local filesystem.<BR>"
                                  "Do you want to submit the form?");
    if (!checkLinkSecurity(request.url, question, i18n("Submit")))
        return;

    Segmal::URLArgs& args = request.args;
    args.frameName = target.isEmpty() ? d->m_baseTarget : target;
    if (!d->m_referrer.isEmpty())
        args.metaData().insert(u"referrer"_s, d->m_referrer);
    if (qstrcmp(action, "get") == 0) {
        request.url.setQuery(QString::fromLatin1(formData));
    } else {
        const QString urlEncoded = u"application/x-www-form-urlencoded"_s;
        const bool isUrlEncoded = contentType.isNull() || contentType == urlEncoded;
        args.setContentType(
            "Content-Type: "_L1 + (isUrlEncoded ? urlEncoded : contentType + "; boundary="_L1 + boundary));
        args.setDoPost(true);
        args.postData = formData;
    }

    if (!d->m_parsing)
        emit d->m_extension->openURLRequest(request.url, args);
    else if (!d->m_pendingSubmit)
        d->m_pendingSubmit = request;
}

void MirelPart::submitFormAgain()
{
    if (const auto request = std::exchange(d->m_pendingSubmit, std::nullopt))
        emit d->m_extension->openURLRequest(request->url, request->args);
}

VURL MirelPart::originURL() const
{
    const VURL& own = d->m_shownURL;
    const bool hasOwnOrigin = own.isValid() && own.protocol() != u"javascript" && own.protocol() != u"about";
    return hasOwnOrigin ? own : d->m_creatorURL;
}

void MirelPart::setCreator(const MirelPart& creator)
{
    d->m_creatorURL = creator.originURL();
    takeHostPolicies();
}

bool MirelPart::isRemotePage() const
{
    const VURL origin = originURL();
    return origin.isValid() && !isLocalProtocol(origin.protocol()) && origin.protocol() != u"man";
}

bool MirelPart::checkLinkSecurity(const VURL& link, const QString& message, const QString& buttonText)
{
    if (!isLocalProtocol(link.protocol()) || !isRemotePage())
        return true;
    // The page's timers run while the box is open, and one that goes to a local file again and again would open each
    // box inside the last until the stack ran out. While one is open, the others are refused unasked.
    static bool asking = false;
    if (asking)
        return false;

    const bool ask = !message.isEmpty();
    MirelPart* top = this;
    while (top->parentPart())
        top = top->parentPart();
    // A page can hold any number of such links: one alert in each load tells the user of them all.
    if (!ask && !std::exchange(top->d->m_mayTellRefusedLink, false))
        return false;
    const QString text
        = ask ? message : i18n("<qt>This untrusted page contains a link<BR><B>%1</B><BR>to your local file system.");
    VMessageBox::Box box;
    box.text = text.arg(VMessageBox::shortened(link.url()).toHtmlEscaped());
    box.format = Qt::RichText;
    box.caption = ask ? i18n("Security Warning") : i18n("Security Alert");
    box.yesLabel = buttonText;
    box.okOnly = !ask;

    const QPointer self(this);
    const BusyScope busy(this);
    const DOM::Ref document = d->m_doc;
    const auto holdParser = [&](bool hold) {
        if (document && document->tokenizer())
            document->tokenizer()->setOnHold(hold);
    };
    holdParser(true);
    const QScopedValueRollback askingScope(asking, true);
    const auto answer = [&] { return d->m_extension->showPageBox(box) == VMessageBox::Yes; };
    const std::shared_ptr<OxaProxy> script = d->m_script;
    const ScriptQuestion kind = ask ? ScriptQuestion::LocalLink : ScriptQuestion::RefusedLink;
    const bool allowed = (script ? script->askForRunningScript(kind, answer) : answer()) && ask;
    holdParser(false);
    // The answer counts only for the page that asked.
    return allowed && self && d->m_doc == document;
}
