// HTTP responses, read from a socket pair as the handler reads them from a server.
#include "nuv/http/httpauth.h"
#include "nuv/http/httpbodyreader.h"
#include "nuv/http/httpdecoder.h"
#include "nuv/http/httpresponse.h"
#include "nuv/http/httpstream.h"
#include "nuv/vmimemagic.h"
#include "tests/fuzz/fuzzer.h"

#include <limits>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns a descriptor that the caller must close or hand on. The other end is closed, so a reader
// gets the bytes and then the end of the stream.
int socketHolding(const QByteArray& bytes)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        qFatal("cannot make a socket pair");
    // Nobody reads yet, so a blocking send could wait for ever on a full buffer. What does not fit
    // is left out, and the response just ends early.
    send(ends[0], bytes.constData(), bytes.size(), MSG_DONTWAIT);
    close(ends[0]);
    return ends[1];
}

void interpret(Http::Response& response)
{
    // A fixed time, so that an input gives the same expiry on every run.
    constexpr qint64 now = 1'000'000'000;
    response.statusAllowsCaching();
    response.expireDate(now, 10);
    response.keepArchivesCompressed(u"/a.tgz"_s);
    response.correctMimeType(u"/a.tgz"_s, true);
    // Both lists go through the choice of a challenge, an answer to it, and a round trip through
    // the stored digest text.
    for (const QByteArrayList& values : { response.serverChallenges, response.proxyChallenges }) {
        const Http::Login login { u"user"_s, u"password"_s, Http::Challenge::strongest(values), {} };
        login.authorization({ "POST", "/a", "body" });
        Http::Challenge::fromDigestInfo(login.challenge.digestInfo()).isStale();
    }
}

// Returns false if reading failed, in which case the stream's position is no longer known to be at
// a next response.
bool readBody(Http::Stream& stream, const Http::Response& response)
{
    Http::BodyReader reader(stream, response, std::numeric_limits<qint64>::max());
    Http::Decoder content(response.contentEncodings,
        [](QByteArrayView block) { VMimeMagic::self()->findBufferFileType(block.toByteArray(), u"a"_s); });
    // Undoes the transfer encodings first and passes the result on to the content decoder, whose
    // output goes to the type detection.
    Http::Decoder transfer(response.transferEncodings, [&](QByteArrayView block) { content.feed(block); });
    std::optional<QByteArrayView> block;
    // An empty block is the regular end of the body; no value at all means an error.
    while ((block = reader.read()) && !block->isEmpty())
        transfer.feed(*block);
    // Finished in the order of the data, since the transfer decoder may still hand its last bytes
    // to the content decoder.
    transfer.finish();
    content.finish();
    return block.has_value();
}

} // namespace

Fuzz::Grammar Fuzz::setUp(int&, char**)
{
    Grammar grammar;
    grammar.read("http.txt");
    return grammar;
}

void Fuzz::run(const QByteArray& input)
{
    Http::Stream stream;
    stream.open(socketHolding(input));
    // One input can hold several responses in a row, as on a connection that is kept open.
    while (stream.waitForData() == Http::Stream::Result::Ok) {
        Http::Response response;
        if (response.read(stream, {}) != Http::Stream::Result::Ok)
            return;
        interpret(response);
        if (!readBody(stream, response))
            return;
    }
}
