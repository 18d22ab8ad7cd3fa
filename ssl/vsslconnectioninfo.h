// The cipher of a secured connection.
#pragma once

#include <QString>

// Holds the cipher's name, texts and bit counts for reading. The strings come out as references
// into this object, so a caller that needs one for longer than the object lives must copy it.
class VSSLConnectionInfo {
public:
    void clean()
    {
        m_cipherUsedBits = m_cipherBits = 0;
        m_cipher = QStringLiteral("");
    }

    int getCipherUsedBits() const { return m_cipherUsedBits; }
    int getCipherBits() const { return m_cipherBits; }
    const QString& getCipher() const { return m_cipher; }
    const QString& getCipherDescription() const { return m_cipherDescription; }
    const QString& getCipherVersion() const { return m_cipherVersion; }

private:
    int m_cipherUsedBits = 0;
    int m_cipherBits = 0;
    QString m_cipher;
    QString m_cipherDescription;
    QString m_cipherVersion;
};
