/*
 * Turns date texts from servers into seconds since 1970 and writes such times back with a numeric
 * zone. parseDate() uses 0 for a text that is no date, so real dates at or before the start of
 * 1970 come out as 1. The writing side takes its offset in minutes, or the local zone if none is
 * given.
 */
#include "vylcore/vrfcdate.h"

#include "tests/support/environment.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 moment = 784111777; // 1994-11-06 08:49:37 UTC
// The start of the same day, 31777 seconds before the moment above.
constexpr qint64 midnight = 784080000;

TEST(RfcDate, ReadsTheFormsThatServersSend)
{
    // A zone east of Greenwich is subtracted and one west of it added, so -0530 adds 19800
    // seconds. The unknown name CET counts as UTC. The 31st of September runs on into the 1st of
    // October, 36 days before the 6th of November. Of the years with two digits, 49 is 2049 and 50
    // is 1950, which lies before 1970 and gives 1.
    const struct {
        const char* text;
        qint64 time;
    } cases[] = {
        { "Sun, 06 Nov 1994 08:49:37 GMT", moment },
        { "Sunday, 06-Nov-94 08:49:37 GMT", moment },
        { "Sun Nov  6 08:49:37 1994", moment },
        { "sun nov 06 08:49:37 1994 GMT", moment },
        { "Nov 6 08:49:37 1994 +0100", moment - 3600 },
        { "Wed Jan  1 00:00:00 2031", 1924992000 },
        { "6 NOVEMBER 1994 08:49:37", moment },
        { "06 Nov 1994 08:49:37 -0530", 784131577 },
        { "06 Nov 1994 08:49:37 +0100", moment - 3600 },
        { "06 Nov 1994 08:49:37 pdt", moment + 7 * 3600 },
        { "06 Nov 1994 08:49:37 CET", moment },
        { "06 Nov 1994 08:49 GMT", moment - 37 },
        { "06 Nov 1994", midnight },
        { "31 Sep 1994", midnight - 36 * 86400 },
        { "01 Jan 2040", 2208988800 },
        { "Fri, 31 Dec 9999 23:59:59 GMT", 253402300799 },
        { "01 Jan 49", 2493072000 },
        { "01 Jan 50", 1 },
        { "01 Jan 1970 00:00:00 GMT", 1 },
        { "01 Jan 1970 00:00:30 +0100", 30 },
        { "01 Jan 1970 00:30:00 +0100", 1 },
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(VRFCDate::parseDate(text), time) << text;
}

TEST(RfcDate, GivesZeroForWhatIsNoDate)
{
    // 4294967302 and 4294969290 are 2^32 plus 6 and plus 1994. Kept in 32 bits they would wrap
    // round to a valid day and year, so they test that overflow is refused.
    for (const char* text :
        { "", "nodate", "0", "6", "6 No", "6 Nov", "32 Nov 1994", "4294967302 Nov 1994", "06 anf 1994", "06 Nov 1899",
            "06 Nov 10000", "06 Nov 4294969290", "06 Nov 1994 08:49", "06 Nov 1994 24:00:00", "06 Nov 1994 08:60:00",
            "06 Nov 1994 08:49:60", "06 Nov 1994 08:49:37 +9960", "Sun Nov  6 08:49 1994", "Sun Nov 32 08:49:37 1994",
            "Sun Nov  6 08:49:37", "Sun Nov  6 24:49:37 1994", "Sun Nox  6 08:49:37 1994", "Sun Nov  6 08:49:37 1899" })
        EXPECT_EQ(VRFCDate::parseDate(text), 0) << text;
}

TEST(RfcDate, WritesDatesWithANumericZone)
{
    EXPECT_EQ(VRFCDate::rfc2822DateString(0, 0), "Thu, 01 Jan 1970 00:00:00 +0000");
    // 600 minutes are ten hours, so the hour is written as 18. The clock time is that of the zone,
    // not UTC.
    EXPECT_EQ(VRFCDate::rfc2822DateString(moment, 600), "Sun, 06 Nov 1994 18:49:37 +1000");
    EXPECT_EQ(VRFCDate::rfc2822DateString(moment, -330), "Sun, 06 Nov 1994 03:19:37 -0530");
}

TEST(RfcDate, WritesTheLocalZoneByDefault)
{
    // POSIX counts zones west of Greenwich as positive, so 3:30 here means -0330 and 08:49:37
    // becomes 05:19:37. The variable holds for the whole process and is removed again for later
    // tests.
    qputenv("TZ", "NST3:30");
    EXPECT_EQ(VRFCDate::rfc2822DateString(moment), "Sun, 06 Nov 1994 05:19:37 -0330");
    qunsetenv("TZ");
}

} // namespace
