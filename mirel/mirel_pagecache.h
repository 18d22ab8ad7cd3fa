// The raw bytes of the last pages, so that going back needs no network. Each page lies in an unlinked temporary file.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <list>
#include <memory>

class QDataStream;

class MirelPageCache : public QObject {
public:
    using Id = qint32; // Never 0.
    using Sink = std::function<void(const QByteArray&)>;
    static constexpr size_t maxEntries = 12;

    // Made on first use; dies with the application object.
    static MirelPageCache* self();

    // Pushes out the least recently used entry when the cache is full. An id without an entry is ignored everywhere
    // but in saveData().
    Id createCacheEntry();
    void addData(Id id, const QByteArray& data);
    void endData(Id id);
    void cancelEntry(Id id);
    // The entry is complete and none of its bytes were lost.
    bool isValid(Id id) const;

    // Hands the bytes to the sink in blocks, from the event loop; an empty block is the end. It stops without that
    // when the fetch is cancelled or the receiver dies.
    void fetchData(Id id, QObject* receiver, Sink sink);
    void cancelFetch(QObject* receiver);

    void saveData(Id id, QDataStream* stream) const;

private:
    struct Entry;
    struct Delivery {
        std::shared_ptr<Entry> entry;
        QPointer<QObject> receiver; // Null once cancelled.
        Sink sink;
        qint64 offset = 0;
        bool sending = false; // The sink is running, perhaps in a dialog's event loop.
    };

    explicit MirelPageCache(QObject* parent);

    std::shared_ptr<Entry> find(Id id) const;
    void sendData();
    bool sendNextBlock();

    Id m_nextId = 1;
    std::list<std::shared_ptr<Entry>> m_entries; // Least recently used first.
    std::deque<std::shared_ptr<Delivery>> m_deliveries; // In the order of their next turns.
    QTimer m_pump;
};
