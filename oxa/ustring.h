// The engine's string of UTF-16 units, and the conversions between numbers and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Oxa {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Inf = std::numeric_limits<double>::infinity();

using UChar = char16_t;

// A string is a prefix of a shared buffer. Appending writes behind the prefix when no other string has done so, which
// makes `s += t` amortised constant time and leaves every existing string and view as it was.
// An operation that would exceed maxSize raises "Out of memory" and appends nothing.
class UString {
public:
    static constexpr int maxSize = 1 << 28;
    static const UString null;

    UString() = default; // The null string, which is also empty and equals every empty string.
    UString(const char* latin1);
    UString(const UChar* units, qsizetype size);
    UString(const QString& text); // Never null.
    explicit UString(std::u16string_view text);
    explicit UString(UChar unit);
    UString(const UString& other)
        : m_rep(other.m_rep)
        , m_size(other.m_size)
    {
        if (m_rep)
            ++m_rep->refCount;
    }
    UString(UString&& other) noexcept
        : m_rep(std::exchange(other.m_rep, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    {
    }
    UString& operator=(UString other) noexcept
    {
        std::swap(m_rep, other.m_rep);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~UString()
    {
        if (m_rep && --m_rep->refCount == 0)
            Rep::destroy(m_rep);
    }

    static UString from(int number) { return from(double(number)); }
    static UString from(unsigned number) { return from(double(number)); }
    static UString from(double number); // "%.16g", with "NaN", "Infinity" and an unsigned zero.

    bool isNull() const { return !m_rep; }
    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    const UChar* data() const { return m_rep ? m_rep->units() : nullptr; }
    std::u16string_view view() const { return { data(), size_t(m_size) }; }
    UChar operator[](int index) const { return index >= 0 && index < m_size ? data()[index] : UChar(0); }
    bool is8Bit() const;

    QByteArray ascii() const; // The low byte of each unit.
    QByteArray cstring() const { return ascii(); }
    QString qstring() const { return qconststring().toString(); }
    QStringView qconststring() const { return { data(), m_size }; }

    UString& append(std::u16string_view text);
    UString& append(const UString& text) { return append(text.view()); }
    UString& append(const char* latin1) { return append(UString(latin1)); }
    UString& append(UChar unit) { return append(std::u16string_view(&unit, 1)); }
    UString& operator+=(const UString& text) { return append(text); }

    int find(const UString& part, int position = 0) const;
    int rfind(const UString& part, int position) const;
    UString substr(int position, int length = -1) const;
    UString toLower() const;
    UString toUpper() const;

    double toDouble() const; // ES3 9.3.1.
    uint32_t toULong(bool* ok = nullptr) const;

    static size_t bytesInUse();

    friend bool operator==(const UString& a, const UString& b) { return a.view() == b.view(); }
    friend bool operator==(const UString& a, const char* b);
    friend bool operator<(const UString& a, const UString& b) { return a.view() < b.view(); }

private:
    // The units follow this header in the same allocation.
    struct Rep {
        static Rep* create(qsizetype capacity);
        static void destroy(Rep* rep);
        UChar* units() { return reinterpret_cast<UChar*>(this + 1); }

        int refCount;
        int used;
        int capacity;
    };

    UChar* allocate(qsizetype size, qsizetype capacity);
    UString mapped(char32_t (*map)(char32_t)) const;

    Rep* m_rep = nullptr;
    int m_size = 0;
};

inline UString operator+(UString left, const UString& right)
{
    left.append(right);
    return left;
}

// White space around a number, as ES3 9.3.1 has it.
bool isNumberSpace(UChar unit);

// Reads the longest prefix that is a signed decimal number or "Infinity", and removes it from the text.
// Gives NaN, and removes nothing, when there is none.
double takeDecimal(std::u16string_view& text);

} // namespace Oxa
