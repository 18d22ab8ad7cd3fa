// One HTTP cookie. Its name, value and path hold the bytes of the header, one to a character.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct VHttpCookie {
    static constexpr qint64 sessionOnly = 0;
    static constexpr qint64 alreadyExpired = 1;

    bool isSessionCookie() const { return expireDate == sessionOnly; }
    bool isExpired(qint64 now) const { return !isSessionCookie() && expireDate < now; }
    // Has a name, is not too large and holds nothing that could break a header or a line of the cookie file.
    bool isWellFormed() const;

    // Gives the domain the form of a domain key: a name gets a leading dot, an address has none.
    void fixDomain();
    // Whether it goes with a request to that host, whose domain keys are `domains`, for that decoded path.
    bool match(const QString& fqdn, const QStringList& domains, const QString& requestPath) const;
    QString cookieStr(bool useDOMFormat) const;
    // The path with its double quotes percent-encoded.
    QString escapedPath() const;

    QString host; // That set the cookie; lower case.
    QString domain; // Lower case; empty for a cookie that only goes back to its host.
    QString path;
    QString name;
    QString value; // With its quotes, if it came with any.
    qint64 expireDate = sessionOnly; // In seconds since 1970.
    int protocolVersion = 0;
    bool secure = false;
    bool httpOnly = false; // Goes with requests, but no script sees or replaces it.
    qint32 windowId = 0;
};

// The cookies that came in one block of headers.
using VHttpCookieGroup = QList<VHttpCookie>;

// An IPv4 or IPv6 address, as opposed to a host name.
bool isHostAddress(const QString& host);
// A cookie's bytes as text for a script or the user: UTF-8 if they are valid as that, else Latin-1.
QString decodeCookieText(const QString& bytes);
