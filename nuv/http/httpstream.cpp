/*
 * Moves bytes between a socket and its callers, with poll() before each transfer so that time-outs
 * and the lifeline apply. Input passes through one buffer: waitForData() refills it only when
 * m_unread, a view into it, is empty, and readLine() and read() both draw on that view through
 * take(). Bytes that arrive behind a header therefore stay for the body. A block from read()
 * points into the same buffer, so the next refill overwrites it.
 */
#include "nuv/http/httpstream.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace Http {
namespace {

constexpr qsizetype bufferSize = 64 * 1024;

// A signal can break off a system call before it has done anything; that is no failure of the
// socket. A repeated poll() starts its time-out afresh.
template<typename Call>
auto repeatIfInterrupted(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

int pollLimit(std::optional<std::chrono::milliseconds> timeout)
{
    // poll() takes -1 as waiting without limit. Clamping before the cast keeps a long time-out
    // from wrapping to a negative number, which would mean the same.
    return timeout ? static_cast<int>(std::clamp<qint64>(timeout->count(), 0, std::numeric_limits<int>::max())) : -1;
}

// Also true when the socket has been closed or has failed.
bool becomesReadable(int socket, std::chrono::milliseconds timeout)
{
    pollfd request { socket, POLLIN, 0 };
    return repeatIfInterrupted([&] { return ::poll(&request, 1, pollLimit(timeout)); }) != 0;
}

} // namespace

void Stream::open(int socket)
{
    // Releases an earlier socket and empties m_unread, so no view is left into the buffer when it
    // is resized.
    close();
    m_socket = socket;
    m_buffer.resize(bufferSize);
}

// The descriptor is only watched and is not closed here. With any `fd` but -1, `onHangUp` must be
// a valid function.
void Stream::setLifeline(int fd, void (*onHangUp)())
{
    m_lifeline = fd;
    m_onHangUp = onHangUp;
}

bool Stream::waitFor(short events, Timeout timeout) const
{
    // A pipe reports its hang-up whatever events are asked for.
    pollfd requests[] = { { m_socket, events, 0 }, { m_lifeline, 0, 0 } };
    const nfds_t count = m_lifeline == -1 ? 1 : 2;
    const int limit = pollLimit(timeout);
    const int ready = repeatIfInterrupted([&] { return ::poll(requests, count, limit); });
    // Tested even if the socket is ready, so that a hang-up is noticed in the midst of a steady
    // transfer.
    if (count == 2 && (requests[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
        m_onHangUp();
    // An error is for the read or write that follows to report.
    return ready != 0;
}

void Stream::close()
{
    if (isOpen())
        ::close(m_socket);
    m_socket = -1;
    // Bytes left from this connection must not be read as the answer on the next.
    m_unread = {};
}

bool Stream::isIdle() const
{
    // A socket that the server has closed polls as readable, so it is not idle either.
    return isOpen() && m_unread.isEmpty() && !becomesReadable(m_socket, 0ms);
}

Stream::Result Stream::write(QByteArrayView bytes, Timeout timeout)
{
    while (!bytes.isEmpty()) {
        if (!waitFor(POLLOUT, timeout))
            return Result::TimedOut;
        // Readiness promises room for some bytes, not for all: without MSG_DONTWAIT a large block
        // could hold the call beyond the time-out. MSG_NOSIGNAL turns a connection closed by the
        // peer into an error instead of a SIGPIPE.
        const ssize_t count = repeatIfInterrupted(
            [&] { return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); });
        if (count == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count <= 0)
            return Result::Failed;
        bytes = bytes.sliced(count);
    }
    return Result::Ok;
}

Stream::Result Stream::waitForData(Timeout timeout)
{
    if (!m_unread.isEmpty())
        return Result::Ok;
    if (!waitFor(POLLIN, timeout))
        return Result::TimedOut;
    const ssize_t count = repeatIfInterrupted([&] { return ::read(m_socket, m_buffer.data(), m_buffer.size()); });
    if (count <= 0)
        return count == 0 ? Result::Closed : Result::Failed;
    m_unread = QByteArrayView(m_buffer).first(count);
    return Result::Ok;
}

// `size` must not exceed what is unread.
QByteArrayView Stream::take(qsizetype size)
{
    const QByteArrayView taken = m_unread.first(size);
    m_unread = m_unread.sliced(size);
    return taken;
}

Stream::Result Stream::readLine(QByteArray& line, qsizetype& budget, Timeout timeout)
{
    line.clear();
    while (!line.endsWith('\n')) {
        if (const Result result = waitForData(timeout); result != Result::Ok)
            return result;
        const qsizetype lineFeed = m_unread.indexOf('\n');
        const QByteArrayView piece = take(lineFeed == -1 ? m_unread.size() : lineFeed + 1);
        // Charged before the piece is added, so a line without end cannot grow beyond the budget.
        budget -= piece.size();
        if (budget < 0)
            return Result::TooLong;
        line += piece;
    }
    line.removeIf([](char byte) { return byte == '\r' || byte == '\n'; });
    return Result::Ok;
}

Stream::Result Stream::read(QByteArrayView& block, qint64 maxSize, Timeout timeout)
{
    const Result result = waitForData(timeout);
    // After a failed wait m_unread is empty, so the block is empty too.
    block = take(std::min<qint64>(maxSize, m_unread.size()));
    return result;
}

} // namespace Http
