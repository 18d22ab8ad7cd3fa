// The names and values of a form's submission, and their two encodings.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QTextCodec;

namespace DOM {

inline constexpr char defaultFormBoundary[] = "----------0xMiReLbOuNdArY";

// The bytes of the text, up to its first null character.
QByteArray fixUpfromUnicode(const QTextCodec* codec, const QString& text);
// Escapes a name or value for a query. Every line ends in CR LF.
QByteArray encodeCString(const QByteArray& bytes);
// Unlike QString::trimmed(), this keeps no-break spaces.
QString stripWhiteSpace(const QString& text);

class FormDataList {
public:
    // UTF-8 stands in for UTF-16 and UTF-32, which servers do not expect.
    FormDataList(const QTextCodec* codec, bool multipart);

    bool isMultipart() const { return m_multipart; }

    // Names lose the white space at their ends.
    void append(const QString& name, const QString& value);
    // The path is empty when no file is chosen.
    void appendFile(const QString& name, const QString& path, const QByteArray& content);

    QByteArray urlEncoded() const;
    // The default boundary, made longer if the data contains it.
    QByteArray unusedBoundary() const;
    QByteArray multipartEncoded(const QByteArray& boundary) const;

private:
    struct Entry {
        QByteArray name;
        QByteArray value;
        std::optional<QByteArray> fileName;
    };

    const QTextCodec* m_codec;
    bool m_multipart;
    std::vector<Entry> m_entries;
};

} // namespace DOM
