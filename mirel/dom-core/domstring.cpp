/*
 * Implements the string in two layers: the buffer edits its UTF-16 units in place, while the
 * handle adds the null string and decides when a shared buffer is copied first. Appending with +=
 * copies a buffer that has other holders. Insert, truncate, remove and split reach the shared
 * buffer directly, so a caller who needs a private one calls copy() before them. Free functions
 * compare strings and parse HTML lengths, and the buffer's length methods build on that parser.
 */
#include "mirel/dom-core/domstring.h"

#include "mirel/rendering/length.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;
using mirel::Length;
using mirel::LengthType;

namespace DOM {

namespace {

// Maps a single unit, so a character made of two surrogates stays as it is.
char16_t lowered(char16_t unit)
{
    return QChar(unit).toLower().unicode();
}

char16_t raised(char16_t unit)
{
    return QChar(unit).toUpper().unicode();
}

// The view borrows the text's buffer and must not outlive it.
QStringView prefix(const DOMString& text, uint32_t count)
{
    return text.view().first(std::min(count, text.length()));
}

bool belongsToLength(QChar character)
{
    return (character >= u'0' && character <= u'9') || character == u'*' || character == u'%' || character == u'.';
}

} // namespace

DOMStringImpl::DOMStringImpl(const QChar* characters, uint32_t length)
{
    // A null pointer gives an empty buffer, whatever the length says.
    if (characters)
        m_text.assign(reinterpret_cast<const char16_t*>(characters), length);
}

DOMStringImpl::DOMStringImpl(QStringView text)
    : DOMStringImpl(text.data(), static_cast<uint32_t>(text.size()))
{
}

DOMStringImpl::DOMStringImpl(QLatin1StringView text)
    : m_text(static_cast<size_t>(text.size()), u'\0')
{
    // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xE9 must
    // become U+00E9, not U+FFE9.
    std::transform(text.begin(), text.end(), m_text.begin(), [](char byte) { return static_cast<uchar>(byte); });
}

DOMStringImpl::DOMStringImpl(const char* latin1)
    : DOMStringImpl(QLatin1StringView(latin1))
{
}

DOMStringImpl::DOMStringImpl(const QChar& character)
    : m_text(1, character.unicode())
{
}

void DOMStringImpl::append(const DOMStringImpl* text)
{
    if (text)
        m_text += text->m_text;
}

void DOMStringImpl::insert(const DOMStringImpl* text, uint32_t position)
{
    // Clipping turns a position past the end into an append; the standard string would throw.
    if (text)
        m_text.insert(std::min(position, length()), text->m_text);
}

void DOMStringImpl::truncate(uint32_t newLength)
{
    // Without the minimum, a larger length would pad the text with null units.
    m_text.resize(std::min(newLength, length()));
}

void DOMStringImpl::remove(uint32_t position, uint32_t count)
{
    if (position < length())
        m_text.erase(position, count);
}

Ref<DOMStringImpl> DOMStringImpl::split(uint32_t position)
{
    // The tail must be copied before the cut: splitting "abcdef" at 2 returns "cdef" and leaves
    // "ab".
    Ref<DOMStringImpl> tail = substring(position, length());
    truncate(position);
    return tail;
}

Ref<DOMStringImpl> DOMStringImpl::substring(uint32_t position, uint32_t count) const
{
    // Clipped first, so that the unsigned subtraction below cannot wrap around.
    position = std::min(position, length());
    return makeRef<DOMStringImpl>(unicode() + position, std::min(count, length() - position));
}

Ref<DOMStringImpl> DOMStringImpl::copy() const
{
    return makeRef<DOMStringImpl>(view());
}

Ref<DOMStringImpl> DOMStringImpl::lower() const
{
    Ref<DOMStringImpl> result = copy();
    std::transform(m_text.begin(), m_text.end(), result->m_text.begin(), lowered);
    return result;
}

Ref<DOMStringImpl> DOMStringImpl::upper() const
{
    Ref<DOMStringImpl> result = copy();
    std::transform(m_text.begin(), m_text.end(), result->m_text.begin(), raised);
    return result;
}

Ref<DOMStringImpl> DOMStringImpl::capitalize() const
{
    Ref<DOMStringImpl> result = copy();
    bool inWord = false;
    for (char16_t& unit : result->m_text) {
        // Stores whether this unit is a letter or digit and gets back the same about the one
        // before it. "o'NEIL" becomes "O'Neil", since the apostrophe ends a word.
        const bool continuesWord = std::exchange(inWord, QChar(unit).isLetterOrNumber());
        unit = continuesWord ? lowered(unit) : raised(unit);
    }
    return result;
}

bool DOMStringImpl::isLower() const
{
    return std::all_of(m_text.begin(), m_text.end(), [](char16_t unit) { return unit == lowered(unit); });
}

int DOMStringImpl::toInt(bool* ok) const
{
    // Text without a digit shrinks to nothing and gives 0. What stands before the last digit must
    // still be a number: "1a2b" is cut to "1a2", which fails.
    QStringView text = view();
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    return text.toInt(ok);
}

Length DOMStringImpl::toLength() const
{
    return parseLength(view());
}

std::vector<Length> DOMStringImpl::toLengthList() const
{
    std::vector<Length> lengths;
    const QStringView text = view();
    // Whatever cannot be part of a length separates entries, so "20%, 100, *" gives 20 percent,
    // 100 fixed and 1 relative, and repeated commas add no empty entries.
    auto start = std::find_if(text.begin(), text.end(), belongsToLength);
    while (start != text.end()) {
        const auto end = std::find_if_not(start, text.end(), belongsToLength);
        lengths.push_back(parseLength(QStringView(start, end)));
        start = std::find_if(end, text.end(), belongsToLength);
    }
    if (lengths.empty())
        lengths.emplace_back(0, LengthType::Undefined);
    return lengths;
}

DOMString::DOMString(const QChar* characters, uint32_t length)
    : m_impl(new DOMStringImpl(characters, length))
{
}

DOMString::DOMString(QStringView text)
    : m_impl(new DOMStringImpl(text))
{
}

// Keeps null and empty apart: an empty but non-null text still gets a buffer.
DOMString::DOMString(const QString& text)
    : m_impl(text.isNull() ? nullptr : new DOMStringImpl(QStringView(text)))
{
}

DOMString::DOMString(const char* latin1)
    : DOMString(QLatin1StringView(latin1))
{
}

DOMString::DOMString(QLatin1StringView text)
    : m_impl(text.isNull() ? nullptr : new DOMStringImpl(text))
{
}

QString DOMString::string() const
{
    if (isEmpty())
        return isNull() ? QString() : u""_s;
    return view().toString();
}

int DOMString::find(QChar character, int start) const
{
    // A negative start finds nothing; the view itself would count it from the end.
    return start < 0 ? -1 : static_cast<int>(view().indexOf(character, start));
}

DOMString& DOMString::operator+=(const DOMString& other)
{
    // Shares the other's buffer for now. The second reference makes the next += copy it before
    // writing.
    if (isNull())
        return *this = other;
    if (other.isNull())
        return *this;
    if (!m_impl->hasOneRef())
        m_impl = m_impl->copy();
    m_impl->append(other.m_impl);
    return *this;
}

DOMString DOMString::operator+(const DOMString& other) const
{
    // insert() writes in place, so it works on a copy. If this string is null, the copy is null
    // too and insert() fills it with a copy of the other.
    DOMString result = copy();
    result.insert(other, length());
    return result;
}

DOMString DOMString::copy() const
{
    return isNull() ? DOMString() : DOMString(m_impl->copy());
}

void DOMString::insert(const DOMString& text, uint32_t position)
{
    if (isNull())
        *this = text.copy();
    else
        m_impl->insert(text.m_impl, position);
}

void DOMString::truncate(uint32_t length)
{
    if (m_impl)
        m_impl->truncate(length);
}

void DOMString::remove(uint32_t position, uint32_t count)
{
    if (m_impl)
        m_impl->remove(position, count);
}

DOMString DOMString::split(uint32_t position)
{
    return isNull() ? DOMString() : DOMString(m_impl->split(position));
}

int DOMString::toInt() const
{
    return view().toInt();
}

// Leaves the value untouched when it returns false.
bool DOMString::percentage(int& value) const
{
    if (!view().endsWith(u'%'))
        return false;
    value = view().chopped(1).toInt();
    return true;
}

bool DOMString::equalsIgnoringCase(QLatin1StringView other) const
{
    return view().size() == other.size() && view().compare(other, Qt::CaseInsensitive) == 0;
}

// Tells equal from different but gives no order: -1 means only that the lengths differ.
int qstrcmp(const DOMString& a, const DOMString& b)
{
    if (a.length() != b.length())
        return -1;
    return a == b ? 0 : 1;
}

// True means different. "ab" and "abc" match with a count of 2 but differ with 3, as the shorter
// one is clipped to its own length.
bool qstrncmp(const DOMString& a, const DOMString& b, uint32_t count)
{
    return prefix(a, count) != prefix(b, count);
}

int strcasecmp(const DOMString& a, const DOMString& b)
{
    return a.length() == b.length() ? strncasecmp(a, b, a.length()) : -1;
}

// The first differing pair decides: "abc" against "ABD" gives 'c' - 'd' = -1. If one prefix begins
// the other, the shorter sorts first.
int strncasecmp(const DOMString& a, const DOMString& b, uint32_t count)
{
    const QStringView first = prefix(a, count);
    const QStringView second = prefix(b, count);
    for (qsizetype i = 0; i < std::min(first.size(), second.size()); ++i) {
        if (const int difference = lowered(first[i].unicode()) - lowered(second[i].unicode()))
            return difference;
    }
    return static_cast<int>(first.size() - second.size());
}

Length parseLength(QStringView text)
{
    if (text.endsWith(u'%')) {
        // Drops the fraction, as the integer conversion would reject it: "12.5%" is cut to "12",
        // and "50%", without a point, to "50".
        const qsizetype point = text.lastIndexOf(u'.');
        return { text.first(point < 0 ? text.size() - 1 : point).toLongLong(), LengthType::Percent };
    }
    if (text.endsWith(u'*'))
        return { text.size() == 1 ? 1 : text.chopped(1).toLongLong(), LengthType::Relative };

    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    // Words such as "inf" and "nan" convert as numbers, so they are sorted out here. The clamp
    // comes before the cast, because casting a double outside the range of int is undefined.
    // "12.7" becomes 12.
    if (isNumber && std::isfinite(number)) {
        constexpr double limit = mirel::maxCoordinate;
        return { static_cast<int>(std::clamp(number, -limit, limit)), LengthType::Fixed };
    }
    return { 0, text.compare("auto"_L1, Qt::CaseInsensitive) == 0 ? LengthType::Variable : LengthType::Undefined };
}

} // namespace DOM
