/*
 * Files cookies and advice under domain keys, answers what to do with a new cookie, and gathers
 * the cookies that go with a request. addCookie() notes the change and passes the cookie to
 * storeCookie(), which drops its namesakes, appends it, and then trims the key and the jar to
 * their limits. findCookies() looks through the keys that extractDomains() gives for the host.
 * Within a key the cookies lie oldest first, and both the trimming and getCookieList() rely on
 * that. Whatever alters a key's cookies or advice must call reindex() afterwards, since trimming
 * trusts the count and the indexes.
 */
#include "cookiejar/vcookiejar.h"

#include "vylcore/vurl.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// With this many under one key, storeCookie() drops the expired ones first and the oldest only if
// that made no room.
constexpr qsizetype maxCookiesPerKey = 150;
// Pages of ever new hosts could otherwise fill the memory and the cookie file.
constexpr qsizetype maxCookies = 3000;

// VCookieDunno has no row: adviceToStr() falls back to "Dunno" for it, and strToAdvice() gives it
// for every text that is not in the table, "Dunno" included.
constexpr struct {
    VCookieAdvice advice;
    QLatin1StringView text;
} adviceTexts[] = {
    { VCookieAccept, "Accept"_L1 },
    { VCookieReject, "Reject"_L1 },
    { VCookieAsk, "Ask"_L1 },
};

// A country code under a generic label, like "com.au".
bool isGenericPair(const QStringList& labels)
{
    static const QStringList genericLabels { u"com"_s, u"edu"_s, u"gov"_s, u"mil"_s, u"net"_s, u"org"_s };
    return labels.size() == 2 && labels[1].size() == 2 && genericLabels.contains(labels[0], Qt::CaseInsensitive);
}

// Without a list of public suffixes, these are the top-level domains and the pairs of a country code under which
// anyone may register, like "co.uk" and "com.au".
bool isPublicSuffix(const QStringList& labels)
{
    // An empty list counts as a suffix too, which ends the loop in extractDomains() before it
    // takes a label from nothing.
    return labels.size() <= 1 || (labels.size() == 2 && labels[0].size() <= 2 && labels[1].size() == 2)
        || isGenericPair(labels);
}

quint64 keysPassedSoFar = 0;

// The sort key of findCookies() and getCookieList(). An empty path has length 0 and so sorts as
// shorter than "/".
qsizetype pathLength(const VHttpCookie& cookie)
{
    return cookie.path.size();
}

// A cookie without a path goes wherever one with the path "/" goes, so the two are one cookie.
QString comparedPath(const VHttpCookie& cookie)
{
    return cookie.path.isEmpty() ? u"/"_s : cookie.escapedPath();
}

bool isNamesake(const VHttpCookie& stored, const VHttpCookie& cookie)
{
    return stored.name == cookie.name && comparedPath(stored) == comparedPath(cookie)
        && (stored.host == cookie.host || (!cookie.domain.isEmpty() && stored.domain == cookie.domain));
}

// The version of the first cookie decides for all: with version 0 they share one line, separated
// by "; ", and otherwise each gets a "Cookie: " line of its own. No cookies give an empty text,
// not a bare header name.
QString joinCookies(const QList<VHttpCookie>& cookies, bool useDOMFormat)
{
    if (cookies.isEmpty())
        return {};
    QStringList texts;
    for (const VHttpCookie& cookie : cookies)
        texts.append(cookie.cookieStr(useDOMFormat));
    if (useDOMFormat)
        return texts.join("; "_L1);
    return "Cookie: "_L1 + texts.join(cookies.first().protocolVersion == 0 ? "; "_L1 : "\r\nCookie: "_L1);
}

} // namespace

QString VCookieJar::adviceToStr(VCookieAdvice advice)
{
    for (const auto& row : adviceTexts) {
        if (row.advice == advice)
            return row.text;
    }
    return u"Dunno"_s;
}

VCookieAdvice VCookieJar::strToAdvice(const QString& text)
{
    for (const auto& row : adviceTexts) {
        if (text.compare(row.text, Qt::CaseInsensitive) == 0)
            return row.advice;
    }
    return VCookieDunno;
}

bool VCookieJar::parseURL(const QString& url, QString& fqdn, QString& path)
{
    VURL parsed(url);
    if (parsed.isMalformed())
        return false;
    // A cookie's path is matched against the path that the server serves.
    parsed.removeDotSegments();
    fqdn = parsed.host().toLower();
    path = parsed.path().isEmpty() ? u"/"_s : parsed.path();
    // Both results are already written when this test fails, so a caller must go by the return
    // value.
    return fqdn.size() <= maxHostLength && !fqdn.contains(u'/') && !fqdn.contains(u'%');
}

// For "a.b.example.com" this gives ".b.example.com", ".example.com" and last ".a.b.example.com";
// the loop stops at "com". For "example.com" only ".example.com" is left, which is then both first
// and last. The list is never empty, and namesakeKeys() relies on the places of the first and the
// last key.
QStringList VCookieJar::extractDomains(const QString& fqdn)
{
    if (isHostAddress(fqdn))
        return { fqdn };
    QStringList domains;
    for (QStringList labels = fqdn.split(u'.', Qt::SkipEmptyParts).mid(1); !isPublicSuffix(labels);
         labels.removeFirst())
        domains.append(u'.' + labels.join(u'.'));
    domains.append(u'.' + fqdn);
    return domains;
}

QString VCookieJar::stripDomain(const VHttpCookie& cookie)
{
    return cookie.domain.isEmpty() ? stripDomain(cookie.host) : cookie.domain;
}

bool VCookieJar::hasValidDomain(const VHttpCookie& cookie)
{
    return cookie.domain.isEmpty() || extractDomains(cookie.host).contains(cookie.domain);
}

VCookieAdvice VCookieJar::cookieAdvice(const VHttpCookie& cookie) const
{
    // This goes before any advice, so that an Accept for the named domain does not let a foreign
    // host set cookies there.
    if (!hasValidDomain(cookie)) {
        qWarning("WARNING: Host %s tries to set cookie for domain %s", qUtf8Printable(cookie.host),
            qUtf8Printable(cookie.domain));
        return VCookieReject;
    }
    // The first key with advice wins, so advice for the cookie's own key goes before that for the
    // host's other keys. The own key may be in the list twice, which changes nothing.
    QStringList keys = QStringList(stripDomain(cookie)) + extractDomains(cookie.host);
    // Advice for a pair like ".com.au" was given when the cookies of its sites were filed under it, and still holds
    // for them. Only the user gives advice, so this lets no site reach another.
    if (const QStringList labels = cookie.host.split(u'.', Qt::SkipEmptyParts);
        labels.size() > 2 && isGenericPair(labels.last(2)))
        keys.append(u'.' + labels.last(2).join(u'.'));
    for (const QString& key : std::as_const(keys)) {
        if (const VCookieAdvice advice = getDomainAdvice(key); advice != VCookieDunno)
            return advice;
    }
    return m_globalAdvice;
}

void VCookieJar::addCookie(VHttpCookie cookie)
{
    // The recorded change is identified by the domain among other things, so the domain is fixed
    // before recordChange() sees it. storeCookie() fixes it again because it is also called
    // directly, for cookies read from a file, which are not recorded as changes.
    cookie.fixDomain();
    recordChange(cookie, false);
    storeCookie(std::move(cookie));
}

void VCookieJar::storeCookie(VHttpCookie cookie)
{
    cookie.fixDomain();
    // The namesakes go before the expiry is looked at: a server deletes a cookie by sending it
    // again with a date in the past.
    removeNamesakes(cookie);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (cookie.isExpired(now))
        return;

    const QString key = stripDomain(cookie);
    QList<VHttpCookie>& cookies = ensureList(key).cookies;
    // With 150 cookies of which two have expired, those two go and the new one makes 149. If none
    // has expired, the oldest makes room.
    if (cookies.size() >= maxCookiesPerKey)
        cookies.removeIf([now](const VHttpCookie& stored) { return stored.isExpired(now); });
    if (cookies.size() >= maxCookiesPerKey)
        cookies.removeFirst();
    cookies.append(std::move(cookie));
    // The indexes must be right before removeExcessCookies() reads them. That call may also remove
    // keys, so the reference to the list must not be used after it.
    reindex(key);
    m_cookiesChanged = true;
    removeExcessCookies(now);
}

// The expired cookies go first, and with them every key left without cookies or advice. Then the key that holds the
// most cookies, the oldest key among equals, gives up its oldest.
void VCookieJar::removeExcessCookies(qint64 now)
{
    if (m_cookieCount <= maxCookies)
        return;
    // This test and isExpired() must agree. If a key's earliest expiry were past here but its
    // cookie not expired there, reindex() would file the key unchanged and the loop would never
    // end.
    while (!m_keysByExpiry.empty() && m_keysByExpiry.begin()->first < now) {
        ++keysPassedSoFar;
        const QString key = m_domainList.at(m_keysByExpiry.begin()->second);
        findList(key)->cookies.removeIf([now](const VHttpCookie& stored) { return stored.isExpired(now); });
        reindex(key);
    }
    while (!m_unusedKeys.empty()) {
        ++keysPassedSoFar;
        const qint64 order = *m_unusedKeys.begin();
        // Erased here already, so that the loop moves on whatever removeListIfUnused() does;
        // erasing the order again in unindex() has no effect.
        m_unusedKeys.erase(m_unusedKeys.begin());
        // A copy: removing the key frees the name held in the list of keys.
        const QString key = m_domainList.at(order);
        removeListIfUnused(key);
    }
    while (m_cookieCount > maxCookies) {
        ++keysPassedSoFar;
        // Sizes are negated, so the largest key is at the front: (-40, 2) comes before (-40, 7)
        // and (-3, 1). The set is not empty, as the count is above zero here.
        const QString key = m_domainList.at(m_keysBySize.begin()->second);
        findList(key)->cookies.removeFirst();
        reindex(key);
        removeListIfUnused(key);
    }
}

quint64 VCookieJar::keysPassed()
{
    return keysPassedSoFar;
}

// Builds the count and the indexes anew from the lists and compares them with those kept. It goes
// through every cookie, unlike the upkeep in reindex(), which goes through one key.
bool VCookieJar::indexesAgree() const
{
    qsizetype count = 0;
    std::set<std::pair<qsizetype, qint64>> bySize;
    std::set<std::pair<qint64, qint64>> byExpiry;
    std::set<qint64> unused;
    for (auto it = m_cookieDomains.cbegin(); it != m_cookieDomains.cend(); ++it) {
        const VHttpCookieList& list = it.value();
        const auto entry = m_domainList.find(list.order);
        if (entry == m_domainList.end() || entry->second != it.key())
            return false;
        qint64 earliest = neverExpires;
        for (const VHttpCookie& cookie : list.cookies) {
            if (!cookie.isSessionCookie())
                earliest = std::min(earliest, cookie.expireDate);
        }
        if (list.indexedSize != list.cookies.size() || list.indexedExpiry != earliest)
            return false;
        count += list.cookies.size();
        // A key that has advice but no cookies belongs in neither set: it has nothing to give up
        // and must not be removed.
        if (!list.cookies.isEmpty())
            bySize.emplace(-list.cookies.size(), list.order);
        else if (list.advice == VCookieDunno)
            unused.insert(list.order);
        if (earliest != neverExpires)
            byExpiry.emplace(earliest, list.order);
    }
    return count == m_cookieCount && qsizetype(m_domainList.size()) == m_cookieDomains.size() && bySize == m_keysBySize
        && byExpiry == m_keysByExpiry && unused == m_unusedKeys;
}

// A cookie that names its own host and one that names no domain replace each other, though their keys differ.
QStringList VCookieJar::namesakeKeys(const VHttpCookie& cookie) const
{
    const QStringList domains = extractDomains(cookie.host);
    // For a.b.example.com these are ".b.example.com", which holds its cookies without a domain,
    // and ".a.b.example.com", which holds those that name the host itself. A cookie for
    // ".example.com" has namesakes under that key alone.
    const QStringList hostKeys { domains.first(), domains.last() };
    const QString ownKey = stripDomain(cookie);
    return hostKeys.contains(ownKey) ? hostKeys : QStringList(ownKey);
}

bool VCookieJar::mayScriptSet(const VHttpCookie& cookie) const
{
    // addCookie() fixes the domain as well, so the namesakes looked for here are the ones that it
    // would remove.
    VHttpCookie fixed = cookie;
    fixed.fixDomain();
    const auto isHiddenNamesake
        = [&](const VHttpCookie& stored) { return stored.httpOnly && isNamesake(stored, fixed); };
    return !cookie.httpOnly && std::ranges::none_of(namesakeKeys(fixed), [&](const QString& key) {
        return std::ranges::any_of(m_cookieDomains.value(key).cookies, isHiddenNamesake);
    });
}

// A key emptied here is not removed, only listed as unused by reindex(). A replacement filed under
// the same key thus finds it in its old place among the keys.
void VCookieJar::removeNamesakes(const VHttpCookie& cookie)
{
    for (const QString& key : namesakeKeys(cookie)) {
        VHttpCookieList* list = findList(key);
        if (list && list->cookies.removeIf([&](const VHttpCookie& stored) { return isNamesake(stored, cookie); })) {
            reindex(key);
            m_cookiesChanged = true;
        }
    }
}

QString VCookieJar::findCookies(const QString& url, bool useDOMFormat) const
{
    QString fqdn;
    QString path;
    if (!parseURL(url, fqdn, path))
        return {};
    const QStringList domains = extractDomains(fqdn);
    const bool secureRequest = url.startsWith("https://"_L1, Qt::CaseInsensitive);
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    QList<VHttpCookie> used;
    for (const QString& key : domains) {
        for (const VHttpCookie& cookie : getCookieList(key)) {
            // Expired cookies can stay in the jar until a later clean-up, so they are left out
            // here.
            if (!cookie.isExpired(now) && (secureRequest || !cookie.secure) && !(useDOMFormat && cookie.httpOnly)
                && cookie.match(fqdn, domains, path))
                used.append(cookie);
        }
    }
    // RFC 6265, 5.4: the most specific path comes first.
    std::ranges::stable_sort(used, std::greater(), pathLength);
    return joinCookies(used, useDOMFormat);
}

void VCookieJar::setDomainAdvice(const QString& domain, VCookieAdvice advice)
{
    // Taking back advice for a key that does not exist changes nothing, and must not mark the
    // policy as changed.
    if (advice == VCookieDunno && !findList(domain))
        return;
    m_configChanged = true;
    // Taken-back advice is noted as well, since saveConfig() drops a stored item only if its
    // domain was decided here.
    m_adviceDecided.insert(domain);
    ensureList(domain).advice = advice;
    reindex(domain);
    removeListIfUnused(domain);
}

void VCookieJar::setDomainAdvice(const VHttpCookie& cookie, VCookieAdvice advice)
{
    setDomainAdvice(stripDomain(cookie), advice);
}

void VCookieJar::setGlobalAdvice(VCookieAdvice advice)
{
    // Choosing the advice already in force only marks it as decided; saveConfig() writes nothing
    // until something else in the policy changes.
    if (advice != m_globalAdvice)
        m_configChanged = true;
    m_globalAdvice = advice;
    m_globalAdviceDecided = true;
}

void VCookieJar::setDialogState(int defaultRadioButton, bool showCookieDetails)
{
    m_defaultRadioButton = defaultRadioButton;
    m_showCookieDetails = showCookieDetails;
}

// With "/x", "/" and "/x" stored in that order, reversing puts the newest first, and the stable
// sort then gives "/", the newer "/x", the older "/x". It works on a copy, so the order of age in
// the jar stays; an unknown key gives an empty list.
QList<VHttpCookie> VCookieJar::getCookieList(const QString& domain) const
{
    QList<VHttpCookie> cookies = m_cookieDomains.value(domain).cookies;
    std::ranges::reverse(cookies);
    std::ranges::stable_sort(cookies, std::less(), pathLength);
    return cookies;
}

// The record lets takeInFile() delete the cookie again from a file that another browser saved.
// That replay calls removeCookie(), which records nothing.
void VCookieJar::eatCookie(const VHttpCookie& cookie)
{
    recordChange(cookie, true);
    removeCookie(cookie);
}

void VCookieJar::removeCookie(const VHttpCookie& cookie)
{
    const QString key = stripDomain(cookie);
    // Cookies of one host can be namesakes with different domains, so the domain must be equal
    // too, or deleting one could take the other.
    const auto isSame
        = [&](const VHttpCookie& stored) { return stored.domain == cookie.domain && isNamesake(stored, cookie); };
    VHttpCookieList* list = findList(key);
    if (list && list->cookies.removeIf(isSame)) {
        reindex(key);
        m_cookiesChanged = true;
    }
    removeListIfUnused(key);
}

void VCookieJar::eatCookiesForDomain(const QString& domain)
{
    VHttpCookieList* list = findList(domain);
    if (!list || list->cookies.isEmpty())
        return;
    // Each cookie is recorded while the list still holds it. A key with advice outlives its
    // cookies; without advice it goes, and `list` is then no longer valid.
    for (const VHttpCookie& cookie : std::as_const(list->cookies))
        recordChange(cookie, true);
    list->cookies.clear();
    reindex(domain);
    removeListIfUnused(domain);
    m_cookiesChanged = true;
}

void VCookieJar::eatSessionCookies(qint32 windowId)
{
    for (const QString& key : getDomainList())
        eatSessionCookies(key, windowId, false);
}

void VCookieJar::eatSessionCookies(const QString& fqdn, qint32 windowId, bool isFQDN)
{
    const QString key = isFQDN ? stripDomain(fqdn) : fqdn;
    if (VHttpCookieList* list = findList(key)) {
        list->cookies.removeIf([&](const VHttpCookie& cookie) {
            // Cookies of the session are not written to the file, so eating them does not mark the
            // jar's cookies as changed.
            const bool eaten = cookie.isSessionCookie() && cookie.windowId == windowId;
            if (eaten)
                recordChange(cookie, true);
            return eaten;
        });
        reindex(key);
    }
}

void VCookieJar::eatAllCookies()
{
    // getDomainList() returns a copy of the keys, so removing keys within the loop does not
    // disturb it.
    for (const QString& key : getDomainList())
        eatCookiesForDomain(key);
}

// The pointer holds only until a key is added or removed, since the hash may then move its
// entries.
VCookieJar::VHttpCookieList* VCookieJar::findList(const QString& domain)
{
    const auto found = m_cookieDomains.find(domain);
    return found == m_cookieDomains.end() ? nullptr : &*found;
}

QStringList VCookieJar::getDomainList() const
{
    QStringList keys;
    keys.reserve(qsizetype(m_domainList.size()));
    for (const auto& entry : m_domainList)
        keys.append(entry.second);
    return keys;
}

// A new key gets the next order number, and numbers are not used again, so a key that was removed
// and comes back counts as the youngest. It is in no index until the caller calls reindex().
VCookieJar::VHttpCookieList& VCookieJar::ensureList(const QString& domain)
{
    if (VHttpCookieList* list = findList(domain))
        return *list;
    VHttpCookieList& list = m_cookieDomains[domain];
    list.order = m_nextOrder++;
    m_domainList.emplace(list.order, domain);
    return list;
}

// `domain` must not refer to the name held in m_domainList, because that is freed before the last
// use here.
void VCookieJar::removeListIfUnused(const QString& domain)
{
    const VHttpCookieList* list = findList(domain);
    if (list && list->cookies.isEmpty() && list->advice == VCookieDunno) {
        unindex(*list);
        m_domainList.erase(list->order);
        m_cookieDomains.remove(domain);
    }
}

// Takes out what was last filed, by the size and expiry noted in the list, since the cookies may
// have changed by now. A new key was never filed, so nothing is found and the count loses 0. The
// caller must file the list again or remove it.
void VCookieJar::unindex(const VHttpCookieList& list)
{
    m_cookieCount -= list.indexedSize;
    m_keysBySize.erase({ -list.indexedSize, list.order });
    m_keysByExpiry.erase({ list.indexedExpiry, list.order });
    m_unusedKeys.erase(list.order);
}

void VCookieJar::reindex(const QString& domain)
{
    VHttpCookieList* list = findList(domain);
    if (!list)
        return;
    unindex(*list);
    list->indexedSize = list->cookies.size();
    list->indexedExpiry = neverExpires;
    // A list with the expiries 500 and 300 and one session cookie is filed with size 3 and expiry
    // 300. With session cookies alone it stays out of the index by expiry.
    for (const VHttpCookie& cookie : std::as_const(list->cookies)) {
        if (!cookie.isSessionCookie())
            list->indexedExpiry = std::min(list->indexedExpiry, cookie.expireDate);
    }
    m_cookieCount += list->indexedSize;
    if (list->indexedSize > 0)
        m_keysBySize.emplace(-list->indexedSize, list->order);
    else if (list->advice == VCookieDunno)
        m_unusedKeys.insert(list->order);
    if (list->indexedExpiry != neverExpires)
        m_keysByExpiry.emplace(list->indexedExpiry, list->order);
}
