// Diagnostic output: the vdDebug family of streams and their printf-style relatives. Everything goes to standard
// error behind "debug: ". Areas and levels are accepted and ignored, and nothing here stops the process.
#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdarg>

class QWidget;

// Collects text and writes it once a string operand leaves it ending in a line feed. Text that never does is dropped:
// end a message with "\n" if it is to appear, since `endl` adds nothing.
class vdbgstream {
public:
    enum Level : unsigned { Information, Warning, Error, Fatal };

    vdbgstream(const char* prefix, unsigned area, unsigned level, bool enabled = true);
    vdbgstream(unsigned area, unsigned level, bool enabled = true);

    vdbgstream& operator<<(const char* utf8);
    vdbgstream& operator<<(const QString& text);
    vdbgstream& operator<<(const QByteArray& utf8) { return *this << utf8.constData(); }
    vdbgstream& operator<<(char character) { return *this << QString(QLatin1Char(character)); }
    vdbgstream& operator<<(bool value) { return collect(QLatin1StringView(value ? "true" : "false")); }
    vdbgstream& operator<<(const void* pointer) { return form("%p", pointer); }
    vdbgstream& operator<<(const QWidget* widget); // Defined in the GUI half of the library.
    vdbgstream& operator<<(vdbgstream& (*manipulator)(vdbgstream&)) { return m_enabled ? manipulator(*this) : *this; }

    template<typename Number>
    requires std::integral<Number> || std::floating_point<Number> vdbgstream& operator<<(Number value)
    {
        return collect(QString::number(value));
    }

    [[gnu::format(printf, 2, 3)]] vdbgstream& form(const char* format, ...);
    void flush();

private:
    vdbgstream& collect(const QString& text);

    QString m_text;
    unsigned m_area;
    unsigned m_level;
    bool m_enabled;
};

// Neither adds a line feed nor flushes.
inline vdbgstream& endl(vdbgstream& stream)
{
    return stream;
}

// Appends a blank and the system's text for errno.
vdbgstream& perror(vdbgstream& stream);

vdbgstream vdDebug(int area = 0);
vdbgstream vdWarning(int area = 0);
vdbgstream vdError(int area = 0);
vdbgstream vdFatal(int area = 0);
vdbgstream vdDebug(bool condition, int area);
vdbgstream vdWarning(bool condition, int area);
vdbgstream vdError(bool condition, int area);
vdbgstream vdFatal(bool condition, int area);

// Each of these writes exactly one line, without a prefix for its level.
[[gnu::format(printf, 1, 2)]] void vDebugInfo(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void vDebugInfo(unsigned short area, const char* format, ...);
[[gnu::format(printf, 3, 4)]] void vDebugInfo(bool condition, unsigned short area, const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vDebugWarning(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void vDebugWarning(unsigned short area, const char* format, ...);
[[gnu::format(printf, 3, 4)]] void vDebugWarning(bool condition, unsigned short area, const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vDebugError(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void vDebugError(unsigned short area, const char* format, ...);
[[gnu::format(printf, 3, 4)]] void vDebugError(bool condition, unsigned short area, const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vDebugFatal(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void vDebugFatal(unsigned short area, const char* format, ...);
[[gnu::format(printf, 3, 4)]] void vDebugFatal(bool condition, unsigned short area, const char* format, ...);

// The formatted text, ": " and the system's text for errno.
[[gnu::format(printf, 1, 2)]] void vDebugPError(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void vDebugPError(unsigned short area, const char* format, ...);

// The sink of all of the above, and its formatting front.
void vDebugBackend(unsigned short level, unsigned short area, const char* text);
void vDebugBackend2(unsigned short level, unsigned short area, const char* format, va_list arguments);
