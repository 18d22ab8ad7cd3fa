// The stored cookies and the policy for new ones, both filed under domain keys: a domain with its leading dot, or an
// address. The jar also parses cookie headers, and reads and writes the cookie file and the policy's settings.
#pragma once

#include "cookiejar/vhttpcookie.h"
#include "vylcore/vsharedfile.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <limits>
#include <map>
#include <set>
#include <utility>

class VConfig;

enum VCookieAdvice { VCookieDunno, VCookieAccept, VCookieReject, VCookieAsk };

class VCookieJar {
public:
    static QString adviceToStr(VCookieAdvice advice);
    static VCookieAdvice strToAdvice(const QString& text);

    // The longest name that DNS carries (RFC 1035, 2.3.4). No server has a longer one, and a host's domains take the
    // square of its length.
    static constexpr qsizetype maxHostLength = 255;

    // Gives the host in lower case and the decoded path.
    static bool parseURL(const QString& url, QString& fqdn, QString& path);
    // The keys that a host's cookies can be under. The first is its home key, which has those without a domain.
    static QStringList extractDomains(const QString& fqdn);
    static QString stripDomain(const QString& fqdn) { return extractDomains(fqdn).first(); }
    static QString stripDomain(const VHttpCookie& cookie);
    // Whether the cookie's host may set cookies for the cookie's domain.
    static bool hasValidDomain(const VHttpCookie& cookie);

    // From Set-Cookie and Set-Cookie2 lines, each ended by a line feed.
    static VHttpCookieGroup makeCookies(const QString& url, const QByteArray& headers, qint32 windowId);
    // From "a=1; b=2", in which every pair is a session cookie.
    static VHttpCookieGroup makeDOMCookies(const QString& url, const QByteArray& text, qint32 windowId);

    VCookieAdvice cookieAdvice(const VHttpCookie& cookie) const;
    // Replaces its namesakes; an expired cookie only removes them.
    void addCookie(VHttpCookie cookie);
    // Whether a page's script may store the cookie: not if it, or a namesake that it would replace, is HttpOnly.
    bool mayScriptSet(const VHttpCookie& cookie) const;
    // The Cookie header lines of a request, without the last line end, or the text of a document's cookie property,
    // which leaves the HttpOnly cookies out.
    QString findCookies(const QString& url, bool useDOMFormat) const;

    VCookieAdvice getDomainAdvice(const QString& domain) const { return m_cookieDomains.value(domain).advice; }
    void setDomainAdvice(const QString& domain, VCookieAdvice advice);
    void setDomainAdvice(const VHttpCookie& cookie, VCookieAdvice advice);
    void setGlobalAdvice(VCookieAdvice advice);

    // The keys, oldest first.
    QStringList getDomainList() const;
    // Shortest path first, and newest first among equals.
    QList<VHttpCookie> getCookieList(const QString& domain) const;

    void eatCookie(const VHttpCookie& cookie);
    void eatCookiesForDomain(const QString& domain);
    void eatSessionCookies(qint32 windowId);
    // `fqdn` is a host if `isFQDN` is set, else a key.
    void eatSessionCookies(const QString& fqdn, qint32 windowId, bool isFQDN);
    void eatAllCookies();

    // Saving does not reset this.
    bool changed() const { return m_cookiesChanged || m_configChanged; }

    // The keys looked at to keep the number of cookies bounded, in all jars since the start.
    static quint64 keysPassed();
    // Whether the count of cookies and the indexes of the keys agree with the cookies and advice held.
    bool indexesAgree() const;

    // When the file is the one that was last loaded or saved, and another browser has saved it since, what it holds
    // now replaces the cookies that were read from it, and the cookies taken and deleted here since are applied to
    // that. A file that could not be read whole is first copied to "<filename>.damaged". On failure `reason` tells
    // why.
    bool saveCookies(const QString& filename, QString* reason = nullptr);
    void loadCookies(const QString& filename);
    // Where saveCookies() has kept a damaged file, once; then empty.
    QString takeDamagedCopy() { return std::exchange(m_damagedCopy, {}); }
    // Writes the advice decided here since the policy was loaded or saved over what the configuration holds now.
    void saveConfig(VConfig* config);
    void loadConfig(VConfig* config, bool reparse);

    // How the confirmation dialog was left. It is saved with the next change of the policy.
    int defaultRadioButton() const { return m_defaultRadioButton; }
    bool showCookieDetails() const { return m_showCookieDetails; }
    void setDialogState(int defaultRadioButton, bool showCookieDetails);

private:
    static constexpr qint64 neverExpires = std::numeric_limits<qint64>::max();

    struct VHttpCookieList {
        QList<VHttpCookie> cookies; // Oldest first.
        VCookieAdvice advice = VCookieDunno;
        qint64 order = 0; // Its place among the keys.
        // As the indexes of the jar have it.
        qsizetype indexedSize = 0;
        qint64 indexedExpiry = neverExpires;
    };

    // A cookie taken or deleted here since the file was last saved, as the last change of that cookie.
    struct Change {
        VHttpCookie cookie;
        QString identity;
        bool eaten;
    };

    // Gives the cookies of a file, and whether all of its lines could be read.
    static std::pair<QList<VHttpCookie>, bool> readCookieFile(const QString& filename);
    void takeInFile(const QString& filename);
    bool keepDamagedFile(const QString& filename, QString* reason);
    void storeCookie(VHttpCookie cookie);
    void removeExcessCookies(qint64 now);
    void removeCookie(const VHttpCookie& cookie);
    // Whether the jar holds that very cookie, with its value and its expiry.
    bool isStored(const VHttpCookie& cookie) const;
    void recordChange(const VHttpCookie& cookie, bool eaten);

    VHttpCookieList* findList(const QString& domain);
    VHttpCookieList& ensureList(const QString& domain);
    void removeListIfUnused(const QString& domain);
    // Brings the count and the indexes up to date after the key's cookies or advice changed.
    void reindex(const QString& domain);
    void unindex(const VHttpCookieList& list);
    // The keys under which the cookie's namesakes can be.
    QStringList namesakeKeys(const VHttpCookie& cookie) const;
    void removeNamesakes(const VHttpCookie& cookie);

    int m_defaultRadioButton = 0;
    bool m_showCookieDetails = false;
    QHash<QString, VHttpCookieList> m_cookieDomains;
    std::map<qint64, QString> m_domainList; // By order, oldest first.
    qint64 m_nextOrder = 0;
    // What keeping the number of cookies bounded needs, without going through every key: the number of cookies,
    // the keys that hold cookies by size, largest first, then by order; the keys by their earliest expiry; and the
    // keys without cookies or advice.
    qsizetype m_cookieCount = 0;
    std::set<std::pair<qsizetype, qint64>> m_keysBySize; // Negated size, order.
    std::set<std::pair<qint64, qint64>> m_keysByExpiry; // Earliest expiry, order.
    std::set<qint64> m_unusedKeys;
    VCookieAdvice m_globalAdvice = VCookieDunno;
    bool m_configChanged = false;
    // Domains whose advice, and whether the global advice, was set since the policy was loaded or saved.
    QSet<QString> m_adviceDecided;
    bool m_globalAdviceDecided = false;
    bool m_cookiesChanged = false;

    std::map<qint64, Change> m_changes; // In the order that they were made.
    QHash<QString, qint64> m_changeOfCookie;
    qint64 m_changeCount = 0;
    QString m_fileName; // Last loaded or saved, as it was then.
    VFileStamp m_fileStamp;
    bool m_fileDamaged = false;
    QString m_damagedCopy;
};
