// The text transfer encodings of mail and HTTP: base64 and quoted-printable (RFC 2045), and uuencoding.
// Decoding never fails: it skips what does not belong. The QString forms work on Latin-1 bytes.
#pragma once

#include <QByteArray>
#include <QString>

class VCodecs {
public:
    static QByteArray base64Encode(const QByteArray& bytes, bool insertLineFeeds = false);
    static void base64Encode(const QByteArray& bytes, QByteArray& out, bool insertLineFeeds = false);
    static QString base64Encode(const QString& text);
    static QByteArray base64Decode(const QByteArray& encoded);
    static void base64Decode(const QByteArray& encoded, QByteArray& out);
    static QString base64Decode(const QString& encoded);

    static QByteArray quotedPrintableEncode(const QByteArray& bytes, bool useCRLF = true);
    static QByteArray quotedPrintableDecode(const QByteArray& encoded);

    // Writes the data lines alone, without "begin" and "end".
    static QByteArray uuencode(const QByteArray& bytes);
    static void uuencode(const QByteArray& bytes, QByteArray& out);
    static QString uuencode(const QString& text);
    static QByteArray uudecode(const QByteArray& encoded);
    static void uudecode(const QByteArray& encoded, QByteArray& out);
    static QString uudecode(const QString& encoded);

    static QString encodeString(const QString& text) { return base64Encode(text); }
    static QString decodeString(const QString& encoded) { return base64Decode(encoded); }
};
