// The Basic and Digest schemes of RFC 7617 and RFC 7616: reading challenges and writing their answers. Names and
// passwords go out as Latin-1 where it holds both and the challenge asks for no other charset, and as UTF-8 otherwise,
// so that no character is ever replaced.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

namespace Http {

enum class AuthScheme { None, Basic, Digest }; // From the weakest to the strongest.

struct Challenge {
    // The strongest one that can be answered among the values of a response's challenge headers.
    static Challenge strongest(const QByteArrayList& headerValues);
    // The authorization cache keeps a Digest challenge as its text, and a Basic one as no text.
    static Challenge fromDigestInfo(const QString& digestInfo);
    QString digestInfo() const;

    // UTF-8 if it is valid as that, else Latin-1.
    QString realm() const;
    bool isStale() const;
    // RFC 7617, 2.1: charset="UTF-8".
    bool asksForUtf8() const;

    AuthScheme scheme = AuthScheme::None;
    QByteArray text; // What follows the scheme's name.
    QHash<QByteArray, QByteArray> parameters; // Under their names in lower case.
    quint32 nonceCount = 0; // Of the requests made with its nonce, the latest included.
};

// What a Digest answer vouches for.
struct RequestSummary {
    QByteArray method;
    QByteArray target; // Exactly as in the request line.
    QByteArray body;
};

// Credentials, and the challenge that they answer.
struct Login {
    // As the authorization cache keeps it beside the user and the password: the challenge, its nonce count and the
    // protection space.
    static Login fromCacheText(const QString& user, const QString& password, const QString& text);
    QString cacheText() const;

    // The value of the authorization header; empty without a challenge.
    QByteArray authorization(const RequestSummary& request) const;
    // An empty password counts, a null one does not.
    bool hasCredentials() const { return !user.isEmpty() && !password.isNull(); }
    // Whether the path, as in the request line but without the query, lies at or below one of the space's paths.
    bool covers(QByteArrayView path) const;
    void widenSpace(const QByteArrayList& paths);

    QString user;
    QString password;
    Challenge challenge;
    QByteArrayList space; // Where the credentials go unasked (RFC 7617, 2.2; RFC 7616, 3.3).
};

} // namespace Http
