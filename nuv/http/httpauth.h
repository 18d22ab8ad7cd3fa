// The Basic and Digest schemes of RFC 2617: reading challenges and writing their answers. All text is Latin-1.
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

    QString realm() const { return QString::fromLatin1(parameters.value("realm")); }
    bool isStale() const;

    AuthScheme scheme = AuthScheme::None;
    QByteArray text; // What follows the scheme's name.
    QHash<QByteArray, QByteArray> parameters; // Under their names in lower case.
};

// What a Digest answer vouches for.
struct RequestSummary {
    QByteArray method;
    QByteArray target; // Exactly as in the request line.
    QByteArray body;
};

// Credentials, and the challenge that they answer.
struct Login {
    // The value of the authorization header; empty without a challenge.
    QByteArray authorization(const RequestSummary& request) const;
    // An empty password counts, a null one does not.
    bool hasCredentials() const { return !user.isEmpty() && !password.isNull(); }

    QString user;
    QString password;
    Challenge challenge;
};

} // namespace Http
