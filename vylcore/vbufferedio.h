// Devices that say when they are ready, and that buffer what they read and write.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <deque>

class VAsyncIO : public QIODevice {
    Q_OBJECT

public:
    // Whether readyRead() and readyWrite() are wanted.
    virtual void enableRead(bool on) = 0;
    virtual void enableWrite(bool on) = 0;

    bool isSequential() const override { return true; }

signals:
    void readyWrite();
};

class VBufferedIO : public VAsyncIO {
    Q_OBJECT

public:
    // The bits of closed().
    enum CloseState { InputLeft = 0x01, OutputLeft = 0x02, ClosedByPeer = 0x10, Drained = 0x20, ClosedAtOnce = 0x40 };
    // For setBufferSize(), besides a limit in bytes.
    enum BufferSize { Unchanged = -2, Unlimited = -1, NoBuffer = 0 };

    virtual void closeNow() = 0;
    virtual bool setBufferSize(int readSize, int writeSize = Unchanged);
    virtual qint64 waitForMore(int milliseconds) = 0;
    virtual qint64 peekBlock(char* data, qint64 length) = 0;
    virtual qint64 unreadBlock(const char* data, qint64 length) { return feedReadBuffer(length, data, true); }

    qint64 bytesAvailable() const override { return readBufferSize(); }
    qint64 bytesToWrite() const override { return writeBufferSize(); }
    bool canReadLine() const override { return m_input.lineFeeds() > 0; }

signals:
    void closed(int state);

protected:
    virtual qint64 readBufferSize() const { return m_input.size(); }
    virtual qint64 writeBufferSize() const { return m_output.size(); }

    // Counts are cut to what is there. The destination may be null.
    virtual qint64 consumeReadBuffer(qint64 count, char* destination, bool discard = true);
    virtual void consumeWriteBuffer(qint64 count) { m_output.drop(count); }
    qint64 peekWriteBuffer(qint64 count, char* destination) const { return m_output.peek(count, destination); }
    virtual qint64 feedReadBuffer(qint64 length, const char* data, bool atBeginning = false);
    virtual qint64 feedWriteBuffer(qint64 length, const char* data);

private:
    class ByteQueue {
    public:
        qint64 size() const { return qint64(m_bytes.size()); }
        qint64 lineFeeds() const { return m_lineFeeds; }
        void add(QByteArrayView bytes, bool atBeginning);
        qint64 peek(qint64 count, char* destination) const;
        void drop(qint64 count);

    private:
        std::deque<char> m_bytes;
        qint64 m_lineFeeds = 0;
    };

    ByteQueue m_input;
    ByteQueue m_output;
};
