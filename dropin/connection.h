// One end of a pair of pipes between the GUI process and a slave. It carries frames: a ten-byte text header with the
// payload's length and a command number, then the payload.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class VSocket;

namespace Nuv {

// A frame: waiting to be written, or just read.
struct Task {
    int command = 0;
    QByteArray data;
};

class Connection : public QObject {
    Q_OBJECT

public:
    // The most that a header can express.
    static constexpr int maxPayloadSize = 0xffffff;
    static constexpr int maxCommand = 0xff;

    Connection();
    ~Connection() override;

    // Takes over the output descriptor. The input descriptor stays the caller's to close, after close().
    void init(int inputFd, int outputFd);
    // Both directions over one socket.
    void init(std::unique_ptr<VSocket> socket);
    void close();

    bool inited() const { return m_inputFd != -1 && m_outputFd != -1; }
    int fd_from() const { return m_inputFd; }
    int fd_to() const { return m_outputFd; }

    // Calls the slot from the event loop whenever there is input, for as long as the receiver lives. From then on a
    // frame that a pipe cannot take at once is written from the event loop too, so that a peer that has stopped
    // reading cannot make the caller wait.
    void connect(QObject* receiver, std::function<void()> slot);
    template<typename Receiver>
    void connect(Receiver* receiver, void (Receiver::*slot)())
    {
        connect(receiver, [receiver, slot] { (receiver->*slot)(); });
    }

    // Stop and restart those calls.
    void suspend();
    void resume();
    bool suspended() const { return m_suspended; }

    // Writes the frame at once if it can. Otherwise it joins a queue that drains from the event loop.
    void send(int command, const QByteArray& data = {});
    // Writes the frame at once, ahead of any queued ones.
    bool sendnow(int command, const QByteArray& data = {});
    // While this is on, frames sent later wait. Those queued already still go out.
    void queueOnly(bool enable);
    // Writes the oldest queued frame.
    void dequeue();

    // Blocks until a whole frame is in and returns the payload's length, or -1 on any failure.
    int read(int* command, QByteArray& data);
    enum class Arrival { Frame, Incomplete, Failed };
    // For a reader on the event loop, which must not wait for a peer that has stopped in the middle of a frame: takes
    // what has arrived, without blocking, and keeps an unfinished frame for the next call. Fails as read() does.
    Arrival readArrived(int* command, QByteArray& data);
    // Takes the whole frames that have arrived, without blocking.
    std::deque<Task> readRemaining();

private:
    struct Header {
        int length;
        int command;
    };

    std::optional<Header> readHeader();
    bool readPayload(int length, QByteArray& data);
    void createNotifier();
    void writeUnwritten();
    bool mayDequeue() const;
    void scheduleDequeue();

    std::unique_ptr<VSocket> m_socket;
    int m_inputFd = -1;
    int m_outputFd = -1;

    QPointer<QObject> m_receiver;
    std::function<void()> m_slot;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_suspended = false;
    QByteArray m_arriving; // the start of a frame that readArrived() has not had whole yet
    QByteArray m_unwritten; // what the pipe has not taken yet of the frames sent
    std::unique_ptr<QSocketNotifier> m_writeNotifier;

    std::deque<Task> m_tasks;
    bool m_queueOnly = false;
    size_t m_unqueuedCount = 0; // How many queued frames may still go out in queue-only mode.
};

} // namespace Nuv
