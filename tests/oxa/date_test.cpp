/*
 * Runs scripts against the Date built-in in a fixed time zone, so that local results are the same
 * on every machine. The fixture sets the zone before each test and puts the outer one back
 * afterwards. The cases cover the split between local time and UTC, setters whose values overflow
 * a field, and invalid dates.
 */
#include "tests/oxa/scripttest.h"

#include <ctime>

namespace {

using namespace Test;

class Date : public testing::Test {
protected:
    Date() { setZone("America/New_York"); }
    ~Date() override { setZone(m_outerZone); }

private:
    static void setZone(const QByteArray& zone)
    {
        // A null array means that TZ was not set, which differs from empty. The C library takes up
        // the change through tzset().
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        tzset();
    }

    // Initialized before the constructor body changes TZ, so it holds the outer value.
    QByteArray m_outerZone = qgetenv("TZ");
};

TEST_F(Date, KeepsUtcAndLocalTimeApart)
{
    // On 1 April 2001 the clock skips from 2:00 to 3:00, so 2:30 reads as hour 3. On 28 October
    // 1:30 comes twice, and the first, in daylight time, is taken: 5:30 UTC.
    expectResults({
        { "t = Date.UTC(2050, 0, 1); t + ' ' + new Date(t).toGMTString()",
            "2524608000000 Sat, 01-Jan-2050 00:00:00 GMT" },
        { "[new Date(2001, 0, 1).getTimezoneOffset(), new Date(2001, 6, 1).getTimezoneOffset(), new Date(2001, 0, 2) - "
          "new Date(2001, 0, 1)].join()",
            "300,240,86400000" },
        { "d = new Date(2001, 0, 11); ['' + d, d.toUTCString(), d.toDateString(), d.toTimeString()].join('|')",
            "Thu Jan 11 00:00:00 2001|Thu Jan 11 05:00:00 2001|01/11/01|00:00:00" },
        { "with (new Date(-1)) [getYear(), getUTCFullYear(), getMonth(), getDate(), getDay(), getHours(), "
          "getUTCHours(), getSeconds(), getMilliseconds()].join()",
            "69,1969,11,31,3,18,23,59,999" },
        { "[new Date(2001, 3, 1, 2, 30).getHours(), new Date(2001, 3, 1, 12).getUTCHours(), new Date(2001, 9, 28, 1, "
          "30).getUTCHours()].join()",
            "3,16,5" },
    });
}

TEST_F(Date, SetsFields)
{
    // 32 July becomes 1 August, and the surplus third argument leaves the hour at 9. 2 h 1 min is
    // 7260000 ms, and 365 days more make 31543260000. setYear() revives an invalid date and adds
    // 1900 to 5.
    expectResults({
        { "d = new Date(2001, 0, 11, 5, 6, 7, 8); d.setHours(0, 0, 0, 0) == new Date(2001, 0, 11).getTime()", "true" },
        { "d = new Date(2001, 0, 11, 9); d.setMonth(6, 32, 5); [d.getMonth(), d.getDate(), d.getHours()].join()",
            "7,1,9" },
        { "d = new Date(0); d.setUTCHours(2, 1) + ',' + d.setUTCFullYear(1971)", "7260000,31543260000" },
        { "d = new Date(NaN); d.setYear(1850); y = d.getFullYear(); d.setYear(5); [y, d.getFullYear(), new Date(99, "
          "-1).getFullYear()].join()",
            "1850,1905,1998" },
        { "d = new Date(1234); e = new Date(d); d.setTime(5.9); +d + ',' + +e", "5,1234" },
    });
}

TEST_F(Date, HasInvalidValues)
{
    // 8.64e15 ms is the last valid time, and one more is invalid. A time after the date makes the
    // text unreadable to Date.parse().
    expectResults({
        { "d = new Date(8.64e15 + 1); [d, d.getTime(), d.getDay(), d.setHours(1), d.toGMTString(), new "
          "Date(8.64e15).getUTCFullYear()].join()",
            "Invalid Date,NaN,NaN,NaN,Invalid Date,275760" },
        { "[+new Date(2000, NaN), +new Date(1e300, 0), Date.UTC(2000, 1e300), Date.UTC(), new "
          "Date(0).setHours()].join()",
            "NaN,NaN,NaN,NaN,NaN" },
        { "[Date.parse('junk'), Date.parse('12/25/1999 10:30'), Date.parse('1//2000'), Date.parse('1/2/')].join()",
            "NaN,NaN,NaN,NaN" },
        { "[new Date('7/4/2050'), new Date('12/25/99'), typeof Date()].join('|')",
            "Mon Jul  4 00:00:00 2050|Sat Dec 25 00:00:00 1999|string" },
    });
}

} // namespace
