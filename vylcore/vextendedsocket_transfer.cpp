// Buffers, watchers, reading and writing.

#include "vylcore/vextendedsocket.h"

#include "vylcore/vsocks.h"

#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <poll.h>

namespace {

constexpr qint64 readChunkSize = 1024;
constexpr qint64 writeChunkSize = 16384;

// The result is negative when more is held than the limit allows: a limit of 100 with 150 bytes
// used gives -50.
qint64 roomBelow(int limit, qint64 used)
{
    return limit == VBufferedIO::Unlimited ? std::numeric_limits<qint64>::max() : limit - used;
}

} // namespace

// Relies on the numeric order of State. With SockClosing as the last state, a socket that is still
// writing out its buffer counts as open; with SockConnected it does not.
bool VExtendedSocket::isOpenForData(State lastState)
{
    return hasDescriptor() && m_state >= SockConnected && m_state <= lastState;
}

// What came with the end of the stream can still be read.
bool VExtendedSocket::isReadable()
{
    return isOpenForData(SockClosing) || readBufferSize() > 0;
}

bool VExtendedSocket::setBufferSize(int readSize, int writeSize)
{
    if (!hasDescriptor() || (m_flags & passive) || readSize < Unchanged || writeSize < Unchanged)
        return false;
    // Gives the number of oldest bytes that no longer fit.
    const auto apply = [this](int size, int& limit, Flag flag, qint64 used) -> qint64 {
        if (size == Unchanged)
            return 0;
        limit = size;
        m_flags = size == NoBuffer ? m_flags & ~flag : m_flags | flag;
        // Shrinking to 100 bytes while 150 are held gives 50 to drop. The result is negative while
        // there is room to spare.
        return -roomBelow(limit, used);
    };
    consumeReadBuffer(apply(readSize, m_readLimit, bufferInput, readBufferSize()), nullptr);
    consumeWriteBuffer(apply(writeSize, m_writeLimit, bufferOutput, writeBufferSize()));
    updateWatchers();
    return true;
}

void VExtendedSocket::enableRead(bool on)
{
    m_readSignalWanted = on;
    updateWatchers();
}

void VExtendedSocket::enableWrite(bool on)
{
    m_writeSignalWanted = on;
    updateWatchers();
}

// A watcher is on only while it has work, or the event loop would spin.
void VExtendedSocket::updateWatchers()
{
    if (m_fd == -1 || (m_flags & passive))
        return;
    const auto update = [this](auto& watcher, QSocketNotifier::Type type, auto slot, bool hasWork) {
        // A notifier is made once and then only switched on and off, as this can run from within
        // its own activated() signal, where deleting it would be unsafe.
        if (!watcher && hasWork) {
            watcher = std::make_unique<QSocketNotifier>(m_fd, type);
            QObject::connect(watcher.get(), &QSocketNotifier::activated, this, slot);
        }
        if (watcher)
            watcher->setEnabled(hasWork);
    };
    // With input buffering, a full buffer stops the reading until readBlock() makes room, and the
    // data waits in the kernel. Without it, the descriptor is watched only if readyRead() is
    // wanted.
    const bool wantsInput = m_flags & bufferInput ? roomBelow(m_readLimit, readBufferSize()) > 0 : m_readSignalWanted;
    update(m_readWatcher, QSocketNotifier::Read, &VExtendedSocket::socketActivityRead,
        m_state == SockConnected && wantsInput);
    // States other than SockConnected count as work: in SockWaiting, becoming writable leads to
    // connectionEvent(), and in SockClosing it drives the last of the output.
    update(m_writeWatcher, QSocketNotifier::Write, &VExtendedSocket::socketActivityWrite,
        m_state != SockConnected || m_writeSignalWanted || writeBufferSize() > 0);
}

void VExtendedSocket::socketActivityRead()
{
    if (m_state != SockConnected || ((m_flags & bufferInput) && !fillReadBuffer()))
        return;
    updateWatchers();
    if (m_readSignalWanted)
        emit readyRead();
}

// False at the end of the stream and after an error.
bool VExtendedSocket::fillReadBuffer()
{
    char chunk[readChunkSize];
    // Never asks for more than fits: with a limit of 1500 and 1000 bytes held, 500 are requested.
    // The loop ends when no room is left.
    while (const qint64 wanted = std::min(readChunkSize, roomBelow(m_readLimit, readBufferSize()))) {
        // MSG_DONTWAIT keeps the event loop from stalling even when the descriptor itself is
        // blocking.
        const ssize_t count = recv(m_fd, chunk, wanted, MSG_DONTWAIT);
        if (count < 0)
            return errno == EWOULDBLOCK || errno == EINTR || fail(IO_ReadError, errno, false);
        if (count == 0) {
            finish(ClosedByPeer);
            return false;
        }
        // A short chunk suggests that the kernel has no more for now. If it does, the notifier
        // fires again.
        if (feedReadBuffer(count, chunk) < wanted)
            break;
    }
    return true;
}

void VExtendedSocket::socketActivityWrite()
{
    if (m_state == SockWaiting)
        return connectionEvent();
    const QPointer self(this);
    const bool writable = drainWriteBuffer(MSG_DONTWAIT);
    // A receiver of bytesWritten() may have deleted or closed the socket.
    if (!self || m_fd == -1)
        return;
    if (!writable)
        return finish(ClosedByPeer); // The rest can never be written.
    updateWatchers();
    if (writeBufferSize() == 0 && m_writeSignalWanted)
        emit readyWrite();
    // The buffer is looked at again because a receiver of readyWrite() may have deleted the socket
    // or queued more output.
    if (self && m_state == SockClosing && writeBufferSize() == 0)
        finish(Drained);
}

qint64 VExtendedSocket::readBlock(char* data, qint64 length)
{
    if (!isReadable())
        return Refused;
    if (m_flags & bufferInput) {
        const qint64 count = consumeReadBuffer(length, data);
        // Taking bytes out may have made room, so watching for input may have to resume.
        updateWatchers();
        // An empty buffer is reported as EWOULDBLOCK, which readData() turns into 0.
        return count > 0 ? count : fail(IO_ReadError, EWOULDBLOCK);
    }
    const qint64 count = data ? VSocks::read(m_fd, data, length) : dropInput(length);
    return count < 0 ? fail(IO_ReadError, errno) : count;
}

qint64 VExtendedSocket::dropInput(qint64 length)
{
    char chunk[readChunkSize];
    qint64 skipped = 0;
    while (skipped < length) {
        // A socket cannot seek, so unwanted bytes are read into a scratch buffer: 2500 bytes take
        // at least three reads, of 1024, 1024 and 452.
        const ssize_t count = VSocks::read(m_fd, chunk, std::min(readChunkSize, length - skipped));
        if (count <= 0)
            return count < 0 ? count : skipped;
        skipped += count;
    }
    return skipped;
}

qint64 VExtendedSocket::peekBlock(char* data, qint64 length)
{
    return isReadable() ? consumeReadBuffer(length, data, false) : qint64(Refused);
}

qint64 VExtendedSocket::unreadBlock(const char*, qint64)
{
    return fail(IO_ReadError, ENOSYS);
}

qint64 VExtendedSocket::writeBlock(const char* data, qint64 length)
{
    if (!isOpenForData(SockConnected))
        return Refused;
    if (length == 0)
        return 0;
    if (!(m_flags & bufferOutput)) {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a SIGPIPE that would end
        // the process.
        const ssize_t count = send(m_fd, data, length, MSG_NOSIGNAL);
        return count < 0 ? fail(IO_WriteError, errno) : count;
    }
    // May take only part of the data: with a limit of 1000 and 900 bytes held, an offer of 300
    // stores 100 and returns 100. The caller must offer the rest again.
    const qint64 count = feedWriteBuffer(std::min(length, roomBelow(m_writeLimit, writeBufferSize())), data);
    updateWatchers();
    return count > 0 ? count : fail(IO_WriteError, EWOULDBLOCK);
}

int VExtendedSocket::getch()
{
    char byte = 0;
    const qint64 count = readBlock(&byte, 1);
    // The cast to uchar keeps a byte of 0xFF at 255; as a signed char it would look like Failed.
    return count > 0 ? uchar(byte) : count == 0 ? int(Failed) : int(count);
}

int VExtendedSocket::putch(int byte)
{
    const char character = char(byte);
    return int(writeBlock(&character, 1));
}

void VExtendedSocket::flush()
{
    drainWriteBuffer(0);
}

// False after an error. status() cannot tell that, as a receiver of bytesWritten() may change it.
bool VExtendedSocket::drainWriteBuffer(int sendFlags)
{
    if (!isOpenForData(SockClosing))
        return true;
    char chunk[writeChunkSize];
    qint64 written = 0;
    bool writable = true;
    // Bytes are only peeked here and leave the buffer once send() has taken them, so a partial or
    // failed send loses nothing.
    while (const qint64 length = peekWriteBuffer(writeChunkSize, chunk)) {
        const ssize_t count = send(m_fd, chunk, length, sendFlags | MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            writable = errno == EWOULDBLOCK || fail(IO_WriteError, errno, false);
            break;
        }
        consumeWriteBuffer(count);
        written += count;
    }
    // Emitted once for the whole run and after the last use of a member, since a receiver may
    // delete the socket. The return value is a local for the same reason.
    if (written > 0)
        emit bytesWritten(written);
    return writable;
}

qint64 VExtendedSocket::waitForMore(int milliseconds)
{
    if (!isOpenForData(SockConnected))
        return Refused;
    const int ready = waitFor(m_fd, POLLIN, QDeadlineTimer(milliseconds));
    if (ready < 0)
        return fail(IO_FatalError, errno);
    const QPointer self(this);
    // Runs the notifier's handler directly, so the input is buffered and readyRead() emitted
    // without the event loop. A receiver may delete the socket, hence self.
    if (ready > 0)
        socketActivityRead();
    return self ? bytesAvailable() : 0;
}

// To QIODevice, "nothing yet" is 0 and every failure is -1.
qint64 VExtendedSocket::readData(char* data, qint64 length)
{
    const qint64 count = readBlock(data, length);
    return count >= 0 ? count : m_systemError == EWOULDBLOCK ? 0 : -1;
}

qint64 VExtendedSocket::writeData(const char* data, qint64 length)
{
    // Refused is -2, which std::max() raises to the -1 that QIODevice expects.
    return std::max<qint64>(writeBlock(data, length), -1);
}
