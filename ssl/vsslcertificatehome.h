// The user's client certificates ("vsslcertificates") and which of them goes to which host ("vsslauthmap"). Each change
// is on disk when its function returns. The `send` and `prompt` pointers may be null.
#pragma once

#include "ssl/vsslpkcs12.h"

#include <QStringList>

#include <memory>

class VSSLCertificateHome {
public:
    using Container = std::unique_ptr<VSSLPKCS12>;

    VSSLCertificateHome() = delete;

    static QStringList getCertificateList();
    static void addCertificate(const VSSLPKCS12* container, const QString& passwordToStore);
    static bool addCertificate(const QString& fileName, const QString& password, bool storePassword);

    // The forms without a password use the stored one.
    static Container getCertificateByName(const QString& name, const QString& password);
    static Container getCertificateByName(const QString& name);
    static Container getCertificateByHost(const QString& host, const QString& password, bool* send, bool* prompt);
    static Container getDefaultCertificate(const QString& password, bool* send, bool* prompt);
    static Container getDefaultCertificate(bool* send, bool* prompt);

    // The choice for one host. Its name reads as empty while `send` is off.
    static void setDefaultCertificate(const QString& name, const QString& host, bool send, bool prompt);
    static void setDefaultCertificate(const VSSLPKCS12* container, const QString& host, bool send, bool prompt);
    static QString getDefaultCertificateName(const QString& host, bool* send, bool* prompt);

    // The choice for all others.
    static void setDefaultCertificate(const QString& name, bool send, bool prompt);
    static void setDefaultCertificate(const VSSLPKCS12* container, bool send, bool prompt);
    static QString getDefaultCertificateName(bool* send, bool* prompt);
};
