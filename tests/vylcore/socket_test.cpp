/*
 * Runs the socket classes against real connections on this machine, through the network and
 * through local sockets in /tmp. The fixture listens on a port that the system picks, and
 * connectBuffered() joins its client to the accepted peer. Blocking calls report by their return
 * value, while asynchronous ones report by signals and advance just while the event loop runs, so
 * those tests wait for a signal before they look at the state. The address tests need no
 * connection.
 */
#include "dropin/connection.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"
#include "vylcore/vextendedsocket.h"
#include "vylcore/vsocket.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Test;
using Socket = VExtendedSocket;

namespace {

QString lookUp(const char* host, const char* port, int flags = 0)
{
    int error = 0;
    QStringList texts;
    for (const VAddressInfo& info : Socket::lookup(QString::fromLatin1(host), QString::fromLatin1(port), flags, &error))
        texts << info.address()->pretty();
    // An error takes the place of the addresses, so one expected text per case covers success and
    // failure.
    return error ? Socket::strError(Socket::LookupFailure, error) : texts.join(u", "_s);
}

struct Sockets : testing::Test {
    Sockets()
    {
        EXPECT_EQ(listener.listen(), 0);
        // The listener asks for port 0, so the real number is known just after listen() and has to
        // be read back from the socket.
        port = listener.localAddress()->serviceName();
    }
    // Leaves client and peer as the two ends of one connection. The system completes a connection
    // while it waits in the listener's queue, so the client can report success before accept() is
    // called.
    void connectBuffered()
    {
        client.setAddress(u"localhost"_s, port);
        client.setSocketFlags(Socket::bufferInput | Socket::bufferOutput);
        ASSERT_EQ(client.startAsyncConnect(), 0);
        ASSERT_TRUE(waitForSignal(&client, &Socket::connectionSuccess));
        ASSERT_EQ(listener.accept(peer), 0);
    }

    Socket listener { u"127.0.0.1"_s, 0, Socket::passive };
    QString port;
    Socket client;
    std::unique_ptr<Socket> peer;
};

TEST(AddressLookup, GivesTheAddressesOfNumbersAndOfThisMachine)
{
    // A leading zero doesn't make a number octal: 010 is 10. One dot may follow an address, but
    // not two. 65616 is 65536 plus 80 and must not pass as port 80. Without a restriction on the
    // family, a local socket in /tmp named after the port is listed last.
    const struct {
        const char *host, *port;
        int flags;
        const char* expected;
    } cases[] = {
        { "localhost", "80", 0, "::1 port 80, 127.0.0.1 port 80, /tmp/80" },
        { "", "80", Socket::passive, ":: port 80, 0.0.0.0 port 80, /tmp/80" },
        { "", "80", Socket::restrictFamily | Socket::allowInet, "127.0.0.1 port 80" },
        { "010.1.2.3", "8", 0, "10.1.2.3 port 8" },
        { "127.0.0.1.", "8", Socket::numericHostOnly, "127.0.0.1 port 8" },
        { "127.0.0.1..", "8", Socket::numericHostOnly, "non-recoverable failure in name resolution" },
        { "2001:db8:0:0:1:0:0:1%2", "8", 0, "2001:db8::1:0:0:1 port 8" },
        { "::2", "8", 0, "::0.0.0.2 port 8" },
        { "/run/x", "", 0, "/run/x" },
        { "", "no-such-service", 0, "/tmp/no-such-service" },
        { "*", "*", Socket::streamType | Socket::rawType, "invalid value for 'ai_flags'" },
        { "10.0.0.1", "65616", 0, "servname not supported for ai_socktype" },
        { "10.0.0.1.x", "80", Socket::numericHostOnly, "non-recoverable failure in name resolution" },
        { "1.2.3.+4", "80", Socket::numericHostOnly, "non-recoverable failure in name resolution" },
    };
    for (const auto& [host, port, flags, expected] : cases)
        EXPECT_EQ(lookUp(host, port, flags), expected) << host << " " << port;
}

TEST(AddressLookup, AFailureReachesTheCallerOfConnect)
{
    // The constructor takes the bad host without complaint. The failure shows up when connect()
    // looks the name up.
    Socket socket(u"127.0.0.1.x"_s, 80, Socket::numericHostOnly);
    EXPECT_EQ(socket.connect(), -2);
    EXPECT_EQ(socket.status(), 11);
}

TEST(AddressLookup, AnAbandonedOneNeverAnswers)
{
    Socket cancelled(u"localhost"_s, 80), released(u"localhost"_s, 80), kept(u"localhost"_s, 80);
    for (Socket* socket : { &cancelled, &released, &kept })
        ASSERT_EQ(socket->startAsyncLookup(), 0);
    cancelled.cancelAsyncLookup();
    released.release();
    // The third lookup serves as a clock: once it has answered, the other two have had their
    // chance. The further turn of the event loop lets a late answer arrive and be noticed.
    ASSERT_TRUE(waitForSignal(&kept, &Socket::lookupFinished));
    runEventLoopTurn();
    EXPECT_EQ(cancelled.socketState(), Socket::SockIdle);
    EXPECT_EQ(released.socketState(), Socket::SockFinished);
}

TEST(SocketAddress, KeepsBothInternetFormsInStepAndRefusesBadText)
{
    VInetSocketAddress address(u"10.0.0.1"_s, 80);
    // A refused text must leave the old address in place, which the next check relies on.
    EXPECT_FALSE(address.setHost(u"not an address"_s));
    EXPECT_EQ(VInetSocketAddress(address.addressV6(), sizeof(sockaddr_in6)).pretty(), "::ffff:10.0.0.1 port 80");
    EXPECT_TRUE(address.isEqual(VInetSocketAddress(VInetSocketAddress(u"::ffff:10.0.0.1"_s, 80).hostV4(), 80)));
    EXPECT_FALSE(address.isEqual(VInetSocketAddress(u"10.0.0.1"_s, 81)));
    // An IPv6 address that maps no IPv4 address has no such form, and the pointer is null.
    EXPECT_FALSE(VInetSocketAddress(u"::1"_s, 80).addressV4());

    QString host, port;
    EXPECT_EQ(Socket::resolve(address, host, port, VYL::NameNumericHost | VYL::NameNumericService), 0);
    EXPECT_EQ(host + u':' + port, "10.0.0.1:80");
    char tooSmall[8];
    EXPECT_NE(VYL::getnameinfo(address.address(), address.size(), tooSmall, 8, nullptr, 0, VYL::NameNumericHost), 0);

    VUnixSocketAddress local("/tmp/socket"_ba);
    // The new path is shorter than the old one, so size() has to shrink with it. Otherwise the
    // copy made from address and size would carry a remainder of the old path.
    local.setAddress("/a"_ba);
    EXPECT_EQ(VSocketAddress::newAddress(local.VSocketAddress::address(), local.size())->pretty(), "/a");
}

TEST_F(Sockets, AReleasedDescriptorOutlivesItsSocket)
{
    auto socket = std::make_unique<Socket>(u"localhost"_s, port);
    socket->setTimeout(10);
    ASSERT_EQ(socket->connect(), 0);
    EXPECT_EQ(socket->peerAddress()->pretty(), u"127.0.0.1 port "_s + port);
    // Once the socket is connected, its timeout and port can't be changed.
    EXPECT_FALSE(socket->setTimeout(1) || socket->setPort(1));
    // Has to be read before release(), which parts the socket from its descriptor. From then on
    // the test must close the descriptor itself.
    const int descriptor = socket->fd();
    socket->release();
    socket.reset();

    EXPECT_EQ(write(descriptor, "\xFF", 1), 1);
    close(descriptor);
    ASSERT_EQ(listener.accept(peer), 0);
    // The byte 0xFF has to come back as 255, distinct from the -1 that marks the end of the
    // connection.
    EXPECT_EQ(peer->getch(), 0xFF);
    EXPECT_EQ(peer->getch(), -1);
}

TEST_F(Sockets, AClosedPortNeverLeadsToALocalSocketOfItsName)
{
    listener.close();
    const QByteArray name = port.toLatin1();
    // Listens on a local socket in /tmp that has the port's number as its name. A lookup of
    // localhost lists that path too, so a connection refused on the network could wrongly go on to
    // it.
    VServerSocket impostor(name.constData());
    int visits = 0;
    QObject::connect(&impostor, &VServerSocket::accepted, [&](VSocket* visitor) {
        ++visits;
        // The receiver of the signal owns the new socket.
        delete visitor;
    });

    Socket socket(u"localhost"_s, port);
    EXPECT_EQ(socket.connect(), Socket::Failed);
    EXPECT_EQ(socket.systemError(), ECONNREFUSED);
    const QSignalSpy failed(&socket, &Socket::connectionFailed);
    socket.startAsyncConnect();
    EXPECT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(socket.socketState(), Socket::SockResolved);

    // Shows that the impostor could be reached the whole time. The count of 1 is this visit, so
    // the attempts above never got there.
    const VSocket deliberate(name.constData());
    EXPECT_TRUE(waitForSignal(&impostor, &VServerSocket::accepted));
    runEventLoopTurn();
    EXPECT_EQ(visits, 1);
    // Closing a local socket doesn't remove its file.
    QFile::remove(u"/tmp/"_s + port);
}

TEST_F(Sockets, ConnectingAndAcceptingTimeOutThoughSignalsInterruptThem)
{
    // The handler does nothing but must exist, since SIGALRM ends the process by default. It
    // arrives every 5 milliseconds and interrupts waiting system calls, which then have to go on
    // with the time that remains.
    const auto oldHandler = std::signal(SIGALRM, [](int) {});
    ualarm(5000, 5000);
    const auto stopSignals = qScopeGuard([oldHandler] {
        // The alarm stops first. A signal that came after the old handler was back could end the
        // process.
        ualarm(0, 0);
        std::signal(SIGALRM, oldHandler);
    });

    listener.setTimeout(0, 20'000);
    EXPECT_EQ(listener.accept(peer), Socket::TimedOut);
    EXPECT_TRUE(listener.blockingMode());

    // Connections beyond the backlog are not answered.
    std::vector<std::unique_ptr<Socket>> waiting;
    int result = 0;
    // The sockets stay in the vector so that their connections keep filling the listener's queue,
    // as nobody accepts them. The limit of 20 ends the loop if no attempt ever times out.
    while (result == 0 && waiting.size() < 20) {
        waiting.push_back(std::make_unique<Socket>(u"127.0.0.1"_s, port));
        waiting.back()->setTimeout(0, 100'000);
        result = waiting.back()->connect();
    }
    EXPECT_EQ(result, Socket::TimedOut);
    EXPECT_EQ(waiting.back()->status(), Socket::IO_TimeOutError);
}

TEST_F(Sockets, ClosingWritesAllBufferedOutputFirst)
{
    connectBuffered();
    const QByteArray block = QByteArray("0123456789").repeated(10'000);
    const QSignalSpy closed(&client, &Socket::closed), peerClosed(peer.get(), &Socket::closed);
    // The peer reads nothing until the end, so its buffer must be able to take the whole block of
    // 100,000 bytes.
    peer->setBufferSize(Socket::Unlimited);
    EXPECT_EQ(client.write(block), block.size());
    // The output is still buffered here. close() has to keep the connection until the event loop
    // has written it, and just then may the closed signal come.
    client.close();
    ASSERT_TRUE(waitUntil([&] { return !closed.isEmpty() && !peerClosed.isEmpty(); }));
    EXPECT_EQ(closed[0][0], Socket::Drained);
    EXPECT_EQ(peerClosed[0][0], Socket::ClosedByPeer | Socket::InputLeft);
    // Without a buffer, peeking just counts and takes nothing away, so the block is still complete
    // for the comparison below.
    EXPECT_EQ(peer->peekBlock(nullptr, 10), 10);
    EXPECT_TRUE(peer->readAll() == block);
}

TEST_F(Sockets, FlushWritesMoreThanTheSystemHoldsAtOnce)
{
    connectBuffered();
    const int smallBuffer = 4096;
    // A small send buffer makes sure that the system can't take the block in one piece, so flush()
    // has to wait and write repeatedly.
    setsockopt(client.fd(), SOL_SOCKET, SO_SNDBUF, &smallBuffer, sizeof smallBuffer);
    const QByteArray block(300'000, 'x');
    client.write(block);
    // The peer has to be read at the same time, from another thread. Otherwise flush() would wait
    // for room that nobody makes. Without a buffer the bytes are counted and thrown away.
    std::thread reader([&] { EXPECT_EQ(peer->readBlock(nullptr, block.size()), block.size()); });
    client.flush();
    // Closes without waiting for buffered output, so the reader gets its 300,000 bytes just if
    // flush() has written them all.
    client.closeNow();
    reader.join();
}

TEST_F(Sockets, RefillingTheBufferUntilItRefusesKeepsTheConnection)
{
    connectBuffered();
    client.setBufferSize(Socket::Unchanged, 10);
    const auto refill = [this] {
        while (client.putch('x') > 0) {
        }
    };
    // The buffer is filled up again from inside the signal that reports it written, and a full
    // buffer there must not look like a lost connection. The connection is for one time, or each
    // write would start the next.
    QObject::connect(&client, &Socket::bytesWritten, &client, refill, Qt::SingleShotConnection);
    refill();
    ASSERT_TRUE(waitForSignal(&client, &Socket::bytesWritten));
    EXPECT_EQ(client.socketState(), Socket::SockConnected);
}

TEST_F(Sockets, BuffersKeepToTheirLimitsWithoutBlocking)
{
    connectBuffered();
    client.enableRead(true);
    peer->write(QByteArray(1023, 'a') + '\n');
    ASSERT_TRUE(waitForSignal(&client, &Socket::readyRead));
    EXPECT_TRUE(client.bytesAvailable() == 1024 && client.canReadLine());

    // Shrinking the input buffer from 1024 to 3 bytes keeps the newest ones: the "aa\n" at the
    // end. The two new bytes wait in the system until that is read.
    client.setBufferSize(3, 100);
    peer->write("bc");
    EXPECT_EQ(client.waitForMore(1000), 3);
    EXPECT_EQ(client.read(3), "aa\n");
    EXPECT_EQ(client.waitForMore(1000), 2);
    EXPECT_FALSE(client.canReadLine());

    const QByteArray bytes(80, 'x');
    // The output buffer holds 100 bytes: 80 fit, then 20 of the next 80, and then none, which
    // gives -1 instead of blocking.
    for (const qint64 taken : { 80, 20, -1 })
        EXPECT_EQ(client.writeBlock(bytes, bytes.size()), taken);
}

TEST(ServerSocket, HandsOutSocketsThatCanCarryFrames)
{
    VServerSocket server(quint16(0));
    // The server already listens on a port, so a second init() is refused.
    EXPECT_FALSE(server.init("path"));
    Nuv::Connection sender;
    std::unique_ptr<VSocket> accepted;
    // The handler takes ownership of the socket, which the rest of the test uses as the receiving
    // end.
    QObject::connect(&server, &VServerSocket::accepted, [&](VSocket* socket) { accepted.reset(socket); });
    sender.init(std::make_unique<VSocket>("127.0.0.1", server.port()));
    ASSERT_TRUE(waitUntil([&] { return accepted != nullptr; }));
    EXPECT_EQ(accepted->ipv4_addr(), htonl(INADDR_LOOPBACK));

    accepted->enableRead(true);
    sender.send(1, "a");
    ASSERT_TRUE(waitForSignal(accepted.get(), &VSocket::readEvent));
    char frame[32];
    // Eleven bytes arrive for a payload of one, so the frame adds ten of its own.
    EXPECT_EQ(read(accepted->socket(), frame, sizeof frame), 11);
    sender.close();
    EXPECT_TRUE(waitForSignal(accepted.get(), &VSocket::closeEvent));
}

} // namespace
