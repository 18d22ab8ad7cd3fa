/*
 * Turns the date formats of mail and HTTP headers into seconds since 1970 and writes such dates
 * back out. A DateReader walks once through a lower-case copy of the text, each step starting
 * where the one before it stopped, and fills in the fields that ymdhms_to_seconds() combines.
 * Parsing tries the day-first form and then, with a new reader, the asctime form.
 */
#include "vylcore/vrfcdate.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view monthNames[]
    = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };

// Offsets are in minutes east of UTC, so "est" at -300 is five hours behind.
constexpr struct {
    std::string_view name;
    int offset;
} namedZones[] = {
    { "ut", 0 },
    { "gmt", 0 },
    { "est", -300 },
    { "edt", -240 },
    { "cst", -360 },
    { "cdt", -300 },
    { "mst", -420 },
    { "mdt", -360 },
    { "pst", -480 },
    { "pdt", -420 },
};

constexpr int firstYear = 1900;
// Servers that mean a cookie or a page to last for ever send the last day of 9999.
constexpr int lastYear = 9999;
constexpr int largestNumericZone = 9959;

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool isSpace(char character)
{
    return character == ' ' || (character >= '\t' && character <= '\r');
}

// Reads "[weekday,] day month year [hour:minute[:second] [zone]]", with blanks or hyphens within the date (RFC 1123
// and RFC 850), or the asctime form "weekday month day hour:minute:second year" (RFC 2616, 3.3.1).
class DateReader {
public:
    explicit DateReader(const QString& text)
        : m_text(text.toLatin1().toLower())
        , m_position(m_text.constData())
    {
    }

    enum class Form { DayFirst, Asctime };

    std::optional<qint64> read(Form form)
    {
        if (!(form == Form::DayFirst ? readDayFirst() : readAsctime()))
            return std::nullopt;
        const qint64 time = ymdhms_to_seconds(m_year, m_month, m_day, m_hour, m_minute, m_second);
        // In the first seconds of the epoch, an eastern zone is ignored.
        return m_offset > 0 && m_offset > time ? time : time - m_offset * 60;
    }

private:
    bool readDayFirst() { return readDay() && readMonth() && readYear() && readTime() && readZone(); }

    // The weekday may be missing. In "Fri Mar 7 10:20:30 1997", "fri" is no month, so its letters
    // are passed over and "mar" is tried next.
    bool readAsctime()
    {
        skipSpaces();
        if (!readMonthName()) {
            while (!atEnd() && *m_position >= 'a' && *m_position <= 'z')
                ++m_position;
            skip(',');
            skipSpaces();
            if (!readMonthName())
                return false;
        }
        if (!skipSpace())
            return false;
        skipSpaces();
        if (!readNumber(m_day, 1, 31) || !skipSpace())
            return false;
        skipSpaces();
        if (!readNumber(m_hour, 0, 23) || !skip(':') || !readNumber(m_minute, 0, 59) || !skip(':')
            || !readNumber(m_second, 0, 59) || !skipSpace())
            return false;
        skipSpaces();
        return readYear() && readZone();
    }

    bool readMonthName()
    {
        const auto month = std::find_if(
            std::begin(monthNames), std::end(monthNames), [this](std::string_view name) { return isAt(name); });
        if (month == std::end(monthNames))
            return false;
        m_month = static_cast<int>(month - std::begin(monthNames)) + 1;
        m_position += month->size();
        return true;
    }

    bool readDay()
    {
        // Passes over a weekday of any spelling, with its comma and blanks. If no digit follows,
        // readNumber() yields 0, which is below the least day.
        while (!atEnd() && !isDigit(*m_position))
            ++m_position;
        return readNumber(m_day, 1, 31);
    }

    bool readMonth()
    {
        skip('-');
        skipSpaces();
        if (!readMonthName())
            return false;
        // Passes over the rest of a month written in full, such as the "ember" of "november". The
        // separator is consumed as well; otherwise the hyphen in "6-nov-94" would make the year
        // negative.
        for (; !atEnd(); ++m_position) {
            if (skip('-') || skipSpace())
                return true;
        }
        return false;
    }

    bool readYear()
    {
        if (!readNumber(m_year, 0, lastYear))
            return false;
        // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950.
        if (m_year < 100)
            m_year += m_year < 50 ? 2000 : 1900;
        return m_year >= firstYear;
    }

    bool readTime()
    {
        // A date without a time means midnight UTC, as the time fields and the offset start at
        // zero.
        if (atEnd())
            return true;
        if (!skipSpace() || !readNumber(m_hour, 0, 23) || !skip(':') || !readNumber(m_minute, 0, 59))
            return false;
        return skip(':') ? readNumber(m_second, 0, 59) : skipSpace();
    }

    bool readZone()
    {
        skipSpaces();
        if (isAt("+") || isAt("-")) {
            int zone = 0;
            if (!readNumber(zone, -largestNumericZone, largestNumericZone))
                return false;
            // Division truncates towards zero and the remainder keeps the sign, so both parts
            // agree: +0530 gives 330 minutes and -0330 gives -180 - 30 = -210.
            m_offset = zone / 100 * 60 + zone % 100;
            return true;
        }
        // Only the start of the text is compared, so "utc" matches "ut". An unknown name leaves
        // the offset at 0.
        for (const auto& zone : namedZones) {
            if (isAt(zone.name))
                m_offset = zone.offset;
        }
        return true;
    }

    bool readNumber(int& number, int least, int most)
    {
        char* end = nullptr;
        // Base 10 is given so that "08" is not taken for octal. A number too large for long long
        // is clamped by strtoll() and then fails the range check.
        const long long value = std::strtoll(m_position, &end, 10);
        m_position = end;
        if (value < least || value > most)
            return false;
        number = static_cast<int>(value);
        return true;
    }

    bool atEnd() const { return *m_position == '\0'; }
    bool isAt(std::string_view word) const { return qstrncmp(m_position, word.data(), word.size()) == 0; }
    bool skip(char character) { return advanceIf(*m_position == character); }
    bool skipSpace() { return advanceIf(isSpace(*m_position)); }

    void skipSpaces()
    {
        while (isSpace(*m_position))
            ++m_position;
    }

    bool advanceIf(bool condition)
    {
        if (condition)
            ++m_position;
        return condition;
    }

    // Must stay declared before m_position, which the constructor points into it. Its terminating
    // zero is what stops the scanning loops.
    const QByteArray m_text;
    const char* m_position;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_offset = 0;
};

} // namespace

qint64 VRFCDate::parseDate(const QString& text)
{
    std::optional<qint64> time = DateReader(text).read(DateReader::Form::DayFirst);
    // A fresh reader is needed because the failed attempt has moved the position and may have set
    // some fields.
    if (!time)
        time = DateReader(text).read(DateReader::Form::Asctime);
    // As 0 means failure, a valid date at or before the epoch is reported as 1.
    return time ? std::max<qint64>(*time, 1) : 0;
}

int VRFCDate::localUTCOffset()
{
    return QDateTime::currentDateTime().offsetFromUtc() / 60;
}

QByteArray VRFCDate::rfc2822DateString(qint64 time, int utcOffset)
{
    // The time is shifted by the offset and then formatted as if it were UTC, which prints the
    // local clock time.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time + qint64(utcOffset) * 60, Qt::UTC);
    const int minutes = std::abs(utcOffset);
    // The sign is written separately, so the digits come from the absolute value: -210 gives
    // "-0330".
    const QString zone = QString::asprintf("%c%02d%02d", utcOffset < 0 ? '-' : '+', minutes / 60 % 24, minutes % 60);
    return QLocale::c().toString(local, u"ddd, dd MMM yyyy hh:mm:ss ").append(zone).toLatin1();
}

qint64 ymdhms_to_seconds(int year, int month, int day, int hour, int minute, int second)
{
    // Counting from the first of the month keeps the date valid for QDate even when the month is
    // shorter: 31 April comes out as 1 May.
    const qint64 days = QDate(1970, 1, 1).daysTo(QDate(year, month, 1)) + day - 1;
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}
