// The engine's string: a handle on a shared, counted buffer of UTF-16 units. A null string has no buffer; it compares
// equal to an empty one.
#pragma once

#include "mirel/dom-core/domshared.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

namespace mirel {
class Length;
}

namespace DOM {

// The buffer. Positions past the end and counts that reach past it are clipped.
class DOMStringImpl final : public DomShared {
public:
    DOMStringImpl() = default;
    DOMStringImpl(const QChar* characters, uint32_t length);
    explicit DOMStringImpl(QStringView text);
    explicit DOMStringImpl(QLatin1StringView text);
    explicit DOMStringImpl(const char* latin1);
    explicit DOMStringImpl(const QChar& character);

    uint32_t length() const { return static_cast<uint32_t>(m_text.size()); }
    const QChar* unicode() const { return reinterpret_cast<const QChar*>(m_text.data()); }
    QStringView view() const { return { m_text.data(), static_cast<qsizetype>(m_text.size()) }; }

    // These change the buffer in place, for everyone who shares it.
    void append(const DOMStringImpl* text);
    void insert(const DOMStringImpl* text, uint32_t position);
    void truncate(uint32_t length);
    void remove(uint32_t position, uint32_t count);
    // Cuts off the characters from the position on and returns them.
    Ref<DOMStringImpl> split(uint32_t position);

    Ref<DOMStringImpl> substring(uint32_t position, uint32_t count) const;
    Ref<DOMStringImpl> copy() const;

    // The case mappings go unit by unit, so they keep the length.
    Ref<DOMStringImpl> lower() const;
    Ref<DOMStringImpl> upper() const;
    Ref<DOMStringImpl> capitalize() const;
    bool isLower() const;

    // Ignores whatever follows the last digit: "12px" is 12.
    int toInt(bool* ok = nullptr) const;
    mirel::Length toLength() const;
    // Reads a list such as "20%, 100, *". It has at least one entry.
    std::vector<mirel::Length> toLengthList() const;

private:
    std::u16string m_text;
};

class DOMString {
public:
    DOMString() = default;
    // A null string, whatever the number.
    explicit DOMString(int) {}
    // Never null.
    DOMString(const QChar* characters, uint32_t length);
    explicit DOMString(QStringView text);
    // Null when the argument is.
    DOMString(const QString& text);
    DOMString(const char* latin1);
    DOMString(QLatin1StringView text);
    DOMString(DOMStringImpl* implementation)
        : m_impl(implementation)
    {
    }
    DOMString(const Ref<DOMStringImpl>& implementation)
        : m_impl(implementation)
    {
    }

    bool isNull() const { return implementation() == nullptr; }
    bool isEmpty() const { return length() == 0; }
    uint32_t length() const { return isNull() ? 0 : m_impl->length(); }
    DOMStringImpl* implementation() const { return m_impl; }

    const QChar* unicode() const { return isNull() ? nullptr : m_impl->unicode(); }
    const QChar* stringPtr() const { return unicode(); }
    // The characters without a copy; valid until the buffer changes or goes.
    QStringView view() const { return isNull() ? QStringView() : m_impl->view(); }
    // Null exactly when this string is.
    QString string() const;
    // A null character at and past the end.
    QChar operator[](uint32_t index) const { return index < length() ? m_impl->unicode()[index] : QChar(); }
    int find(QChar character, int start = 0) const;

    // These leave other holders of the buffer alone.
    DOMString& operator+=(const DOMString& other);
    DOMString operator+(const DOMString& other) const;
    DOMString copy() const;

    // These change the buffer in place, for everyone who shares it.
    void insert(const DOMString& text, uint32_t position);
    void truncate(uint32_t length);
    void remove(uint32_t position, uint32_t count = 1);
    DOMString split(uint32_t position);

    // 0 unless the whole text is a decimal number.
    int toInt() const;
    // Whether the text ends in '%'; if so, stores the number before it.
    bool percentage(int& value) const;

    bool equalsIgnoringCase(QLatin1StringView other) const;

    friend bool operator==(const DOMString& a, const DOMString& b) { return a.view() == b.view(); }
    friend bool operator==(const DOMString& a, const QString& b) { return a.view() == QStringView(b); }
    friend bool operator==(const DOMString& a, QLatin1StringView b) { return a.view() == b; }
    friend bool operator==(const DOMString& a, const char* b) { return a.view() == QLatin1StringView(b); }

private:
    Ref<DOMStringImpl> m_impl;
};

// Each gives 0 for a match. The forms with a count compare at most that many characters.
int qstrcmp(const DOMString& a, const DOMString& b);
bool qstrncmp(const DOMString& a, const DOMString& b, uint32_t count);
int strcasecmp(const DOMString& a, const DOMString& b);
int strncasecmp(const DOMString& a, const DOMString& b, uint32_t count);

// Reads an HTML length: "50%", "2*", "12" or "auto". Anything else gives a length without a type.
mirel::Length parseLength(QStringView text);

} // namespace DOM
