// Date and Date.prototype.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/datetime.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Oxa {

namespace {

// These are named arrays because they serve as template arguments of format(), where a string
// literal is not allowed.
constexpr char fullPattern[] = "%a %b %e %H:%M:%S %Y";
constexpr char gmtPattern[] = "%a, %d-%b-%04Y %H:%M:%S GMT";
constexpr char dateAndTimePattern[] = "%c";
constexpr char datePattern[] = "%x";
constexpr char timePattern[] = "%X";

// Null for anything but a Date object. The class is compared before the cast, which is valid only
// for an object of that class.
ObjectImp* asDate(Value value)
{
    return value.isObject() && value.imp()->getClass() == DateClass ? static_cast<ObjectImp*>(value.imp()) : nullptr;
}

// Reading takes any object with an internal value, such as a Number.
double timeOf(const OxaO& self)
{
    if (const ObjectImp* date = asDate(self))
        return date->internalValue().toNumber();
    // A receiver that is no Date is read through its object form. One without an internal value
    // raises a TypeError, which stays pending because a double can't carry it; storeTime() looks
    // for it.
    const OxaO value = Object::dynamicCast(self.toObject()).internalValue();
    if (value.isNull())
        Error::create(TypeError);
    return value.toNumber();
}

// The common end of the setters. It returns the stored time, which may be NaN and then makes the
// date invalid.
OxaO storeTime(const OxaO& self, double time)
{
    // Converting the receiver or an argument may have raised an exception. Leaving here keeps the
    // old time in the date.
    if (hadException())
        return Undefined();
    // Writing is stricter than timeOf(): another object with an internal value can be read but not
    // changed.
    ObjectImp* date = asDate(self);
    if (!date)
        return Error::create(TypeError);
    date->setInternalValue(Number(time));
    return Number(time);
}

// Pattern, zone and locale are fixed at compile time, so each instance has the plain signature
// that a NativeMethod row needs. With the defaults it writes local time with the names of the C
// locale.
template<const char* Pattern, Zone InZone = Zone::Local, TextLocale InLocale = TextLocale::C>
OxaO format(const OxaO& self, const List&)
{
    return String(formatTime(timeOf(self), InZone, Pattern, InLocale));
}

OxaO valueOf(const OxaO& self, const List&)
{
    return Number(timeOf(self));
}

OxaO getTime(const OxaO& self, const List& args)
{
    // Insists on a Date, while valueOf() also reads other objects that have an internal value.
    return asDate(self) ? valueOf(self, args) : Error::create(TypeError);
}

OxaO setTime(const OxaO& self, const List& args)
{
    // A time out of range is stored as NaN rather than refused.
    return storeTime(self, timeClip(args[0].toNumber()));
}

template<DateField Field, Zone InZone>
OxaO getField(const OxaO& self, const List&)
{
    // The field number is the index into DateFields. An invalid time has NaN in every field, so
    // the result is NaN too.
    return Number(fieldsOf(timeOf(self), InZone)[Field]);
}

// Setting the year gives an invalid date a new start.
DateFields fieldsForSetting(const OxaO& self, DateField field, Zone zone)
{
    const double time = timeOf(self);
    // The new start is 1970, month 0, day 1, 00:00: setFullYear(2001) on an invalid date gives
    // local midnight of 1 January 2001. Setting another field of an invalid date leaves it NaN.
    return field == Year && std::isnan(time) ? fieldsOf(0, Zone::Utc) : fieldsOf(time, zone);
}

// Further arguments set the smaller fields of the date, or of the time of day.
template<DateField Field, Zone InZone>
OxaO setField(const OxaO& self, const List& args)
{
    DateFields fields = fieldsForSetting(self, Field, InZone);
    // Date fields end before Hours and time fields at DateFieldCount: setMonth() takes up to 2 -
    // that is, 3 - 1 - and setHours() up to 7 - 3 = 4. The lower bound of 1 makes a call without
    // arguments still read args[0].
    const int count = std::clamp(args.size(), 1, (Field < Hours ? Hours : DateFieldCount) - Field);
    for (int index = 0; index < count; ++index)
        fields[Field + index] = args[index].toNumber();
    // Values out of range carry over in timeFrom(): setMonth(12) leads to January of the next
    // year.
    return storeTime(self, timeFrom(fields, InZone));
}

OxaO getYear(const OxaO& self, const List&)
{
    const std::optional<std::tm> fields = brokenDown(timeOf(self), Zone::Local);
    // tm_year counts from 1900, so 2001 gives 101.
    return Number(fields ? fields->tm_year : NaN);
}

OxaO setYear(const OxaO& self, const List& args)
{
    DateFields fields = fieldsForSetting(self, Year, Zone::Local);
    // Only this setter widens short years: setYear(99) means 1999, while setFullYear(99) means the
    // year 99.
    fields[Year] = fullYear(args[0].toNumber());
    return storeTime(self, timeFrom(fields, Zone::Local));
}

template<Zone InZone>
OxaO getDay(const OxaO& self, const List&)
{
    const std::optional<std::tm> fields = brokenDown(timeOf(self), InZone);
    // The weekday is no part of DateFields, so it comes straight from the broken-down time, with
    // Sunday as 0.
    return Number(fields ? fields->tm_wday : NaN);
}

OxaO getTimezoneOffset(const OxaO& self, const List&)
{
    const std::optional<std::tm> fields = brokenDown(timeOf(self), Zone::Local);
    // tm_gmtoff is in seconds and positive east of Greenwich; the result is in minutes with the
    // opposite sign. One hour ahead of UTC, 3600, gives -60. Dividing as double keeps an offset
    // that is no whole number of minutes.
    return Number(fields ? double(-fields->tm_gmtoff) / 60 : NaN);
}

double timeFromArguments(const List& args, Zone zone)
{
    // Fields that are not passed keep these values, the first of January at midnight: Date.UTC(99,
    // 11) is 1 December 1999. Arguments beyond the seventh are ignored.
    DateFields fields { fullYear(args[0].toNumber()), 0, 1 };
    for (int index = Month; index < std::min<int>(args.size(), DateFieldCount); ++index)
        fields[index] = args[index].toNumber();
    return timeFrom(fields, zone);
}

double timeFromValue(const OxaO& value)
{
    // A Date hands over its time directly, without the conversion to a primitive below, which may
    // run script code.
    if (asDate(value))
        return timeOf(value);
    const OxaO primitive = value.toPrimitive();
    return primitive.isString() ? parseDate(primitive.asString()) : timeClip(primitive.toNumber());
}

OxaO parse(const OxaO&, const List& args)
{
    // Anything but a string gives undefined; a string that can't be read gives NaN.
    return args[0].isString() ? Value(Number(parseDate(args[0].asString()))) : Undefined();
}

OxaO utc(const OxaO&, const List& args)
{
    return Number(timeFromArguments(args, Zone::Utc));
}

OxaO call(const OxaO&, const List&)
{
    // Without `new` the arguments are ignored and the result is a text, the current time in the
    // form that toString() uses.
    return String(formatTime(currentTime(), Zone::Local, fullPattern, TextLocale::C));
}

Object construct(const List& args)
{
    if (args.isEmpty())
        return Object::create(DateClass, Number(currentTime()));
    // The number of arguments decides their meaning: one is a time, a text or another Date, two or
    // more are calendar fields in local time.
    const double time = args.size() == 1 ? timeFromValue(args[0]) : timeFromArguments(args, Zone::Local);
    return Object::create(DateClass, Number(time));
}

// The local and UTC versions of a method are the same template with another zone.
constexpr NativeMethod dateMethods[] = {
    { "toString", format<fullPattern> },
    { "toUTCString", format<fullPattern, Zone::Utc> },
    { "toGMTString", format<gmtPattern, Zone::Utc> },
    { "toDateString", format<datePattern> },
    { "toTimeString", format<timePattern> },
    { "toLocaleString", format<dateAndTimePattern, Zone::Local, TextLocale::User> },
    { "toLocaleDateString", format<datePattern, Zone::Local, TextLocale::User> },
    { "toLocaleTimeString", format<timePattern, Zone::Local, TextLocale::User> },
    { "valueOf", valueOf },
    { "getTime", getTime },
    { "setTime", setTime },
    { "getYear", getYear },
    { "setYear", setYear },
    { "getDay", getDay<Zone::Local> },
    { "getUTCDay", getDay<Zone::Utc> },
    { "getTimezoneOffset", getTimezoneOffset },
    { "getFullYear", getField<Year, Zone::Local> },
    { "getUTCFullYear", getField<Year, Zone::Utc> },
    { "setFullYear", setField<Year, Zone::Local> },
    { "setUTCFullYear", setField<Year, Zone::Utc> },
    { "getMonth", getField<Month, Zone::Local> },
    { "getUTCMonth", getField<Month, Zone::Utc> },
    { "setMonth", setField<Month, Zone::Local> },
    { "setUTCMonth", setField<Month, Zone::Utc> },
    { "getDate", getField<DayOfMonth, Zone::Local> },
    { "getUTCDate", getField<DayOfMonth, Zone::Utc> },
    { "setDate", setField<DayOfMonth, Zone::Local> },
    { "setUTCDate", setField<DayOfMonth, Zone::Utc> },
    { "getHours", getField<Hours, Zone::Local> },
    { "getUTCHours", getField<Hours, Zone::Utc> },
    { "setHours", setField<Hours, Zone::Local> },
    { "setUTCHours", setField<Hours, Zone::Utc> },
    { "getMinutes", getField<Minutes, Zone::Local> },
    { "getUTCMinutes", getField<Minutes, Zone::Utc> },
    { "setMinutes", setField<Minutes, Zone::Local> },
    { "setUTCMinutes", setField<Minutes, Zone::Utc> },
    { "getSeconds", getField<Seconds, Zone::Local> },
    { "getUTCSeconds", getField<Seconds, Zone::Utc> },
    { "setSeconds", setField<Seconds, Zone::Local> },
    { "setUTCSeconds", setField<Seconds, Zone::Utc> },
    { "getMilliseconds", getField<Milliseconds, Zone::Local> },
    { "getUTCMilliseconds", getField<Milliseconds, Zone::Utc> },
    { "setMilliseconds", setField<Milliseconds, Zone::Local> },
    { "setUTCMilliseconds", setField<Milliseconds, Zone::Utc> },
};

// These belong to the constructor itself, not to the prototype.
constexpr NativeMethod constructorMethods[] = {
    { "parse", parse },
    { "UTC", utc },
};

} // namespace

void installDate(GlobalImp& global)
{
    // The prototype holds an invalid time of its own, so reading it directly gives NaN and not a
    // TypeError.
    global.prototypeFor(DateClass)->setInternalValue(Number(NaN));
    defineMethods(defineClass(global, { "Date", DateClass, 7, call, construct, dateMethods }), constructorMethods);
}

} // namespace Oxa
