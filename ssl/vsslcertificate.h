// An X.509 certificate and the outcomes of validating one. Without an engine every certificate is empty.
#pragma once

#include "ssl/vopensslproxy.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class VSSLCertificate {
public:
    // The numbers are written out, so that inserting an outcome does not shift the values of the
    // others.
    enum VSSLValidation : int {
        Unknown = 0,
        Valid = 1,
        NoRootFiles = 2,
        WrongPurpose = 3,
        UnreadableRootFiles = 4,
        UnknownAuthority = 5,
        Expired = 6,
        SelfSigned = 7,
        UnusableRootFiles = 8,
        NoEngine = 9,
        Revoked = 10,
    };

    VSSLCertificate();
    // Gives null for any text, so test the result before using it. The policy cache leaves out
    // entries whose certificate is null.
    static std::unique_ptr<VSSLCertificate> fromString(const QByteArray& /*base64*/) { return nullptr; }
    // Never null, which the policy cache relies on when it dereferences its entries.
    std::unique_ptr<VSSLCertificate> replicate() const { return std::make_unique<VSSLCertificate>(); }

    void setCert(X509* /*handle*/) {}
    X509* getCert() const { return nullptr; }

    QString getSubject() const { return QStringLiteral(""); }
    QString getIssuer() const { return QStringLiteral(""); }
    QString getNotBefore() const { return {}; }
    QString getNotAfter() const { return {}; }
    // Both dates are the moment of the call, so two calls can give different values.
    QDateTime getQDTNotBefore() const { return QDateTime::currentDateTime(); }
    QDateTime getQDTNotAfter() const { return QDateTime::currentDateTime(); }

    // The two functions below go through this one and follow any change to it. NoEngine is not
    // Valid, so isValid gives false.
    VSSLValidation validate() const { return NoEngine; }
    VSSLValidation revalidate() const { return validate(); }
    bool isValid() const { return validate() == Valid; }
    static VSSLValidation processError(int /*engineError*/) { return Unknown; }
    static QString verifyText(VSSLValidation result);

    QByteArray toDer() const { return {}; }
    // One unbroken line of Base64 without markers; toPem adds those and the line breaks.
    QString toString() const { return QString::fromLatin1(toDer().toBase64()); }
    QByteArray toPem() const;
    QByteArray toNetscape() const { return {}; }
    QString toText() const { return {}; }

    // Certificates are equal if their DER bytes are. These are empty here, so any two compare
    // equal, including a copy made by replicate.
    bool operator==(const VSSLCertificate& other) const { return toDer() == other.toDer(); }
};

enum class VSSLKeyType { Rsa, Dsa };

class VSSLCertificateFactory {
public:
    static std::unique_ptr<VSSLCertificate> generateSelfSigned(VSSLKeyType /*type*/) { return nullptr; }
};
