#include "nuv/http/httpdecoder.h"

#include <algorithm>
#include <utility>

#define ZLIB_CONST
#include <zlib.h>

namespace Http {
namespace {

constexpr qsizetype outputBlockSize = 64 * 1024;
// How much a body whose coding is only guessed (one called gzip that begins like the zlib format, or raw deflate) must
// give or take before it is taken for coded.
constexpr qsizetype guessProofSize = 64 * 1024;
constexpr qsizetype signatureSize = 2;
constexpr QByteArrayView gzipSignature = "\x1f\x8b";
// RFC 1951, 3.2.4: the empty stored block with which a flush ends, byte-aligned. A server that sends a body as it makes
// it flushes, and text that is not compressed never inflates as far as these bytes.
constexpr QByteArrayView flushMark { "\0\0\xff\xff", 4 };

// How zlib is told which wrapper to expect.
enum WindowBits { ZlibFormat = MAX_WBITS, RawFormat = -MAX_WBITS, GzipFormat = MAX_WBITS + 16 };

// RFC 1950, 2.2. Many servers send "deflate" without this header.
bool hasZlibHeader(QByteArrayView start)
{
    const auto methodAndWindow = static_cast<uchar>(start[0]);
    const auto flags = static_cast<uchar>(start[1]);
    return (methodAndWindow & 0x8f) == Z_DEFLATED && (methodAndWindow * 256 + flags) % 31 == 0;
}

} // namespace

class Decoder::Inflater {
public:
    Inflater(Coding coding, Sink sink, const bool& stopped)
        : m_coding(coding)
        , m_sink(std::move(sink))
        , m_stopped(stopped)
    {
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Q_DISABLE_COPY_MOVE(Inflater)

    void feed(QByteArrayView input)
    {
        while (!input.isEmpty() && !m_stopped) {
            switch (m_state) {
            case State::AwaitingSignature:
                input = collectSignature(input);
                break;
            case State::Inflating:
                input = m_guessing ? guessSome(input) : inflateSome(input);
                break;
            case State::Copying:
                return m_sink(input);
            case State::IgnoringRest:
            case State::Corrupt:
            case State::StoppedShort:
                return;
            }
        }
    }

    void finish()
    {
        const bool isOneByte = m_state == State::AwaitingSignature && !m_sawEndMark && !m_signature.isEmpty();
        if (isOneByte && m_coding == Coding::Gzip && !gzipSignature.startsWith(m_signature))
            m_sink(m_signature);
        else if (isOneByte)
            m_state = State::Corrupt;
        else if (m_state == State::Inflating && m_guessing && m_format == ZlibFormat) {
            m_state = State::Copying;
            m_sink(std::exchange(m_heldInput, {}));
        } else if (m_state == State::Inflating) {
            // Plain text almost never passes for raw deflate data as far as its end, but raw data that was cut does.
            settleGuess();
            m_state = State::StoppedShort;
        }
    }

    bool isCorrupt() const { return m_state == State::Corrupt; }
    bool stoppedShort() const { return m_state == State::StoppedShort; }
    bool sawEndMark() const { return m_sawEndMark; }

private:
    enum class State { AwaitingSignature, Inflating, Copying, IgnoringRest, Corrupt, StoppedShort };

    // These three return the input that they have left.
    QByteArrayView collectSignature(QByteArrayView input)
    {
        m_signature += input.front();
        if (m_signature.size() == signatureSize) {
            m_state = start();
            feed(std::exchange(m_signature, {}));
        }
        return input.sliced(1);
    }

    QByteArrayView inflateSome(QByteArrayView input)
    {
        m_stream.next_in = reinterpret_cast<const Bytef*>(input.data());
        m_stream.avail_in = static_cast<uInt>(input.size());
        int status = Z_OK;
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(m_output.data());
            m_stream.avail_out = outputBlockSize;
            status = inflate(&m_stream, Z_NO_FLUSH);
            if (const qsizetype produced = outputBlockSize - m_stream.avail_out)
                deliver(QByteArrayView(m_output).first(produced));
        } while (status == Z_OK && m_stream.avail_out == 0 && !m_stopped);

        if (m_stopped)
            return {};
        if (status == Z_STREAM_END) {
            settleGuess();
            m_sawEndMark = true;
            // One gzip member may be followed by another, also in a body that its server calls deflate.
            m_state = m_format == GzipFormat ? State::AwaitingSignature : State::IgnoringRest;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            m_state = State::Corrupt;
        }
        return input.last(m_stream.avail_in);
    }

    QByteArrayView guessSome(QByteArrayView input)
    {
        const QByteArrayView part = input.first(std::min(input.size(), guessProofSize - m_heldInput.size()));
        m_heldInput += part;
        const qsizetype unused = inflateSome(part).size();
        // Data that fails after a flush mark is coded and damaged, however its bytes were split.
        const bool flushed = m_guessing && passedFlushMark(m_heldInput.size() - unused);
        // It was not the zlib format after all, but a body that was not compressed.
        if (m_guessing && m_state == State::Corrupt && !flushed) {
            m_state = State::Copying;
            m_sink(std::exchange(m_heldInput, {}));
            return input.sliced(part.size());
        }
        if (m_heldInput.size() >= guessProofSize || flushed)
            settleGuess();
        return input.sliced(part.size() - unused);
    }

    // Whether the held input that inflate has taken holds a flush mark; each byte is looked at about once.
    bool passedFlushMark(qsizetype taken)
    {
        const qsizetype from = std::max<qsizetype>(0, m_flushSearchedTo - (flushMark.size() - 1));
        m_flushSearchedTo = std::max(m_flushSearchedTo, taken);
        return QByteArrayView(m_heldInput).first(taken).indexOf(flushMark, from) >= 0;
    }

    State start()
    {
        if (m_sawEndMark && m_signature != gzipSignature)
            return State::IgnoringRest; // What follows the last gzip member is not part of the body.
        WindowBits format = GzipFormat;
        if (m_coding == Coding::Deflate && m_signature == gzipSignature)
            format = GzipFormat; // Some servers call gzip deflate; no raw stream can begin with this signature.
        else if (m_coding == Coding::Deflate && hasZlibHeader(m_signature))
            format = ZlibFormat;
        else if (m_coding == Coding::Deflate) {
            // Some servers call a body that is not compressed at all deflate; as raw data it soon fails to inflate.
            format = RawFormat;
            m_guessing = true;
        } else if (m_signature != gzipSignature && hasZlibHeader(m_signature)) {
            // Some servers call the zlib format gzip, but a body that is not compressed may begin like it too.
            format = ZlibFormat;
            m_guessing = true;
        } else if (m_signature != gzipSignature)
            return State::Copying;
        m_format = format;
        const int status = m_sawEndMark ? inflateReset(&m_stream) : inflateInit2(&m_stream, format);
        return status == Z_OK ? State::Inflating : State::Corrupt;
    }

    // While a guess is open, what it gives is held back with what it was given.
    void deliver(QByteArrayView block)
    {
        if (!m_guessing)
            return m_sink(block);
        m_heldOutput += block;
        if (m_heldOutput.size() >= guessProofSize)
            settleGuess();
    }

    void settleGuess()
    {
        if (!std::exchange(m_guessing, false))
            return;
        m_heldInput.clear();
        if (!m_heldOutput.isEmpty())
            m_sink(std::exchange(m_heldOutput, {}));
    }

    const Coding m_coding;
    const Sink m_sink;
    const bool& m_stopped;
    State m_state = State::AwaitingSignature;
    WindowBits m_format = GzipFormat;
    bool m_sawEndMark = false;
    bool m_guessing = false;
    qsizetype m_flushSearchedTo = 0;
    QByteArray m_heldInput;
    QByteArray m_heldOutput;
    QByteArray m_signature;
    QByteArray m_output { outputBlockSize, Qt::Uninitialized };
    z_stream m_stream {};
};

Decoder::Decoder(const QList<Coding>& codings, Sink sink)
    : m_sink(std::move(sink))
{
    for (auto coding = codings.rbegin(); coding != codings.rend() && *coding != Coding::Bzip2; ++coding) {
        const size_t next = m_stages.size() + 1;
        m_stages.push_back(std::make_unique<Inflater>(
            *coding, [this, next](QByteArrayView block) { feedStage(next, block); }, m_stopped));
    }
}

Decoder::~Decoder() = default;

void Decoder::feed(QByteArrayView block)
{
    feedStage(0, block);
}

void Decoder::feedStage(size_t index, QByteArrayView block)
{
    if (m_stopped)
        return;
    if (index < m_stages.size())
        m_stages[index]->feed(block);
    else
        m_sink(block);
}

void Decoder::finish()
{
    if (m_stopped)
        return;
    for (const auto& stage : m_stages)
        stage->finish();
}

void Decoder::stop()
{
    m_stopped = true;
}

bool Decoder::isCorrupt() const
{
    return std::ranges::any_of(m_stages, &Inflater::isCorrupt);
}

bool Decoder::stoppedShort() const
{
    return std::ranges::any_of(m_stages, &Inflater::stoppedShort);
}

bool Decoder::sawEndMark() const
{
    return std::ranges::any_of(m_stages, &Inflater::sawEndMark);
}

} // namespace Http
