/*
 * Keeps the bytes of recent pages in temporary files and plays them back piece by piece. An entry
 * is filled by addData() and closed by endData(), and isValid() accepts it only after that.
 * fetchData() queues a delivery, and a single-shot timer has sendData() hand out blocks to the
 * waiting deliveries in turn. Each delivery shares ownership of its entry, so a page pushed out of
 * the list can still be read to its end.
 */
#include "mirel/mirel_pagecache.h"

#include "vylcore/vstandarddirs.h"
#include "vylcore/vtempfile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr qsizetype blockSize = 8192;
// Each step hands out blocks for this long, and the next one follows as soon as the event loop has handled what
// waits, so that a page comes back as fast as it can be parsed while a key or a click still gets through.
constexpr auto timePerPumpStep = 10ms;

} // namespace

struct MirelPageCache::Entry {
    explicit Entry(Id id)
        : id(id)
        , file(locateLocal("data", QStringLiteral("mirel/cache")))
        , damaged(file.status() != 0)
    {
        file.unlink();
    }

    // Empty at the end, and after an error.
    QByteArray readBlock(qint64 offset)
    {
        QByteArray block(blockSize, Qt::Uninitialized);
        ssize_t count;
        // pread() leaves the file position alone, so deliveries and saveData() can read one entry
        // independently. A page of 20000 bytes comes as 8192, 8192 and 3616 bytes, then an empty
        // block.
        do
            count = pread(file.handle(), block.data(), blockSize, offset);
        while (count < 0 && errno == EINTR);
        block.resize(std::max<ssize_t>(count, 0));
        return block;
    }

    Id id;
    VTempFile file;
    bool damaged;
    bool complete = false;
};

MirelPageCache* MirelPageCache::self()
{
    static QPointer<MirelPageCache> cache;
    if (!cache)
        cache = new MirelPageCache(QCoreApplication::instance());
    return cache;
}

MirelPageCache::MirelPageCache(QObject* parent)
    : QObject(parent)
{
    m_pump.setSingleShot(true);
    m_pump.setInterval(0);
    connect(&m_pump, &QTimer::timeout, this, &MirelPageCache::sendData);
}

std::shared_ptr<MirelPageCache::Entry> MirelPageCache::find(Id id) const
{
    const auto found = std::ranges::find(m_entries, id, &Entry::id);
    return found == m_entries.end() ? nullptr : *found;
}

MirelPageCache::Id MirelPageCache::createCacheEntry()
{
    if (m_entries.size() == maxEntries)
        m_entries.pop_front();
    return m_entries.emplace_back(std::make_shared<Entry>(m_nextId++))->id;
}

void MirelPageCache::addData(Id id, const QByteArray& data)
{
    // Reading goes through the descriptor, past the file object's buffer, hence the flush after
    // each write. After one failure the entry stays damaged and takes no more data.
    if (const auto entry = find(id); entry && !entry->damaged)
        entry->damaged = entry->file.file()->write(data) != data.size() || !entry->file.file()->flush();
}

void MirelPageCache::endData(Id id)
{
    if (const auto entry = find(id))
        entry->complete = true;
}

void MirelPageCache::cancelEntry(Id id)
{
    // For an unknown id this looks for a null pointer, which the list does not hold, so nothing is
    // removed.
    m_entries.remove(find(id));
}

bool MirelPageCache::isValid(Id id) const
{
    const auto entry = find(id);
    return entry && entry->complete && !entry->damaged;
}

void MirelPageCache::fetchData(Id id, QObject* receiver, Sink sink)
{
    const auto entry = find(id);
    if (!entry)
        return;
    m_entries.remove(entry);
    m_entries.push_back(entry);
    m_deliveries.push_back(std::make_shared<Delivery>(Delivery { entry, receiver, std::move(sink) }));
    if (!m_pump.isActive())
        m_pump.start();
}

void MirelPageCache::cancelFetch(QObject* receiver)
{
    // Deliveries are only marked here, since a sink may be the caller; sendNextBlock() erases them
    // at its next turn.
    for (const auto& delivery : m_deliveries) {
        if (delivery->receiver == receiver)
            delivery->receiver = nullptr;
    }
}

void MirelPageCache::sendData()
{
    const QDeadlineTimer deadline(timePerPumpStep);
    // The deadline is tested after a block, so even a slow sink gets one block forward in each
    // step.
    while (sendNextBlock() && !deadline.hasExpired()) {
    }
    if (!m_deliveries.empty())
        m_pump.start();
}

// False when no delivery can take a block now.
bool MirelPageCache::sendNextBlock()
{
    std::erase_if(m_deliveries, [](const auto& delivery) { return !delivery->receiver; });
    // A delivery whose sink is still running is passed over, or a nested event loop would feed it
    // the next block too early.
    const auto next = std::ranges::find(m_deliveries, false, &Delivery::sending);
    if (next == m_deliveries.end())
        return false;
    const std::shared_ptr<Delivery> delivery = *next;
    // The queue is put in order before the sink runs, because the sink may change it and
    // invalidate the iterator. With A, B and C waiting, A is served and the order becomes B, C, A.
    std::rotate(next, next + 1, m_deliveries.end());

    const QByteArray block = delivery->entry->readBlock(delivery->offset);
    delivery->offset += block.size();
    if (block.isEmpty())
        delivery->receiver = nullptr;
    delivery->sending = true;
    delivery->sink(block);
    delivery->sending = false;
    return true;
}

void MirelPageCache::saveData(Id id, QDataStream* stream) const
{
    const auto entry = find(id);
    if (!entry)
        qFatal("ASSERT: \"entry\" in %s (%d)", __FILE__, __LINE__);
    QByteArray block;
    for (qint64 offset = 0; !(block = entry->readBlock(offset)).isEmpty(); offset += block.size())
        stream->writeRawData(block.constData(), int(block.size()));
}
