/*
 * Two paths meet in vDebugBackend(), which writes to standard error. A stream gathers its operands
 * in m_text until flush() hands them over, while the printf family formats its arguments in
 * vDebugBackend2() and hands them over at once. The printf family and form() share formatted(),
 * whose fixed buffer cuts long text; other stream operands have no such limit. The helpers that
 * report errno depend on reading it before other work can change it.
 */
#include "dropin/vdebug.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t bufferSize = 4096;
constexpr qsizetype maxLineLength = bufferSize - 2; // Leaves room for the line feed and the terminator.

QByteArray formatted(const char* format, va_list arguments)
{
    std::array<char, bufferSize> buffer;
    // Only a negative result is a failure, and it gives an empty text. A result beyond the
    // buffer's size means that the text was cut to 4095 bytes and still terminated.
    if (std::vsnprintf(buffer.data(), buffer.size(), format, arguments) < 0)
        return {};
    // The conversion to QByteArray copies up to the terminator, so nothing points into the local
    // buffer after the return.
    return buffer.data();
}

void writeSystemError(unsigned short area, const char* format, va_list arguments)
{
    // Saved first, because the formatting below may itself change errno.
    const int error = errno;
    // The formatted text goes in as an argument, not as the format, so a percent sign in it is not
    // interpreted a second time.
    vDebugError(area, "%s: %s", formatted(format, arguments).constData(), std::strerror(error));
}

} // namespace

vdbgstream::vdbgstream(const char* prefix, unsigned area, unsigned level, bool enabled)
    : m_text(QString::fromLatin1(prefix))
    , m_area(area)
    , m_level(level)
    , m_enabled(enabled)
{
}

// A null prefix leaves m_text empty, so flush() writes nothing until an operand has added text.
vdbgstream::vdbgstream(unsigned area, unsigned level, bool enabled)
    : vdbgstream(nullptr, area, level, enabled)
{
}

vdbgstream& vdbgstream::operator<<(const char* utf8)
{
    return *this << QString::fromUtf8(utf8);
}

vdbgstream& vdbgstream::operator<<(const QString& text)
{
    collect(text);
    // Only the end counts: "a\nb" stays collected until a later string operand ends in a line
    // feed. Numbers and bools go straight to collect() and so never set off a flush.
    if (m_text.endsWith(u'\n'))
        flush();
    return *this;
}

vdbgstream& vdbgstream::collect(const QString& text)
{
    if (m_enabled)
        m_text += text;
    return *this;
}

vdbgstream& vdbgstream::form(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The result goes on through the string operators as UTF-8, so a format ending in "\n" flushes
    // the stream.
    const QByteArray text = formatted(format, arguments);
    va_end(arguments);
    return *this << text;
}

void vdbgstream::flush()
{
    if (!m_enabled || m_text.isEmpty())
        return;
    vDebugBackend(m_level, m_area, m_text.toLocal8Bit().constData());
    // The prefix goes with the text: vdWarning() << "a\n" << "b\n" writes "debug: WARNING: a" and
    // then "debug: b".
    m_text.clear();
}

vdbgstream& perror(vdbgstream& stream)
{
    // Fetched before anything is appended, since appending may allocate and change errno. A
    // disabled stream never gets here, as its operator does not call manipulators.
    const char* description = std::strerror(errno);
    return stream << " " << description;
}

vdbgstream vdDebug(int area)
{
    return vdDebug(true, area);
}

vdbgstream vdWarning(int area)
{
    return vdWarning(true, area);
}

vdbgstream vdError(int area)
{
    return vdError(true, area);
}

vdbgstream vdFatal(int area)
{
    return vdFatal(true, area);
}

// The condition becomes the stream's enabled flag: operands are still evaluated when it is false,
// but their text is discarded.
vdbgstream vdDebug(bool condition, int area)
{
    return vdbgstream(area, vdbgstream::Information, condition);
}

vdbgstream vdWarning(bool condition, int area)
{
    return vdbgstream("WARNING: ", area, vdbgstream::Warning, condition);
}

vdbgstream vdError(bool condition, int area)
{
    return vdbgstream("ERROR: ", area, vdbgstream::Error, condition);
}

vdbgstream vdFatal(bool condition, int area)
{
    return vdbgstream("FATAL: ", area, vdbgstream::Fatal, condition);
}

// A macro, because only the variadic function itself can start its argument list.
#define WITH_ARGUMENTS(function, ...)                                                                                  \
    do {                                                                                                               \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        function(__VA_ARGS__, format, arguments);                                                                      \
        va_end(arguments);                                                                                             \
    } while (false)

// WITH_ARGUMENTS names `format` itself, so these functions must keep that name for their last
// fixed parameter. In the conditional form the test comes first, so a false condition costs no
// formatting.
#define DEFINE_PRINTF_FAMILY(name, level)                                                                              \
    void name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        WITH_ARGUMENTS(vDebugBackend2, level, 0);                                                                      \
    }                                                                                                                  \
    void name(unsigned short area, const char* format, ...)                                                            \
    {                                                                                                                  \
        WITH_ARGUMENTS(vDebugBackend2, level, area);                                                                   \
    }                                                                                                                  \
    void name(bool condition, unsigned short area, const char* format, ...)                                            \
    {                                                                                                                  \
        if (condition)                                                                                                 \
            WITH_ARGUMENTS(vDebugBackend2, level, area);                                                               \
    }

DEFINE_PRINTF_FAMILY(vDebugInfo, vdbgstream::Information)
DEFINE_PRINTF_FAMILY(vDebugWarning, vdbgstream::Warning)
DEFINE_PRINTF_FAMILY(vDebugError, vdbgstream::Error)
DEFINE_PRINTF_FAMILY(vDebugFatal, vdbgstream::Fatal)

void vDebugPError(const char* format, ...)
{
    WITH_ARGUMENTS(writeSystemError, 0);
}

void vDebugPError(unsigned short area, const char* format, ...)
{
    WITH_ARGUMENTS(writeSystemError, area);
}

// Not qDebug(): the desktop's logging rules may silence it, and it would add a second line feed.
void vDebugBackend(unsigned short /*level*/, unsigned short /*area*/, const char* text)
{
    // "a" and "a\n" both come out as "debug: a" with one line feed. The first case arises when
    // flush() is called on an unfinished line.
    const bool endsLine = QByteArrayView(text).endsWith('\n');
    std::fprintf(stderr, "debug: %s%s", text, endsLine ? "" : "\n");
}

void vDebugBackend2(unsigned short level, unsigned short area, const char* format, va_list arguments)
{
    // A text of 5000 bytes leaves formatted() with 4095, is cut here to 4094, and is 4095 long
    // again with its line feed.
    const QByteArray line = formatted(format, arguments).left(maxLineLength) + '\n';
    vDebugBackend(level, area, line.constData());
}
