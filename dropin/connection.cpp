/*
 * Carries framed commands over a pair of descriptors, either blocking or driven by the event loop.
 * Outgoing frames pass from send() to sendnow(), or wait in m_tasks until dequeue() writes them;
 * bytes that a full pipe refuses collect in m_unwritten and leave through writeUnwritten().
 * Incoming frames are read whole by read(), or pieced together in m_arriving by readArrived().
 * init() supplies the descriptors and connect() the receiver, and frames sent before init() are
 * queued.
 */
#include "dropin/connection.h"

#include "dropin/vdebug.h"
#include "vylcore/vsocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Nuv {
namespace {

// "llllll_cc_": both numbers are hexadecimal and padded with blanks.
constexpr int headerSize = 10;
// Six digits, an underscore, two digits and an underscore make up the ten bytes, so the command
// starts at offset 7. A payload of 31 bytes has the length field 1f after four blanks.
constexpr int lengthWidth = 6;
constexpr int commandOffset = 7;
constexpr int commandWidth = 2;

constexpr std::chrono::milliseconds dequeueDelay(100);

// A field without digits reads as 0.
int parseField(const char* start, int width)
{
    const char* const end = start + width;
    // from_chars() does not skip blanks itself, so the padding has to go first.
    while (start != end && *start == ' ')
        ++start;
    // Being unsigned, the parse accepts no minus sign, so a length can never come out negative;
    // six digits give at most 0xffffff.
    unsigned value = 0;
    std::from_chars(start, end, value, 16);
    return static_cast<int>(value);
}

// Returns the number of bytes read, which is less than `size` only at the end of the pipe, or -1.
ssize_t readFully(int fd, char* buffer, ssize_t size)
{
    ssize_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, buffer + done, size - done);
        if (count == 0)
            break;
        if (count > 0)
            done += count;
        else if (errno != EINTR)
            return -1;
    }
    return done;
}

// Writes both with one call where the pipe has room, so that a reader is not woken for half a frame. Leaves in the
// views what could not be written.
void writeFully(int fd, QByteArrayView& header, QByteArrayView& payload)
{
    // iovec has no const form, hence the cast; writev() only reads from the buffers.
    const auto toVector = [](QByteArrayView bytes) {
        return iovec { const_cast<char*>(bytes.data()), static_cast<size_t>(bytes.size()) };
    };
    while (!header.isEmpty() || !payload.isEmpty()) {
        const std::array vectors { toVector(header), toVector(payload) };
        const ssize_t count = ::writev(fd, vectors.data(), vectors.size());
        if (count < 0 && errno == EINTR)
            continue;
        // errno is left as writev() set it, because the callers read it next to tell a full pipe
        // from a real failure.
        if (count <= 0)
            return;
        // The count covers both parts, header first. With 10 header bytes, 100 of payload and a
        // count of 30, the header is used up and the payload loses 20.
        const qsizetype ofHeader = std::min<qsizetype>(count, header.size());
        header = header.sliced(ofHeader);
        payload = payload.sliced(count - ofHeader);
    }
}

int bytesWaiting(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::init(int inputFd, int outputFd)
{
    m_inputFd = inputFd;
    m_outputFd = outputFd;
}

void Connection::init(std::unique_ptr<VSocket> socket)
{
    close();
    m_socket = std::move(socket);
    // The duplicate gives the output side a descriptor of its own, which close() can close without
    // touching the one in the socket object.
    init(m_socket->socket(), fcntl(m_socket->socket(), F_DUPFD_CLOEXEC, 0));
    createNotifier();
    // Starts sending the frames that were queued before there was a connection.
    dequeue();
}

// The notifiers go before the descriptors they watch. Queued frames, the receiver and the
// suspended state survive, so a later init() carries on with them; half-read and half-written
// bytes belong to the old peer and are dropped.
void Connection::close()
{
    m_notifier.reset();
    m_socket.reset();
    m_arriving.clear();
    m_writeNotifier.reset();
    m_unwritten.clear();
    if (m_outputFd != -1)
        ::close(m_outputFd);
    m_inputFd = -1;
    m_outputFd = -1;
}

void Connection::connect(QObject* receiver, std::function<void()> slot)
{
    m_receiver = receiver;
    m_slot = std::move(slot);
    createNotifier();
    struct stat output {};
    // Only a pipe is made non-blocking and gets a write notifier; on other descriptors sendnow()
    // keeps writing directly.
    if (m_outputFd != -1 && !m_writeNotifier && ::fstat(m_outputFd, &output) == 0 && S_ISFIFO(output.st_mode)
        && ::fcntl(m_outputFd, F_SETFL, ::fcntl(m_outputFd, F_GETFL) | O_NONBLOCK) == 0) {
        m_writeNotifier = std::make_unique<QSocketNotifier>(m_outputFd, QSocketNotifier::Write);
        // A pipe with room is always writable, so an enabled notifier would fire without end. It
        // is switched on only while m_unwritten holds something.
        m_writeNotifier->setEnabled(false);
        QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &Connection::writeUnwritten);
    }
}

void Connection::writeUnwritten()
{
    QByteArrayView rest(m_unwritten);
    QByteArrayView none;
    writeFully(m_outputFd, rest, none);
    // Saved at once, before another call can change errno.
    const int error = errno;
    if (!rest.isEmpty() && (error == EAGAIN || error == EWOULDBLOCK)) {
        // Drops the part that went out: if 200 of 500 bytes are left, the first 300 are removed.
        // The notifier stays enabled for the rest.
        m_unwritten.remove(0, m_unwritten.size() - rest.size());
        return;
    }
    if (!rest.isEmpty())
        vdError() << "Could not write data\n";
    m_unwritten.clear();
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void Connection::createNotifier()
{
    m_notifier.reset();
    if (!m_receiver || m_inputFd == -1)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_inputFd, QSocketNotifier::Read);
    // A notifier made while suspended starts out disabled, so suspend() also holds across
    // connect() and init().
    m_notifier->setEnabled(!m_suspended);
    // Qt keeps its own copy of the slot alive during a call, so the slot may delete this connection.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_receiver, m_slot);
}

void Connection::suspend()
{
    m_suspended = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void Connection::resume()
{
    m_suspended = false;
    if (m_notifier)
        m_notifier->setEnabled(true);
}

void Connection::send(int command, const QByteArray& data)
{
    // The queue must be empty too, or this frame would overtake those already waiting.
    if (inited() && !m_queueOnly && m_tasks.empty()) {
        sendnow(command, data);
        return;
    }
    m_tasks.push_back({ command, data });
    if (inited() && !m_queueOnly)
        scheduleDequeue();
}

bool Connection::sendnow(int command, const QByteArray& data)
{
    if (m_outputFd == -1)
        return false;
    // A larger number would need more digits than its field has and would shift everything after
    // it in the header.
    if (data.size() > maxPayloadSize || command < 0 || command > maxCommand) {
        vdError() << "Cannot send command " << command << " with " << data.size() << " bytes\n";
        return false;
    }

    std::array<char, headerSize + 1> text;
    std::snprintf(
        text.data(), text.size(), "%6x_%2x_", static_cast<unsigned>(data.size()), static_cast<unsigned>(command));
    QByteArrayView header(text.data(), headerSize);
    QByteArrayView payload(data);
    // Earlier bytes are still waiting, so the new frame goes behind them; writing it now could
    // land it in the middle of another frame. True here means accepted, not yet written.
    if (!m_unwritten.isEmpty()) {
        m_unwritten.append(header).append(payload);
        return true;
    }
    writeFully(m_outputFd, header, payload);
    if (const int error = errno;
        m_writeNotifier && (!header.isEmpty() || !payload.isEmpty()) && (error == EAGAIN || error == EWOULDBLOCK)) {
        m_unwritten.append(header).append(payload);
        m_writeNotifier->setEnabled(true);
        return true;
    }

    if (!header.isEmpty())
        vdError() << "Could not send header\n";
    else if (!payload.isEmpty())
        vdError() << "Could not write data\n";
    return header.isEmpty() && payload.isEmpty();
}

void Connection::queueOnly(bool enable)
{
    // Marks off the frames already queued: with three of them, those three may still leave while
    // later ones wait.
    m_unqueuedCount = m_tasks.size();
    m_queueOnly = enable;
    dequeue();
}

bool Connection::mayDequeue() const
{
    return !m_tasks.empty() && inited() && (!m_queueOnly || m_unqueuedCount > 0);
}

void Connection::scheduleDequeue()
{
    QTimer::singleShot(dequeueDelay, this, &Connection::dequeue);
}

void Connection::dequeue()
{
    if (!mayDequeue())
        return;
    sendnow(m_tasks.front().command, m_tasks.front().data);
    m_tasks.pop_front();
    if (m_queueOnly)
        --m_unqueuedCount;
    // Each call writes one frame and the timer brings the next, so a queue drains at one frame per
    // dequeueDelay.
    if (mayDequeue())
        scheduleDequeue();
}

// Reads straight from the descriptor without looking at m_arriving, so it must start at the first
// byte of a frame. The command is set only on success, though data may already have been resized
// on failure.
int Connection::read(int* command, QByteArray& data)
{
    if (m_inputFd == -1) {
        vdError() << "read: not yet inited\n";
        return -1;
    }
    const std::optional<Header> header = readHeader();
    if (!header || !readPayload(header->length, data))
        return -1;
    *command = header->command;
    return header->length;
}

Connection::Arrival Connection::readArrived(int* command, QByteArray& data)
{
    if (m_inputFd == -1) {
        vdError() << "read: not yet inited\n";
        return Arrival::Failed;
    }
    for (;;) {
        const bool hasHeader = m_arriving.size() >= headerSize;
        // First asks for the ten header bytes, then for header and payload together: a length
        // field of 1f raises it from 10 to 41. Never asking for more leaves the next frame in the
        // pipe.
        const qsizetype wanted = headerSize + (hasHeader ? parseField(m_arriving.constData(), lengthWidth) : 0);
        if (hasHeader && m_arriving.size() == wanted) {
            *command = parseField(m_arriving.constData() + commandOffset, commandWidth);
            data = std::exchange(m_arriving, {});
            data.remove(0, headerSize);
            return Arrival::Frame;
        }
        // The zero timeout keeps the read below from blocking, even on a blocking descriptor. A
        // closed peer also counts as ready, and read() then returns 0.
        pollfd readable { m_inputFd, POLLIN, 0 };
        if (::poll(&readable, 1, 0) != 1)
            return Arrival::Incomplete;
        const qsizetype before = m_arriving.size();
        m_arriving.resize(wanted);
        ssize_t count;
        do
            count = ::read(m_inputFd, m_arriving.data() + before, wanted - before);
        while (count == -1 && errno == EINTR);
        const int error = errno;
        // Cuts the buffer back from the wanted size to what really arrived, since its size records
        // the progress.
        m_arriving.resize(before + std::max<ssize_t>(count, 0));
        if (count == -1 && (error == EAGAIN || error == EWOULDBLOCK))
            return Arrival::Incomplete;
        if (count > 0)
            continue;
        if (count == -1 && hasHeader)
            vdError() << "Data read failed, errno=" << error << "\n";
        else if (count == -1)
            vdError() << "Header read failed, errno=" << error << "\n"
                      << "Header has invalid size (-1)\n";
        else if (!hasHeader && before != 0)
            vdError() << "Header has invalid size (" << before << ")\n";
        // An end of input between two frames gets here without an error message.
        m_arriving.clear();
        return Arrival::Failed;
    }
}

std::deque<Task> Connection::readRemaining()
{
    std::deque<Task> frames;
    if (m_inputFd == -1)
        return frames;
    // Counted once, so that a peer that keeps writing cannot keep us here.
    for (qsizetype waiting = m_arriving.size() + bytesWaiting(m_inputFd); waiting >= headerSize;) {
        Task frame;
        if (readArrived(&frame.command, frame.data) != Arrival::Frame)
            break;
        // Bytes that arrive during the loop are not added. From 52 bytes, a frame with a payload
        // of 31 leaves 11, enough for one more try, which ends the loop if that frame is
        // incomplete.
        waiting -= headerSize + frame.data.size();
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::optional<Connection::Header> Connection::readHeader()
{
    std::array<char, headerSize> text;
    const ssize_t count = readFully(m_inputFd, text.data(), headerSize);
    if (count == headerSize)
        return Header { parseField(text.data(), lengthWidth), parseField(text.data() + commandOffset, commandWidth) };

    if (const int error = errno; count == -1)
        vdError() << "Header read failed, errno=" << error << "\n";
    // A count of 0 is the peer closing between frames, so it fails without a message.
    if (count != 0)
        vdError() << "Header has invalid size (" << count << ")\n";
    return std::nullopt;
}

bool Connection::readPayload(int length, QByteArray& data)
{
    data.resize(length);
    const ssize_t count = readFully(m_inputFd, data.data(), length);
    if (const int error = errno; count == -1)
        vdError() << "Data read failed, errno=" << error << "\n";
    // An empty payload passes, as 0 equals 0; an end of input before the full length fails.
    return count == length;
}

} // namespace Nuv
