// An MD5 digest (RFC 1321): fed in any number of pieces, finalized once, then read or compared.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdio>

class VMD5 {
public:
    enum class DigestType { Raw, Hex };
    // An error stays until reset().
    enum class Error { None, AlreadyFinalized, NotFinalized, CannotReadFile, CannotCloseFile };

    static constexpr int rawDigestSize = 16;

    VMD5() = default;
    // These feed their argument and finalize at once. The file is closed.
    explicit VMD5(const char* text);
    explicit VMD5(const QByteArray& bytes);
    explicit VMD5(const QString& latin1Text);
    explicit VMD5(FILE* file);

    void update(const char* bytes, qsizetype length = -1); // -1: up to the terminating zero.
    void update(const QByteArray& bytes);
    void update(const QString& latin1Text);
    void update(FILE* file, bool closeFile = false);
    void finalize();
    void reset();

    Error error() const { return m_error; }

    // Null before finalize() and after any error. Hexadecimal digits are in lower case.
    QByteArray rawDigest();
    QByteArray hexDigest();
    // These fill 16 and 33 bytes, and write nothing before finalize().
    void rawDigest(char* buffer);
    void hexDigest(char* buffer);

    bool verify(const char* digest, DigestType type) const;
    // These start afresh with the given input. The file stays open.
    bool verify(const QByteArray& bytes, const char* digest, DigestType type);
    bool verify(const QString& latin1Text, const char* digest, DigestType type);
    bool verify(FILE* file, const char* digest, DigestType type);

private:
    bool isFinalized() const { return !m_digest.isEmpty(); }
    bool acceptsInput();
    bool hasDigest();

    QCryptographicHash m_hash { QCryptographicHash::Md5 };
    QByteArray m_digest;
    Error m_error = Error::None;
};
