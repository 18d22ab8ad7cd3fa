// Reads and writes the dates of Internet protocols (RFC 822, 850, 1123 and 2822).
#pragma once

#include <QByteArray>
#include <QString>

// Times are seconds since 1970-01-01 00:00 UTC; offsets are minutes east of Greenwich.
class VRFCDate {
public:
    // 0 when the text is no date, and at least 1 when it is one.
    static qint64 parseDate(const QString& text);

    static int localUTCOffset();
    static QByteArray rfc2822DateString(qint64 time, int utcOffset = localUTCOffset());
};

// The month counts from 1. A day beyond the month's end runs on into the next month.
qint64 ymdhms_to_seconds(int year, int month, int day, int hour, int minute, int second);
