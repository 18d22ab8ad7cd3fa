/*
 * Takes in cookies from slaves and documents, settles each by policy or by the user's answer, and
 * serves them back as headers or field lists. Every add call builds a group and hands it to
 * decide(), and checkCookies() then stores, drops or queues its members. Groups still undecided
 * sit in m_pendingCookies, which is also what makes a slave's request for a matching URL wait in
 * m_requestList until answerRequests() releases it. Because a dialog runs its own event loop, all
 * of this can be entered again while a question is open. Changes to the jar reach the disk later
 * through a single-shot timer.
 */
#include "cookiejar/vcookieserver.h"

#include "cookiejar/vcookiewin.h"
#include "dropin/vcmdlineargs.h"
#include "dropin/vdebug.h"
#include "dropin/vfilenotices.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "vylcore/datastream.h"
#include "vylcore/vstandarddirs.h"

#include <QFile>
#include <QScopedValueRollback>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::minutes saveDelay(3);

QString cookieFile()
{
    return locateLocal("appdata", u"cookies"_s);
}

QString fieldText(const VHttpCookie& cookie, int field)
{
    switch (field) {
    case VCookieServer::Domain:
        return cookie.domain;
    case VCookieServer::Path:
        return cookie.path;
    case VCookieServer::Name:
        return cookie.name;
    case VCookieServer::Host:
        return cookie.host;
    case VCookieServer::Value:
        return cookie.value;
    case VCookieServer::ExpireDate:
        return QString::number(cookie.expireDate);
    case VCookieServer::ProtocolVersion:
        return QString::number(cookie.protocolVersion);
    case VCookieServer::Secure:
        return QString::number(int(cookie.secure));
    // An unknown number yields an empty string, not nothing, so the reply keeps one entry for each
    // field asked for.
    default:
        return {};
    }
}

// Entries follow the order of the fields, cookie after cookie: fields {Name, Value} over two
// cookies give four strings, name and value of the first, then of the second.
void putCookie(QStringList& out, const VHttpCookie& cookie, const QList<int>& fields)
{
    for (const int field : fields)
        out.append(fieldText(cookie, field));
}

bool cookieMatches(
    const VHttpCookie& cookie, const QString& domain, const QString& fqdn, const QString& path, const QString& name)
{
    // An empty domain argument must not be compared, or it would match any cookie whose own domain
    // is empty, whatever its host. Such a call is decided by the host alone.
    return ((!domain.isEmpty() && domain == cookie.domain) || fqdn == cookie.host) && path == cookie.path
        && name == cookie.name;
}

QString keyOf(const QString& domain, const QString& fqdn)
{
    return domain.isEmpty() ? VCookieJar::stripDomain(fqdn) : domain;
}

} // namespace

VCookieServer::VCookieServer(Mode mode)
    : m_mode(mode)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(saveDelay);
    connect(&m_timer, &QTimer::timeout, this, &VCookieServer::slotSave);

    if (m_mode == Mode::AcceptAllInMemory) {
        m_cookieJar.setGlobalAdvice(VCookieAccept);
    } else {
        m_cookieJar.loadConfig(VGlobal::config(), false);
        loadCookieJar();
    }
}

VCookieServer::~VCookieServer()
{
    // The timer dies with this object, so a save that is still waiting has to be done here at
    // once.
    if (m_cookieJar.changed())
        slotSave();
}

void VCookieServer::loadCookieJar()
{
    const QString olderFile = locate("data", u"trelm/cookies"_s);
    if (!olderFile.isEmpty())
        m_cookieJar.loadCookies(olderFile);
    m_cookieJar.loadCookies(cookieFile());
    // The older file goes only after the jar that read it has been written to the current place.
    // If that write fails, it stays and is read again at the next start.
    if (!olderFile.isEmpty() && writeCookieFile())
        QFile::remove(olderFile);
}

void VCookieServer::saveCookieJar()
{
    // A running timer is left alone, so steady changes cannot put the save off: changes at minute
    // 0 and minute 2 share the write at minute 3.
    if (!m_timer.isActive())
        m_timer.start();
}

void VCookieServer::slotSave()
{
    // Also called directly, when the timer may still be running; stopping it spares a second write
    // of the same state.
    m_timer.stop();
    if (m_mode == Mode::Persistent)
        writeCookieFile();
}

// This runs unasked, every few minutes and at exit: a failure is told once for each kind, not at every save.
bool VCookieServer::writeCookieFile()
{
    const QString path = cookieFile();
    QString reason;
    const bool saved = m_cookieJar.saveCookies(path, &reason);
    if (const QString copy = m_cookieJar.takeDamagedCopy(); !copy.isEmpty())
        VFileNotices::tellDamaged(path, copy);
    if (saved) {
        VFileNotices::tellSaved(path);
    } else {
        vdWarning() << "could not save " << path << "\n";
        VFileNotices::tellNotSaved(i18n("Could not save the cookies to\n%1").arg(path), path, reason);
    }
    return saved;
}

QString VCookieServer::findCookies(const QString& url)
{
    return findOrHoldBack(url, false);
}

QString VCookieServer::findDOMCookies(const QString& url)
{
    return findOrHoldBack(url, true);
}

QString VCookieServer::findOrHoldBack(const QString& url, bool useDOMFormat)
{
    // A transaction is begun only if an undecided cookie could belong in the answer. The empty
    // string returned then is not the reply, which answerRequests() sends later. Without a
    // transaction the jar answers at once.
    if (RalkClientTransaction* transaction = cookiesPending(url) ? ralkClient()->beginTransaction() : nullptr) {
        m_requestList.push_back({ transaction, url, useDOMFormat });
        return {};
    }
    return m_cookieJar.findCookies(url, useDOMFormat);
}

// A URL that cannot be parsed is never held back. Otherwise a pending cookie counts only if it
// fits host, domains and path and has a valid domain, so unrelated questions do not keep a slave
// waiting.
bool VCookieServer::cookiesPending(const QString& url) const
{
    QString fqdn;
    QString path;
    if (m_pendingCookies.isEmpty() || !VCookieJar::parseURL(url, fqdn, path))
        return false;
    const QStringList domains = VCookieJar::extractDomains(fqdn);
    const auto couldBeSent = [&](const VHttpCookie& cookie) {
        return cookie.match(fqdn, domains, path) && VCookieJar::hasValidDomain(cookie);
    };
    return std::ranges::any_of(
        m_pendingCookies, [&](const VHttpCookieGroup& group) { return std::ranges::any_of(group, couldBeSent); });
}

void VCookieServer::answerRequests()
{
    // The list is emptied before the walk, because requests that must go on waiting are pushed
    // back onto it. Of three requests whose second is still undecided, the first and third are
    // answered and the second alone remains.
    for (const CookieRequest& request : std::exchange(m_requestList, {})) {
        if (cookiesPending(request.url)) {
            m_requestList.push_back(request);
        } else {
            ralkClient()->endTransaction(
                request.transaction, "QString", pack(m_cookieJar.findCookies(request.url, request.DOM)));
        }
    }
}

void VCookieServer::addCookies(const QString& url, const QByteArray& headers, qint32 windowId)
{
    decide(VCookieJar::makeCookies(url, headers, windowId));
}

void VCookieServer::addDOMCookies(const QString& url, const QByteArray& text, qint32 windowId)
{
    decide(VCookieJar::makeDOMCookies(url, text, windowId));
}

void VCookieServer::addScriptCookies(const QString& url, const QByteArray& headers, qint32 windowId)
{
    VHttpCookieGroup cookies = VCookieJar::makeCookies(url, headers, windowId);
    // Filtered before deciding, so the user is not asked about a cookie that the script may not
    // set. A group left empty passes through checkCookies() without effect on the jar.
    cookies.removeIf([this](const VHttpCookie& cookie) { return !m_cookieJar.mayScriptSet(cookie); });
    decide(cookies);
}

// Called again from the event loop of its own dialog; the outermost call works off what the inner ones queue.
void VCookieServer::decide(const VHttpCookieGroup& cookies)
{
    // A set flag means that an outer call is still at work, perhaps inside its dialog. This call
    // settles what the policy can decide alone and queues the rest, so no second dialog opens.
    if (m_advicePending) {
        checkCookies(cookies, true);
        return;
    }
    const QScopedValueRollback pending(m_advicePending, true);
    checkCookies(cookies, false);
    while (!m_pendingCookies.isEmpty())
        checkCookies(m_pendingCookies.takeFirst(), false);
}

// Asks the user at most once. The answer also covers the groups of the same host that were queued meanwhile.
void VCookieServer::checkCookies(VHttpCookieGroup cookies, bool queue)
{
    // VCookieDunno stands for "not asked yet" here; the first answer replaces it and serves the
    // remaining cookies that need one.
    VCookieAdvice userAdvice = VCookieDunno;
    while (!cookies.isEmpty()) {
        VCookieAdvice advice = m_cookieJar.cookieAdvice(cookies.first());
        if (advice == VCookieAsk || advice == VCookieDunno) {
            if (queue) {
                // Cookies ahead of this one are already settled and only the rest is queued: with
                // A accepted by policy and B to be asked about, A is in the jar and B and C wait.
                // Answering and saving are left to the outer call, which reaches both when it is
                // done.
                m_pendingCookies.append(cookies);
                return;
            }
            if (userAdvice == VCookieDunno)
                userAdvice = askUser(cookies);
            advice = userAdvice;
        }
        const VHttpCookie cookie = cookies.takeFirst();
        if (advice == VCookieAccept)
            m_cookieJar.addCookie(cookie);
        // Carries on with a queued group of the same host, so that userAdvice covers it too. A
        // nested call must not do this: it could take the group of the open dialog, which
        // askUser() expects to find at the front.
        if (cookies.isEmpty() && !queue)
            cookies = takePendingCookies(cookie.host);
    }

    // Fewer cookies may be pending now, so the waiting requests are looked at again, after the
    // accepted cookies have entered the jar.
    answerRequests();
    if (m_cookieJar.changed())
        saveCookieJar();
}

VCookieAdvice VCookieServer::askUser(const VHttpCookieGroup& cookies)
{
    if (!m_asking)
        return VCookieReject;
    // Listed as pending while the dialog runs, so that requests arriving meanwhile wait for the
    // answer. Nested calls only append, so this group is still the first when removeFirst() takes
    // it out.
    m_pendingCookies.prepend(cookies);
    VCookieWin dialog(nullptr, cookies, m_cookieJar.defaultRadioButton(), m_cookieJar.showCookieDetails());
    // The pointer clears itself when the dialog is destroyed at the end of this method, so
    // stopAsking() never reaches a dead one.
    m_question = &dialog;
    const VCookieAdvice advice = dialog.advice(m_cookieJar, cookies.first());
    m_pendingCookies.removeFirst();
    if (m_mode == Mode::Persistent)
        m_cookieJar.saveConfig(VGlobal::config());
    return advice;
}

void VCookieServer::stopAsking()
{
    // Besides closing the open dialog, this makes askUser() reject the groups queued behind it
    // instead of opening the next one.
    m_asking = false;
    if (m_question)
        m_question->dismiss();
}

VHttpCookieGroup VCookieServer::takePendingCookies(const QString& host)
{
    for (qsizetype i = 0; i < m_pendingCookies.size(); ++i) {
        // Queued groups are never empty, since checkCookies() queues only from within its loop, so
        // first() is valid. The first cookie's host stands for the whole group.
        if (m_pendingCookies.at(i).first().host == host)
            return m_pendingCookies.takeAt(i);
    }
    return {};
}

QStringList VCookieServer::findDomains() const
{
    QStringList domains = m_cookieJar.getDomainList();
    domains.removeIf([this](const QString& key) { return m_cookieJar.getCookieList(key).isEmpty(); });
    return domains;
}

QStringList VCookieServer::findCookies(const QList<int>& fields, const QString& domain, const QString& fqdn,
    const QString& path, const QString& name) const
{
    QStringList result;
    for (const VHttpCookie& cookie : m_cookieJar.getCookieList(keyOf(domain, fqdn))) {
        if (name.isEmpty()) {
            putCookie(result, cookie, fields);
        } else if (cookieMatches(cookie, domain, fqdn, path, name)) {
            putCookie(result, cookie, fields);
            break;
        }
    }
    return result;
}

void VCookieServer::deleteCookie(const QString& domain, const QString& fqdn, const QString& path, const QString& name)
{
    for (const VHttpCookie& cookie : m_cookieJar.getCookieList(keyOf(domain, fqdn))) {
        if (cookieMatches(cookie, domain, fqdn, path, name)) {
            m_cookieJar.eatCookie(cookie);
            saveCookieJar();
            // Leaves at the first match, so the loop does not go on reading the jar after a
            // removal.
            return;
        }
    }
}

void VCookieServer::deleteCookiesFromDomain(const QString& domain)
{
    m_cookieJar.eatCookiesForDomain(domain);
    saveCookieJar();
}

void VCookieServer::deleteSessionCookies(qint32 windowId)
{
    m_cookieJar.eatSessionCookies(windowId);
    saveCookieJar();
}

void VCookieServer::deleteSessionCookiesFor(const QString& fqdn, qint32 windowId)
{
    m_cookieJar.eatSessionCookies(fqdn, windowId, true);
    saveCookieJar();
}

void VCookieServer::deleteAllCookies()
{
    m_cookieJar.eatAllCookies();
    saveCookieJar();
}

void VCookieServer::setDomainAdvice(const QString& url, const QString& advice)
{
    QString fqdn;
    QString path;
    // The advice is kept under the stripped domain, so hosts that share this key share the advice.
    // A URL that cannot be parsed changes nothing.
    if (VCookieJar::parseURL(url, fqdn, path))
        m_cookieJar.setDomainAdvice(VCookieJar::stripDomain(fqdn), VCookieJar::strToAdvice(advice));
}

QString VCookieServer::getDomainAdvice(const QString& url) const
{
    QString fqdn;
    QString path;
    if (!VCookieJar::parseURL(url, fqdn, path))
        return VCookieJar::adviceToStr(VCookieDunno);
    return VCookieJar::adviceToStr(m_cookieJar.getDomainAdvice(VCookieJar::stripDomain(fqdn)));
}

void VCookieServer::reloadPolicy()
{
    // In memory mode the accept-all advice from the constructor has to stay in force.
    if (m_mode == Mode::Persistent)
        m_cookieJar.loadConfig(VGlobal::config(), true);
}

// Whoever asks for the end, it is nobody's answer to a question that is open.
void VCookieServer::shutdown()
{
    stopAsking();
    quit();
}

int VCookieServer::newInstance()
{
    const VCmdLineArgs* arguments = VCmdLineArgs::parsedArgs();
    // The options are independent and taken in this order. Removals are saved at once, not after
    // the delay, so they are written before a shutdown asked for on the same command line.
    if (arguments->isSet(u"remove-all"_s)) {
        m_cookieJar.eatAllCookies();
        slotSave();
    }
    if (arguments->isSet(u"remove"_s)) {
        m_cookieJar.eatCookiesForDomain(arguments->getOption(u"remove"_s));
        slotSave();
    }
    if (arguments->isSet(u"shutdown"_s))
        shutdown();
    if (arguments->isSet(u"reload-config"_s))
        reloadPolicy();
    return 0;
}
