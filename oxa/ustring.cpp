#include "oxa/ustring.h"

#include "oxa/collector.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <QChar>

namespace Oxa {

namespace {

size_t s_bytesInUse = 0;

// Comparing a longer text at every position can take long enough to need the run limit.
constexpr int longSearchText = 32;

bool isDigit(UChar unit)
{
    return unit >= '0' && unit <= '9';
}

size_t skipDigits(std::u16string_view text, size_t position)
{
    while (position < text.size() && isDigit(text[position]))
        ++position;
    return position;
}

// The length of the unsigned decimal number at the start of the text, or 0.
size_t decimalLength(std::u16string_view text)
{
    size_t end = skipDigits(text, 0);
    if (end < text.size() && text[end] == '.') {
        const size_t fractionEnd = skipDigits(text, end + 1);
        if (fractionEnd == 1)
            return 0;
        end = fractionEnd;
    }
    if (end == 0 || end == text.size() || (text[end] != 'e' && text[end] != 'E'))
        return end;
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
        ++exponent;
    const size_t exponentEnd = skipDigits(text, exponent);
    return exponentEnd > exponent ? exponentEnd : end;
}

// Tells whether a decimal number outside the range of double is too large or too small.
bool isHuge(std::string_view number)
{
    const size_t mark = std::min(number.find_first_of("eE"), number.size());
    const size_t point = std::min(number.find('.'), mark);
    double exponent = 0;
    for (const char digit : number.substr(mark)) {
        if (isDigit(digit))
            exponent = exponent * 10 + (digit - '0');
    }
    if (number.find('-') != number.npos)
        exponent = -exponent;
    return double(point) - double(number.find_first_of("123456789")) + exponent > 0;
}

double readDecimal(std::u16string_view text)
{
    const std::string number(text.begin(), text.end());
    double value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc::result_out_of_range)
        return isHuge(number) ? Inf : 0;
    return value;
}

double readHexadecimal(std::u16string_view digits)
{
    double value = digits.empty() ? NaN : 0;
    for (const UChar unit : digits) {
        const int letter = (unit | 0x20) - 'a';
        if (!isDigit(unit) && (letter < 0 || letter > 5))
            return NaN;
        value = value * 16 + (isDigit(unit) ? unit - '0' : letter + 10);
    }
    return value;
}

} // namespace

constinit const UString UString::null;

UString::Rep* UString::Rep::create(qsizetype capacity)
{
    const size_t bytes = sizeof(Rep) + capacity * sizeof(UChar);
    if (!Collector::hasRoomFor(bytes))
        return nullptr;
    Rep* rep = new (::operator new(bytes)) Rep { 1, 0, int(capacity) };
    s_bytesInUse += bytes;
    return rep;
}

void UString::Rep::destroy(Rep* rep)
{
    s_bytesInUse -= sizeof(Rep) + rep->capacity * sizeof(UChar);
    ::operator delete(rep);
}

size_t UString::bytesInUse()
{
    return s_bytesInUse;
}

// Gives a null string room for its units. On failure it stays null, and so does the result.
UChar* UString::allocate(qsizetype size, qsizetype capacity)
{
    if (size > maxSize) {
        Runtime::raiseOutOfMemory();
        return nullptr;
    }
    m_rep = Rep::create(std::min<qsizetype>(capacity, maxSize));
    if (!m_rep)
        return nullptr;
    m_size = m_rep->used = int(size);
    return m_rep->units();
}

UString::UString(const char* latin1)
{
    const qsizetype size = latin1 ? qsizetype(std::strlen(latin1)) : 0;
    if (UChar* units = allocate(size, size))
        std::copy_n(reinterpret_cast<const unsigned char*>(latin1), size, units);
}

UString::UString(const UChar* source, qsizetype size)
{
    if (UChar* units = allocate(size, size))
        std::copy_n(source, size, units);
}

UString::UString(const QString& text)
    : UString(QStringView(text).utf16(), text.size())
{
}

UString::UString(std::u16string_view text)
    : UString(text.data(), qsizetype(text.size()))
{
}

UString::UString(UChar unit)
    : UString(&unit, 1)
{
}

UString UString::from(double number)
{
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number < 0 ? "-Infinity" : "Infinity";

    char text[32] = {};
    if (std::abs(number) < 1e15 && double(int64_t(number)) == number)
        std::to_chars(text, text + sizeof text - 1, int64_t(number));
    else
        std::to_chars(text, text + sizeof text - 1, number, std::chars_format::general, 16);
    return text;
}

bool UString::is8Bit() const
{
    return std::ranges::all_of(view(), [](UChar unit) { return unit <= 0xff; });
}

QByteArray UString::ascii() const
{
    QByteArray bytes(m_size, Qt::Uninitialized);
    std::ranges::transform(view(), bytes.data(), [](UChar unit) { return char(unit); });
    return bytes;
}

UString& UString::append(std::u16string_view text)
{
    const qsizetype size = m_size + qsizetype(text.size());
    if (m_rep && text.empty())
        return *this;
    if (m_rep && m_rep->used == m_size && size <= m_rep->capacity) {
        std::ranges::copy(text, m_rep->units() + m_size);
        m_size = m_rep->used = int(size);
        return *this;
    }

    UString grown;
    if (UChar* units = grown.allocate(size, size + m_size / 2 + 8)) {
        std::ranges::copy(text, std::ranges::copy(view(), units).out);
        *this = std::move(grown);
    }
    return *this;
}

int UString::find(const UString& part, int position) const
{
    position = std::max(position, 0);
    if (isNull())
        return -1;
    if (part.size() <= longSearchText)
        return int(view().find(part.view(), position));
    for (; position <= m_size - part.size(); ++position) {
        if (data()[position] != part[0])
            continue;
        if (view().substr(position).starts_with(part.view()))
            return position;
        if (!Runtime::mayContinue())
            break;
    }
    return -1;
}

int UString::rfind(const UString& part, int position) const
{
    if (isNull())
        return -1;
    for (position = std::min(position, m_size - part.size()); position >= 0; --position) {
        if (view().substr(position).starts_with(part.view()))
            return position;
        if (part.size() > longSearchText && !Runtime::mayContinue())
            break;
    }
    return -1;
}

UString UString::substr(int position, int length) const
{
    position = std::clamp(position, 0, m_size);
    if (length < 0 || length > m_size - position)
        length = m_size - position;
    return length == m_size ? *this : UString(data() + position, length);
}

UString UString::mapped(char32_t (*map)(char32_t)) const
{
    UString result;
    if (UChar* units = result.allocate(m_size, m_size))
        std::ranges::transform(view(), units, [map](UChar unit) { return UChar(map(unit)); });
    return result;
}

namespace {

// QChar leaves a unit alone when its full mapping is longer than one unit, even where the character has a mapping to
// one unit as well: capital I with dot above, and the Greek small letters with ypogegrammeni.
char32_t toLowerUnit(char32_t unit)
{
    return unit == 0x130 ? u'i' : QChar::toLower(unit);
}

char32_t toUpperUnit(char32_t unit)
{
    if (unit >= 0x1f80 && unit < 0x1fb0 && (unit & 0xf) < 8)
        return unit + 8;
    if (unit == 0x1fb3 || unit == 0x1fc3 || unit == 0x1ff3)
        return unit + 9;
    return QChar::toUpper(unit);
}

} // namespace

UString UString::toLower() const
{
    return mapped(toLowerUnit);
}

UString UString::toUpper() const
{
    return mapped(toUpperUnit);
}

double UString::toDouble() const
{
    std::u16string_view text = view();
    while (!text.empty() && isNumberSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isNumberSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return 0;
    if (text.starts_with(u"0x") || text.starts_with(u"0X"))
        return readHexadecimal(text.substr(2));
    const double value = takeDecimal(text);
    return text.empty() ? value : NaN;
}

uint32_t UString::toULong(bool* ok) const
{
    const double value = toDouble();
    const bool isWhole = value >= 0 && value <= UINT32_MAX && value == std::trunc(value);
    if (ok)
        *ok = isWhole;
    return isWhole ? uint32_t(value) : 0;
}

bool operator==(const UString& a, const char* b)
{
    if (!b)
        return a.isNull();
    for (const UChar unit : a.view()) {
        if (!*b || unit != static_cast<unsigned char>(*b++))
            return false;
    }
    return !*b;
}

bool isNumberSpace(UChar unit)
{
    return unit != 0x85 && QChar::isSpace(unit);
}

double takeDecimal(std::u16string_view& text)
{
    constexpr std::u16string_view infinity = u"Infinity";
    const double sign = text.starts_with(u'-') ? -1 : 1;
    const std::u16string_view number = text.substr(text.starts_with(u'-') || text.starts_with(u'+') ? 1 : 0);
    if (number.starts_with(infinity)) {
        text = number.substr(infinity.size());
        return sign * Inf;
    }
    const size_t length = decimalLength(number);
    if (length == 0)
        return NaN;
    text = number.substr(length);
    return sign * readDecimal(number.substr(0, length));
}

} // namespace Oxa
