// Guessing a MIME type from contents. It recognises nothing.
#pragma once

#include <QByteArray>
#include <QString>

class VMimeMagicResult {
public:
    QString mimeType() const { return {}; }
};

class VMimeMagic {
public:
    static VMimeMagic* self()
    {
        static VMimeMagic magic;
        return &magic;
    }

    const VMimeMagicResult* findBufferFileType(const QByteArray& /* data */, const QString& /* fileName */) const
    {
        return nullptr;
    }
};
