// A PKCS #12 container: a client certificate with its private key. Without an engine none can be read or written.
#pragma once

#include "ssl/vsslcertificate.h"

#include <QString>

#include <memory>

class VSSLPKCS12 {
public:
    virtual ~VSSLPKCS12() = default;

    static std::unique_ptr<VSSLPKCS12> fromString(const QString& /*base64*/, const QString& /*password*/)
    {
        return nullptr;
    }
    static std::unique_ptr<VSSLPKCS12> loadCertFile(const QString& /*fileName*/, const QString& /*password*/)
    {
        return nullptr;
    }

    void setCert(PKCS12* /*handle*/) {}
    bool parse(const QString& /*password*/) { return false; }
    bool changePassword(const QString& /*oldPassword*/, const QString& /*newPassword*/) { return false; }
    bool toFile(const QString& /*fileName*/) const { return false; }
    QString toString() const { return {}; }

    EVP_PKEY* getPrivateKey() const { return nullptr; }
    VSSLCertificate* getCertificate() const { return m_certificate.get(); }

    VSSLCertificate::VSSLValidation validate() const
    {
        return m_certificate ? m_certificate->validate() : VSSLCertificate::NoEngine;
    }
    VSSLCertificate::VSSLValidation revalidate() const
    {
        return m_certificate ? m_certificate->revalidate() : VSSLCertificate::NoEngine;
    }
    bool isValid() const { return validate() == VSSLCertificate::Valid; }
    QString name() const { return m_certificate ? m_certificate->getSubject() : QString(); }

private:
    std::unique_ptr<VSSLCertificate> m_certificate;
};
