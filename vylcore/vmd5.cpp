/*
 * Computes MD5 digests of strings, byte arrays and files on top of QCryptographicHash. The
 * update() overloads all end in the one that takes a pointer and a length, and finalize() stores
 * the result in m_digest. A digest that is not empty is itself the mark of a finalized object:
 * from then on input is refused until reset(). The checks acceptsInput() and hasDigest() also
 * record an error when a call comes at the wrong time.
 */
#include "vylcore/vmd5.h"

#include <QByteArrayView>

#include <algorithm>

VMD5::VMD5(const char* text)
    : VMD5(QByteArray(text))
{
}

VMD5::VMD5(const QByteArray& bytes)
{
    update(bytes);
    finalize();
}

VMD5::VMD5(const QString& latin1Text)
    : VMD5(latin1Text.toLatin1())
{
}

VMD5::VMD5(FILE* file)
{
    update(file, true);
    finalize();
}

void VMD5::update(const char* bytes, qsizetype length)
{
    if (acceptsInput())
        m_hash.addData(length < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes, length));
}

void VMD5::update(const QByteArray& bytes)
{
    // Passing the size lets zero bytes within the data be hashed too.
    update(bytes.constData(), bytes.size());
}

void VMD5::update(const QString& latin1Text)
{
    update(latin1Text.toLatin1());
}

void VMD5::update(FILE* file, bool closeFile)
{
    if (!acceptsInput())
        return;
    char buffer[1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file))
        update(buffer, static_cast<qsizetype>(count));
    // Must be asked before fclose(), after which the stream may not be used. fread() returns 0
    // both at the end and on an error, and only feof() tells them apart.
    const bool readToEnd = std::feof(file);
    if (closeFile && std::fclose(file) != 0)
        m_error = Error::CannotCloseFile;
    if (!readToEnd)
        m_error = Error::CannotReadFile;
}

void VMD5::finalize()
{
    if (acceptsInput())
        m_digest = m_hash.result();
}

void VMD5::reset()
{
    m_hash.reset();
    m_digest.clear();
    m_error = Error::None;
}

QByteArray VMD5::rawDigest()
{
    return hasDigest() && m_error == Error::None ? m_digest : QByteArray();
}

QByteArray VMD5::hexDigest()
{
    return hasDigest() && m_error == Error::None ? m_digest.toHex() : QByteArray();
}

void VMD5::rawDigest(char* buffer)
{
    if (hasDigest())
        std::copy_n(m_digest.constData(), rawDigestSize, buffer);
}

void VMD5::hexDigest(char* buffer)
{
    if (hasDigest())
        qstrcpy(buffer, m_digest.toHex().constData());
}

bool VMD5::verify(const char* digest, DigestType type) const
{
    if (!isFinalized() || m_error != Error::None)
        return false;
    // The raw form compares exactly 16 bytes, zeros included, so the caller must supply that many.
    // The hexadecimal form is compared with lower-case digits, case included.
    return type == DigestType::Raw ? m_digest == QByteArray(digest, rawDigestSize) : m_digest.toHex() == digest;
}

bool VMD5::verify(const QByteArray& bytes, const char* digest, DigestType type)
{
    reset();
    update(bytes);
    finalize();
    return verify(digest, type);
}

bool VMD5::verify(const QString& latin1Text, const char* digest, DigestType type)
{
    return verify(latin1Text.toLatin1(), digest, type);
}

bool VMD5::verify(FILE* file, const char* digest, DigestType type)
{
    reset();
    update(file);
    finalize();
    return verify(digest, type);
}

bool VMD5::acceptsInput()
{
    if (isFinalized())
        m_error = Error::AlreadyFinalized;
    return !isFinalized();
}

bool VMD5::hasDigest()
{
    if (!isFinalized())
        m_error = Error::NotFinalized;
    return isFinalized();
}
