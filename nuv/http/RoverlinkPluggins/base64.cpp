#include "nuv/http/RoverlinkPluggins/base64.h"

#include <QByteArray>

#include <cstring>

char* base64_encode_string(const char* bytes, unsigned length)
{
    return ::strdup(QByteArray::fromRawData(bytes, length).toBase64().constData());
}

char* base64_encode_line(const char* text)
{
    return base64_encode_string(text, static_cast<unsigned>(std::strlen(text)));
}
