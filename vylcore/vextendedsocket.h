// A socket that looks its address up and then connects or listens, blocking or from the event loop. Operations
// return 0 or a Result, and leave the reason for a failure in status() and systemError().
#pragma once

#include "vylcore/addresslookup.h"
#include "vylcore/vbufferedio.h"
#include "vylcore/vsocketaddress.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// One address that a lookup has found.
class VAddressInfo {
public:
    explicit VAddressInfo(const VYL::AddressEntry& entry)
        : m_entry(entry)
        , m_address(VSocketAddress::newAddress(entry.address(), entry.length))
    {
    }

    int flags() const { return 0; }
    int family() const { return m_entry.family(); }
    int socktype() const { return m_entry.socketType; }
    int protocol() const { return m_entry.protocol; }
    QByteArray canonname() const { return m_entry.canonicalName; }
    const VSocketAddress* address() const { return m_address.get(); }

private:
    VYL::AddressEntry m_entry;
    std::unique_ptr<VSocketAddress> m_address;
};

class VExtendedSocket : public VBufferedIO {
    Q_OBJECT

public:
    enum Flag {
        restrictFamily = 0x000001, // To the families below. IPv6 is never among them.
        allowLocal = 0x000002,
        allowInet = 0x000004,
        allowOther = 0x000008,
        ipv4Only = 0x000100,
        passive = 0x001000, // For listening.
        wantCanonicalName = 0x002000,
        numericHostOnly = 0x004000,
        streamType = 0x008000, // The default.
        datagramType = 0x010000,
        rawType = 0x020000,
        bufferInput = 0x200000,
        bufferOutput = 0x400000,
    };
    enum State {
        SockIdle = 0,
        SockResolving = 4,
        SockResolved = 5,
        SockCreated = 10,
        SockBound = 11,
        SockWaiting = 20, // Connecting or listening.
        SockConnected = 21,
        SockClosing = 35, // Until the buffered output is written.
        SockFinished = 40,
    };
    enum Status {
        IO_Ok = 0,
        IO_ReadError = 1,
        IO_WriteError = 2,
        IO_FatalError = 3,
        IO_ConnectError = 5,
        IO_TimeOutError = 7,
        IO_UnspecifiedError = 8,
        ListenFailure = 9,
        AcceptFailure = 10,
        LookupFailure = 11, // systemError() is then a VYL::LookupError.
    };
    enum Result { Failed = -1, Refused = -2, TimedOut = -3 };

    VExtendedSocket() = default;
    VExtendedSocket(const QString& host, const QString& port, int flags = 0);
    VExtendedSocket(const QString& host, int port, int flags = 0);
    ~VExtendedSocket() override;

    State socketState() const { return m_state; }
    Status status() const { return m_status; }
    int systemError() const { return m_systemError; }
    void setError(Status status, int systemError);
    void cleanError() { setError(IO_Ok, 0); }
    static QString strError(int status, int systemError);

    // These can be set only before the lookup, and the bind address only for a socket that connects.
    int setSocketFlags(int flags);
    int socketFlags() const { return m_flags; }
    bool setHost(const QString& host) { return setText(m_host, host, false); }
    bool setPort(const QString& port) { return setText(m_port, port, false); }
    bool setPort(int port) { return setPort(QString::number(port)); }
    bool setAddress(const QString& host, const auto& port) { return setHost(host) && setPort(port); }
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    bool setBindHost(const QString& host) { return setText(m_bindHost, host, true); }
    bool setBindPort(const QString& port) { return setText(m_bindPort, port, true); }
    bool setBindPort(int port) { return setBindPort(QString::number(port)); }
    bool setBindAddress(const QString& host, const auto& port) { return setBindHost(host) && setBindPort(port); }
    bool unsetBindHost() { return setBindHost({}); }
    bool unsetBindPort() { return setBindPort(QString()); }
    bool unsetBindAddress() { return unsetBindHost() && unsetBindPort(); }
    QString bindPort() const { return m_bindPort; }

    // For connect(), which uses it up over all addresses, and for each accept(). Zero means none.
    bool setTimeout(int wholeSeconds, int extraMicroseconds = 0);
    std::chrono::microseconds timeout() const { return m_timeout; }

    bool setBlockingMode(bool blocking);
    bool blockingMode();
    bool setAddressReusable(bool reusable);
    bool addressReusable();

    // Blocking. lookup() returns a VYL::LookupError.
    virtual int lookup();
    virtual int connect();
    virtual int listen(int backlog = 5);
    virtual int accept(std::unique_ptr<VExtendedSocket>& socket);

    // From the event loop. Not virtual, so that a program that never calls them does not load Qt Network.
    int startAsyncLookup();
    void cancelAsyncLookup();
    int startAsyncConnect();
    void cancelAsyncConnect();

    int fd() const { return m_fd; }
    // The descriptor is the caller's from now on.
    virtual void release();
    bool open(OpenMode) override { return false; }
    void close() override;
    void closeNow() override;
    qint64 size() const override { return 0; }
    bool seek(qint64) override { return true; }
    bool atEnd() const override { return false; }

    // Null until there is such an end.
    const VSocketAddress* localAddress();
    const VSocketAddress* peerAddress();

    bool setBufferSize(int readSize, int writeSize = Unchanged) override;
    void enableRead(bool on) override;
    void enableWrite(bool on) override;
    qint64 readBlock(char* data, qint64 length); // A null destination drops the bytes.
    qint64 peekBlock(char* data, qint64 length) override;
    qint64 unreadBlock(const char* data, qint64 length) override;
    qint64 writeBlock(const char* data, qint64 length);
    int getch(); // 0 to 255, or negative.
    int putch(int byte);
    int ungetch(int) { return Failed; }
    void flush(); // Waits for the peer when the descriptor is blocking.
    qint64 waitForMore(int milliseconds) override;

    static std::vector<VAddressInfo> lookup(
        const QString& host, const QString& port, int flags = 0, int* error = nullptr);
    static std::unique_ptr<VSocketAddress> localAddress(int descriptor);
    static std::unique_ptr<VSocketAddress> peerAddress(int descriptor);
    static int resolve(const sockaddr* address, socklen_t length, QString& host, QString& port, int flags = 0);
    static int resolve(const VSocketAddress& address, QString& host, QString& port, int flags = 0);

signals:
    void lookupFinished(int addressCount);
    void connectionSuccess();
    void connectionFailed(int systemError);

protected:
    qint64 readData(char* data, qint64 length) override;
    qint64 writeData(const char* data, qint64 length) override;

    void dnsResultsReady();
    void startAsyncConnectSlot() { startAsyncConnect(); }
    void connectionEvent();
    void socketActivityRead();
    void socketActivityWrite();

private:
    enum class Attempt { Over, UnderWay, Connected };

    static std::optional<VYL::LookupHints> hintsFor(int flags);
    static int waitFor(int descriptor, short events, QDeadlineTimer deadline);

    bool setText(QString& setting, const QString& text, bool isBindSetting);
    int fail(Status status, int systemError, int result = Failed);
    bool hasDescriptor();
    bool isOpenForData(State lastState);
    void closeDescriptor();
    void finish(int closeState);

    int doLookup(const QString& host, const QString& port, VYL::LookupHints hints, VYL::AddressList& results);
    bool query(const QString& host, const QString& port, const VYL::LookupHints& hints, VYL::AddressList& results);

    bool isUsable(const VYL::AddressEntry& entry) const;
    bool createDescriptor(const VYL::AddressEntry& entry);
    bool bindFor(const VYL::AddressEntry& entry);
    Attempt beginAttempt(const VYL::AddressEntry& entry, bool blocking);
    bool finishAttempt();
    void becomeConnected();

    void updateWatchers();
    bool fillReadBuffer();
    bool drainWriteBuffer(int sendFlags);
    bool isReadable();
    qint64 dropInput(qint64 length);

    int m_flags = 0;
    State m_state = SockIdle;
    Status m_status = IO_Ok;
    int m_systemError = 0;
    int m_fd = -1;
    std::chrono::microseconds m_timeout {};

    QString m_host;
    QString m_port;
    QString m_bindHost;
    QString m_bindPort;
    VYL::AddressList m_results;
    VYL::AddressList m_bindResults;
    size_t m_nextResult = 0;
    std::unique_ptr<QObject> m_queryContext; // Owns the lookups that are running.
    int m_pendingQueries = 0;
    bool m_connectAfterLookup = false;
    std::unique_ptr<VSocketAddress> m_localAddress;
    std::unique_ptr<VSocketAddress> m_peerAddress;

    std::unique_ptr<QSocketNotifier> m_readWatcher; // Made when first needed.
    std::unique_ptr<QSocketNotifier> m_writeWatcher;
    int m_readLimit = Unlimited;
    int m_writeLimit = Unlimited;
    bool m_readSignalWanted = false;
    bool m_writeSignalWanted = false;
};
