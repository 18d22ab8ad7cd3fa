// A connected socket with a read-ahead buffer, from which header lines and body blocks are taken. Every call blocks.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>

namespace Http {

class Stream {
public:
    enum class Result { Ok, Closed, Failed, TimedOut, TooLong };
    using Timeout = std::optional<std::chrono::seconds>;

    Stream() = default;
    ~Stream() { close(); }
    Q_DISABLE_COPY_MOVE(Stream)

    // Takes the descriptor over.
    void open(int socket);
    // Every wait also watches `fd`, the end of a pipe, and calls `onHangUp`, which does not return, once its other end
    // has closed: whoever wanted the answer has gone.
    void setLifeline(int fd, void (*onHangUp)());
    void close();
    bool isOpen() const { return m_socket != -1; }
    // Open, and without unread input: what a server sends between two requests is never the answer to the next.
    bool isIdle() const;

    // The time-out is for the longest wait for the socket to take more.
    Result write(QByteArrayView bytes, Timeout timeout = {});

    // Ok as soon as there is something to read.
    Result waitForData(Timeout timeout = {});
    // Gives the line without its line feed and carriage returns, and takes its length off the budget.
    Result readLine(QByteArray& line, qsizetype& budget, Timeout timeout = {});
    // Gives at least one byte. The block is valid until the next read.
    Result read(QByteArrayView& block, qint64 maxSize, Timeout timeout = {});

private:
    QByteArrayView take(qsizetype size);
    // False after the time-out.
    bool waitFor(short events, Timeout timeout) const;

    int m_socket = -1;
    int m_lifeline = -1;
    void (*m_onHangUp)() = nullptr;
    QByteArray m_buffer;
    QByteArrayView m_unread;
};

} // namespace Http
