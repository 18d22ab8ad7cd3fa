// The text work that requests and responses share: header tokens, numbers, and the forms in which URLs leave a slave.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

class VURL;

namespace Http {

bool isControl(QChar character);
// Keeps a value from ending its header line and starting another. Tabs stay.
QByteArray withoutControls(QByteArray text);
// Percent-encodes blanks, control characters and what is not ASCII.
QByteArray escapeUnprintable(QByteArrayView text);
// Percent-encodes only what is not ASCII: a header value that holds a URL among other words keeps its blanks.
QByteArray escapeBeyondAscii(QByteArrayView text);

// The items of a comma-separated value, trimmed and in lower case, without the empty ones.
QByteArrayList splitTokens(const QByteArray& value);
// The digits that the text begins with. A number too large for 64 bits gives the largest that fits.
std::optional<qint64> leadingNumber(QByteArrayView text, int base = 10);

// Whether the two lead to one server: the same scheme, host and port.
bool isSameServer(const VURL& a, const VURL& b);
// A Location or other reference that a server has sent, resolved against the request's URL. Its bytes are escaped,
// so that the server gets the same ones back whatever their encoding.
VURL resolveReference(const VURL& requestURL, QByteArrayView reference);

// For error texts and other processes.
QString textWithoutPassword(VURL url);
// What a server may learn of the page that a request comes from; empty for any page that is not an http one.
QByteArray refererValue(const QString& pageURL);

} // namespace Http
