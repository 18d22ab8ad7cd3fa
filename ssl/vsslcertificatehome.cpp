/*
 * Stores client certificates in one configuration file and the choice of which to send in another.
 * A choice holds only a certificate's name, for one host or for the default group, so finding a
 * certificate takes two steps: read the name, then open the container filed under it. Each
 * operation opens its own configuration object, and nothing is kept in memory between calls. A
 * chosen certificate must therefore also have been added under the same name.
 */
#include "ssl/vsslcertificatehome.h"

#include "dropin/vconfig.h"
#include "ssl/sslfiles.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr auto certificatesFile = "vsslcertificates"_L1;
constexpr auto containerKey = "PKCS12Base64"_L1;
constexpr auto passwordKey = "Password"_L1;

constexpr auto choicesFile = "vsslauthmap"_L1;
constexpr auto defaultGroup = "<default>"_L1;
constexpr auto hostNameKey = "certificate"_L1;
constexpr auto defaultNameKey = "defaultCertificate"_L1;
constexpr auto sendKey = "send"_L1;
constexpr auto promptKey = "prompt"_L1;

// Host groups and the default group keep the name under different keys, so the caller passes the
// key. Reading must use the same pair of group and key.
void writeChoice(const QString& group, const QString& nameKey, const QString& name, bool send, bool prompt)
{
    VConfig config(choicesFile, false, false);
    config.setGroup(group);
    config.writeEntry(nameKey, name);
    config.writeEntry(sendKey, send);
    config.writeEntry(promptKey, prompt);
}

QString readChoice(const QString& group, const QString& nameKey, bool* send, bool* prompt)
{
    VConfig config(choicesFile, true, false);
    config.setGroup(group);
    // Either pointer may be null if the caller has no use for that flag.
    if (send)
        *send = config.readBoolEntry(sendKey);
    if (prompt)
        *prompt = config.readBoolEntry(promptKey);
    return config.readEntry(nameKey);
}

// No password means that the stored one is used. An empty string is a password in its own right
// and is tried as given.
VSSLCertificateHome::Container openContainer(const QString& name, const std::optional<QString>& password)
{
    VConfig config(certificatesFile, true, false);
    // An empty name is what a look-up gives when a host is not to be sent a certificate, and it
    // ends here as null.
    if (name.isEmpty() || !config.hasGroup(name))
        return nullptr;
    config.setGroup(name);
    return VSSLPKCS12::fromString(config.readEntry(containerKey),
        password ? *password : SslFiles::recoverPassword(config.readEntry(passwordKey)));
}

} // namespace

QStringList VSSLCertificateHome::getCertificateList()
{
    QStringList names = VConfig(certificatesFile, true, false).groupList();
    // This group is not the name of a certificate, so it is kept out of the list.
    names.removeAll(defaultGroup);
    return names;
}

void VSSLCertificateHome::addCertificate(const VSSLPKCS12* container, const QString& passwordToStore)
{
    if (!container)
        return;
    // Must come before the entries are written, so that the container and password go into a file
    // that is already private.
    SslFiles::makePrivate(certificatesFile);
    VConfig config(certificatesFile, false, false);
    config.setGroup(container->name());
    config.writeEntry(containerKey, container->toString());
    // An empty password is stored as an empty entry, and so is one for which no key can be had.
    config.writeEntry(passwordKey, SslFiles::protectPassword(passwordToStore));
}

bool VSSLCertificateHome::addCertificate(const QString& fileName, const QString& password, bool storePassword)
{
    const Container container = VSSLPKCS12::loadCertFile(fileName, password);
    // A failed load gives null, which the other overload ignores. Without storePassword the
    // container is still added, but with an empty password entry.
    addCertificate(container.get(), storePassword ? password : QString());
    // Tells whether the file could be loaded, not whether the entry was written.
    return container != nullptr;
}

VSSLCertificateHome::Container VSSLCertificateHome::getCertificateByName(const QString& name, const QString& password)
{
    return openContainer(name, password);
}

VSSLCertificateHome::Container VSSLCertificateHome::getCertificateByName(const QString& name)
{
    return openContainer(name, std::nullopt);
}

VSSLCertificateHome::Container VSSLCertificateHome::getCertificateByHost(
    const QString& host, const QString& password, bool* send, bool* prompt)
{
    // The flags are filled in even if no certificate is found, so the caller can still read the
    // choice.
    return getCertificateByName(getDefaultCertificateName(host, send, prompt), password);
}

VSSLCertificateHome::Container VSSLCertificateHome::getDefaultCertificate(
    const QString& password, bool* send, bool* prompt)
{
    return getCertificateByName(getDefaultCertificateName(send, prompt), password);
}

VSSLCertificateHome::Container VSSLCertificateHome::getDefaultCertificate(bool* send, bool* prompt)
{
    return getCertificateByName(getDefaultCertificateName(send, prompt));
}

void VSSLCertificateHome::setDefaultCertificate(const QString& name, const QString& host, bool send, bool prompt)
{
    writeChoice(host, hostNameKey, name, send, prompt);
}

void VSSLCertificateHome::setDefaultCertificate(
    const VSSLPKCS12* container, const QString& host, bool send, bool prompt)
{
    // A null container leaves the previous choice as it was.
    if (container)
        setDefaultCertificate(container->name(), host, send, prompt);
}

QString VSSLCertificateHome::getDefaultCertificateName(const QString& host, bool* send, bool* prompt)
{
    // The flag is needed here even if the caller passes null. For a host with the name "work" and
    // sending off, the result is empty.
    bool sends = false;
    const QString name = readChoice(host, hostNameKey, &sends, prompt);
    if (send)
        *send = sends;
    return sends ? name : QString();
}

void VSSLCertificateHome::setDefaultCertificate(const QString& name, bool send, bool prompt)
{
    writeChoice(defaultGroup, defaultNameKey, name, send, prompt);
}

void VSSLCertificateHome::setDefaultCertificate(const VSSLPKCS12* container, bool send, bool prompt)
{
    if (container)
        setDefaultCertificate(container->name(), send, prompt);
}

QString VSSLCertificateHome::getDefaultCertificateName(bool* send, bool* prompt)
{
    // Unlike the look-up by host, this gives the name whatever the send flag says, so the caller
    // has to look at the flag.
    return readChoice(defaultGroup, defaultNameKey, send, prompt);
}
