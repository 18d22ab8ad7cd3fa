/*
 * Converts between time values, calendar fields and text. Reading starts at brokenDown(), which
 * leaves the zone rules to the C library; fieldsOf(), formatTime() and localOffset() build on it.
 * The way back is timeFrom(), which adds up the fields as if they were UTC, shifts a local reading
 * with localToUtc() and cuts off at the valid range with timeClip(). NaN stands for an invalid
 * time and passes through the arithmetic, so most steps need no check of their own.
 */
#include "oxa/builtins/datetime.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include <QDateTime>

namespace Oxa {

namespace {

constexpr double msPerSecond = 1000;
constexpr double msPerMinute = 60 * msPerSecond;
constexpr double msPerHour = 60 * msPerMinute;
constexpr double msPerDay = 24 * msPerHour;
constexpr double maxTime = 1e8 * msPerDay;
constexpr double maxYear = 1e6; // Beyond every valid time, and safe as an int.
constexpr int tmBaseYear = 1900;

// How far the local clock is ahead of UTC at that time.
double localOffset(double time)
{
    const std::optional<std::tm> local = brokenDown(time, Zone::Local);
    return local ? double(local->tm_gmtoff) * msPerSecond : NaN;
}

// A clock reading that a change of offset skips or repeats is read with the offset before the change.
double localToUtc(double local)
{
    // The offsets a day earlier and a day later differ only around a change. Say the clock goes
    // from +1 h to +2 h at 02:00: the skipped 02:30 matches neither offset, so it is read with +1
    // h as 01:30 UTC, which shows as 03:30. The reading 03:30 fits only +2 h and gives 01:30 UTC
    // as well.
    const double before = localOffset(local - msPerDay);
    const double after = localOffset(local + msPerDay);
    const bool isAfterChange
        = before != after && localOffset(local - before) != before && localOffset(local - after) == after;
    return local - (isAfterChange ? after : before);
}

double startOfMonth(double year, double month)
{
    // Rounding down also handles negative months: month -1 gives -1 extra years and month 11,
    // December of the year before. Month 14 becomes March of the next year.
    const double extraYears = std::floor(month / 12);
    // Written as a negation so that NaN is caught too, before the conversions to int.
    if (!(std::abs(year) < maxYear && std::abs(extraYears) < maxYear))
        return NaN;
    std::tm start {};
    start.tm_year = int(year + extraYears) - tmBaseYear;
    start.tm_mon = int(month - 12 * extraYears);
    start.tm_mday = 1;
    const std::time_t seconds = timegm(&start);
    // timegm() reports failure as -1. No month starts one second before 1970, so the value can't
    // be a real result here.
    return seconds == -1 ? NaN : double(seconds) * msPerSecond;
}

double readWholeNumber(const UString& text)
{
    bool isWhole = false;
    const uint32_t value = text.toULong(&isWhole);
    // Empty or blank text is refused here, whatever toULong() reports for it.
    return isWhole && !std::ranges::all_of(text.view(), isNumberSpace) ? value : NaN;
}

} // namespace

double currentTime()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

double timeClip(double time)
{
    // NaN fails the comparison and stays NaN. Adding 0.0 turns a negative zero into zero, as for
    // -0.5.
    return std::abs(time) <= maxTime ? std::trunc(time) + 0.0 : NaN;
}

std::optional<std::tm> brokenDown(double time, Zone zone)
{
    // Twice the valid range leaves room for local readings near the limit and for the day that
    // localToUtc() looks to either side. The negation also stops NaN before the integer
    // conversion.
    if (!(std::abs(time) <= 2 * maxTime))
        return std::nullopt;
    // Rounds down, not towards zero: -1 ms belongs to the last second of 1969.
    const auto seconds = std::time_t(std::floor(time / msPerSecond));
    std::tm fields {};
    if (!(zone == Zone::Utc ? gmtime_r(&seconds, &fields) : localtime_r(&seconds, &fields)))
        return std::nullopt;
    return fields;
}

DateFields fieldsOf(double time, Zone zone)
{
    const std::optional<std::tm> tm = brokenDown(time, zone);
    if (!tm)
        return { NaN, NaN, NaN, NaN, NaN, NaN, NaN };
    // std::tm has no milliseconds, so they are what remains above the whole second: for -1 it is
    // -1 + 1000 = 999.
    return { double(tm->tm_year + tmBaseYear), double(tm->tm_mon), double(tm->tm_mday), double(tm->tm_hour),
        double(tm->tm_min), double(tm->tm_sec), time - std::floor(time / msPerSecond) * msPerSecond };
}

double timeFrom(DateFields fields, Zone zone)
{
    for (double& field : fields)
        field = std::trunc(field);
    // Days are added as plain milliseconds, so day 0 is the last day of the month before.
    const double day = startOfMonth(fields[Year], fields[Month]) + (fields[DayOfMonth] - 1) * msPerDay;
    const double time = day + fields[Hours] * msPerHour + fields[Minutes] * msPerMinute + fields[Seconds] * msPerSecond
        + fields[Milliseconds];
    // The zone comes first, because the limit applies to the UTC time.
    return timeClip(zone == Zone::Utc ? time : localToUtc(time));
}

double fullYear(double year)
{
    // Truncating first makes 99.9 count as 99, and so as 1999.
    year = std::trunc(year);
    return year >= 0 && year <= 99 ? year + tmBaseYear : year;
}

UString formatTime(double time, Zone zone, const char* pattern, TextLocale locale)
{
    // Created once and kept. If that fails, the text below follows the process's current locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::optional<std::tm> fields = brokenDown(time, zone);
    if (!fields)
        return "Invalid Date";
    // The wide form takes the names from the time locale as characters, whatever byte encoding that locale has.
    const std::wstring widePattern(pattern, pattern + std::strlen(pattern));
    wchar_t text[256];
    // The size is 0 when the text doesn't fit the buffer, which gives an empty string.
    const size_t size = locale == TextLocale::C && cLocale
        ? wcsftime_l(text, std::size(text), widePattern.c_str(), &*fields, cLocale)
        : std::wcsftime(text, std::size(text), widePattern.c_str(), &*fields);
    return QString::fromWCharArray(text, qsizetype(size));
}

double parseDate(const UString& text)
{
    const int firstSlash = text.find("/");
    const int secondSlash = text.find("/", firstSlash + 1);
    if (secondSlash < 0) {
        std::fprintf(stderr, "Oxa::parseDate parsing for this format isn't implemented\n%s", text.ascii().constData());
        return NaN;
    }
    const double month = readWholeNumber(text.substr(0, firstSlash));
    const double day = readWholeNumber(text.substr(firstSlash + 1, secondSlash - firstSlash - 1));
    const double year = readWholeNumber(text.substr(secondSlash + 1));
    // Months count from 0 here, so "3/4/99" becomes { 1999, 2, 4 }, 4 March 1999. A part that is
    // no whole number is NaN and makes the whole result NaN.
    return timeFrom({ fullYear(year), month - 1, day }, Zone::Local);
}

} // namespace Oxa
