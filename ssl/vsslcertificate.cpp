/*
 * Gives validation results a text for the user and wraps a certificate's Base64 form as PEM.
 */
#include "ssl/vsslcertificate.h"

#include "dropin/vlocale.h"
#include "ssl/sslfiles.h"

VSSLCertificate::VSSLCertificate()
{
    // Each new certificate registers the type again, so the debug line about a repeated
    // registration is kept quiet.
    SslFiles::addResourceType(true);
}

QString VSSLCertificate::verifyText(VSSLValidation result)
{
    switch (result) {
    case Valid:
        return i18n("The certificate is valid.");
    case NoRootFiles:
    case UnreadableRootFiles:
    case UnusableRootFiles:
        return i18n("Certificate signing authority root files could not be found so the certificate is not verified.");
    case UnknownAuthority:
        return i18n("Certificate signing authority is unknown or invalid.");
    case Expired:
        return i18n("Certificate has expired.");
    case SelfSigned:
        return i18n("Certificate is self-signed and thus may not be trustworthy.");
    case NoEngine:
        return i18n("SSL support was not found.");
    case Revoked:
        return i18n("Certificate has been revoked.");
    // Takes in Unknown, WrongPurpose and any number outside the enumeration.
    default:
        return i18n("The certificate is invalid.");
    }
}

QByteArray VSSLCertificate::toPem() const
{
    constexpr qsizetype lineLength = 64;
    const QByteArray text = toString().toLatin1();
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    // Cuts the text into lines of 64 characters: 100 characters give lines of 64 and 36. An empty
    // certificate gives just the two marker lines.
    for (qsizetype offset = 0; offset < text.size(); offset += lineLength)
        pem += text.mid(offset, lineLength) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}
