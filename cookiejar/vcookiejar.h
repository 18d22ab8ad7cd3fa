// The stored cookies and the policy for new ones, both filed under domain keys: a domain with its leading dot, or an
// address. The jar also parses cookie headers, and reads and writes the cookie file and the policy's settings.
#pragma once

#include "cookiejar/vhttpcookie.h"

#include <QByteArray>
#include <QHash>

class VConfig;

enum VCookieAdvice { VCookieDunno, VCookieAccept, VCookieReject, VCookieAsk };

class VCookieJar {
public:
    static QString adviceToStr(VCookieAdvice advice);
    static VCookieAdvice strToAdvice(const QString& text);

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
    QStringList getDomainList() const { return m_domainList; }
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

    bool saveCookies(const QString& filename);
    void loadCookies(const QString& filename);
    void saveConfig(VConfig* config) const;
    void loadConfig(VConfig* config, bool reparse);

    // How the confirmation dialog was left. It is saved with the next change of the policy.
    int defaultRadioButton() const { return m_defaultRadioButton; }
    bool showCookieDetails() const { return m_showCookieDetails; }
    void setDialogState(int defaultRadioButton, bool showCookieDetails);

private:
    struct VHttpCookieList {
        QList<VHttpCookie> cookies; // Oldest first.
        VCookieAdvice advice = VCookieDunno;
    };

    VHttpCookieList* findList(const QString& domain);
    VHttpCookieList& ensureList(const QString& domain);
    void removeListIfUnused(const QString& domain);
    // The keys under which the cookie's namesakes can be.
    QStringList namesakeKeys(const VHttpCookie& cookie) const;
    void removeNamesakes(const VHttpCookie& cookie);

    int m_defaultRadioButton = 0;
    bool m_showCookieDetails = false;
    QHash<QString, VHttpCookieList> m_cookieDomains;
    QStringList m_domainList;
    VCookieAdvice m_globalAdvice = VCookieDunno;
    bool m_configChanged = false;
    bool m_cookiesChanged = false;
};
