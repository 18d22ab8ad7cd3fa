// Time values (milliseconds since 1970 UTC, or NaN) and their calendar fields and texts.
#pragma once

#include "oxa/ustring.h"

#include <array>
#include <ctime>
#include <optional>

namespace Oxa {

enum class Zone { Local, Utc };
enum class TextLocale { C, User };

// In the order in which the constructor and the setters take them.
enum DateField { Year, Month, DayOfMonth, Hours, Minutes, Seconds, Milliseconds, DateFieldCount };
using DateFields = std::array<double, DateFieldCount>;

double currentTime();
double timeClip(double time); // ES3 15.9.1.14.

std::optional<std::tm> brokenDown(double time, Zone zone);
DateFields fieldsOf(double time, Zone zone); // All NaN for an invalid time.
double timeFrom(DateFields fields, Zone zone); // A field out of its range carries over.
double fullYear(double year); // 0 to 99 stand for 1900 to 1999.

// The pattern is strftime()'s.
UString formatTime(double time, Zone zone, const char* pattern, TextLocale locale);
// Reads month/day/year as local midnight. Any other text gives NaN.
double parseDate(const UString& text);

} // namespace Oxa
