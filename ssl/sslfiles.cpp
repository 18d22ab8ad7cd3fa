/*
 * Restricts configuration files to their owner and turns passwords into a storable form. A
 * password is combined with a key stream made from the user's key and a fresh nonce, then kept as
 * a prefix and the Base64 of nonce and result. Recovery splits these again and applies the same
 * stream. The key file is created on first need, and every later recovery depends on it.
 */
#include "ssl/sslfiles.h"

#include "dropin/vdebug.h"
#include "vylcore/vstandarddirs.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace SslFiles {
namespace {

constexpr int debugArea = 7029;
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr auto protectedPrefix = "{protected}"_L1;
constexpr qsizetype keySize = 32;
constexpr qsizetype nonceSize = 16;

// The size must be a multiple of four, since whole words are filled: 32 bytes take 8 words. Any
// remainder would be read from beyond them.
QByteArray randomBytes(qsizetype size)
{
    QList<quint32> words(size / sizeof(quint32));
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
}

// Empty on failure.
QByteArray userKey()
{
    QFile file(locateLocal("config", u"vsslkey"_s));
    // Opening fails if the file exists, so a key in use is never overwritten. The permissions
    // apply from its creation.
    if (file.open(QIODevice::NewOnly, ownerOnly)) {
        // A key cut short would stay, and no password could be kept again.
        const bool written = file.write(randomBytes(keySize)) == keySize && file.flush();
        file.close();
        if (!written) {
            file.remove();
            return {};
        }
    }
    // A pipe in its place would hold the opening until a writer came.
    const bool readable = QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
    const QByteArray key = readable ? file.read(keySize) : QByteArray();
    return key.size() == keySize ? key : QByteArray();
}

// HMAC-SHA256 in counter mode. Applying it twice gives the bytes back.
QByteArray applyKeyStream(QByteArray bytes, const QByteArray& key, const QByteArray& nonce)
{
    QByteArray stream;
    // The stream's length serves as the counter. For 40 bytes, blocks are made at 0 and 32, and
    // the last 24 of the 64 bytes go unused.
    while (stream.size() < bytes.size())
        stream += QMessageAuthenticationCode::hash(
            nonce + QByteArray::number(stream.size()), key, QCryptographicHash::Sha256);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] ^= stream[i];
    return bytes;
}

} // namespace

void addResourceType(bool quiet)
{
    const bool added = VGlobal::dirs()->addResourceType("vssl", u"share/apps/vssl"_s);
    vdDebug(!added && !quiet, debugArea) << "Error adding (vssl, share/apps/vssl)\n";
}

void makePrivate(const QString& configName)
{
    QFile file(locateLocal("config", configName));
    // A new file is private from the start; one that exists already has its permissions narrowed
    // instead.
    if (!file.open(QIODevice::NewOnly, ownerOnly))
        file.setPermissions(ownerOnly);
}

QString protectPassword(const QString& password)
{
    // An empty password needs no key, so none is created for it.
    const QByteArray key = password.isEmpty() ? QByteArray() : userKey();
    if (key.isEmpty())
        return {};
    // A fresh nonce gives equal passwords different stored forms and keeps a key stream from being
    // used twice.
    const QByteArray nonce = randomBytes(nonceSize);
    return protectedPrefix + QString::fromLatin1((nonce + applyKeyStream(password.toUtf8(), key, nonce)).toBase64());
}

QString recoverPassword(const QString& stored)
{
    if (!stored.startsWith(protectedPrefix))
        return stored;
    // The first 16 bytes are the nonce and the rest is the password: 24 decoded bytes hold 8 bytes
    // of UTF-8.
    const QByteArray bytes = QByteArray::fromBase64(stored.mid(protectedPrefix.size()).toLatin1());
    return QString::fromUtf8(applyKeyStream(bytes.mid(nonceSize), userKey(), bytes.left(nonceSize)));
}

} // namespace SslFiles
