/*
 * Holds unread input and unsent output in two byte queues, which subclasses feed and consume. Each
 * queue keeps a running count of its line feeds, so canReadLine() need not scan.
 */
#include "vylcore/vbufferedio.h"

#include <algorithm>

// Stores nothing and accepts only sizes that set no limit; NoBuffer or a byte count returns false.
bool VBufferedIO::setBufferSize(int readSize, int writeSize)
{
    return (readSize == Unlimited || readSize == Unchanged) && (writeSize == Unlimited || writeSize == Unchanged);
}

qint64 VBufferedIO::consumeReadBuffer(qint64 count, char* destination, bool discard)
{
    count = m_input.peek(count, destination);
    if (discard)
        m_input.drop(count);
    return count;
}

qint64 VBufferedIO::feedReadBuffer(qint64 length, const char* data, bool atBeginning)
{
    m_input.add({ data, length }, atBeginning);
    return length;
}

qint64 VBufferedIO::feedWriteBuffer(qint64 length, const char* data)
{
    m_output.add({ data, length }, false);
    return length;
}

void VBufferedIO::ByteQueue::add(QByteArrayView bytes, bool atBeginning)
{
    // The block keeps its own order in front: "ab" put before "cd" gives "abcd".
    m_bytes.insert(atBeginning ? m_bytes.begin() : m_bytes.end(), bytes.begin(), bytes.end());
    m_lineFeeds += std::ranges::count(bytes, '\n');
}

qint64 VBufferedIO::ByteQueue::peek(qint64 count, char* destination) const
{
    count = std::clamp<qint64>(count, 0, size());
    if (destination)
        std::copy_n(m_bytes.begin(), count, destination);
    return count;
}

void VBufferedIO::ByteQueue::drop(qint64 count)
{
    const auto end = m_bytes.begin() + std::clamp<qint64>(count, 0, size());
    // Must come before the erase, while the bytes are still there to count.
    m_lineFeeds -= std::count(m_bytes.begin(), end, '\n');
    m_bytes.erase(m_bytes.begin(), end);
}
