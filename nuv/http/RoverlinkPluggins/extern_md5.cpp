#include "nuv/http/RoverlinkPluggins/extern_md5.h"

#include <QByteArrayList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr unsigned blockSize = sizeof(MD5Context::buffer);
constexpr unsigned stepCount = 64;
constexpr qsizetype hexDigits = sizeof(MD5HexDigest) - 1;
constexpr unsigned char padding[blockSize] = { 0x80 };

// RFC 1321, 3.4. Step n of a round takes the word (firstWord + n * wordStride) mod 16.
constexpr struct {
    uint32_t (*mix)(uint32_t x, uint32_t y, uint32_t z);
    unsigned firstWord;
    unsigned wordStride;
    int shifts[4];
} rounds[] = {
    { [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }, 0, 1, { 7, 12, 17, 22 } },
    { [](uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }, 1, 5, { 5, 9, 14, 20 } },
    { [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }, 5, 3, { 4, 11, 16, 23 } },
    { [](uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }, 0, 7, { 6, 10, 15, 21 } },
};

std::array<uint32_t, stepCount> makeSineTable()
{
    std::array<uint32_t, stepCount> table {};
    for (unsigned step = 0; step < stepCount; ++step)
        table[step] = static_cast<uint32_t>(std::ldexp(std::abs(std::sin(step + 1)), 32));
    return table;
}

void MD5Transform(uint32_t (&state)[4], const unsigned char* block)
{
    static const auto sines = makeSineTable();
    auto [a, b, c, d] = state;
    for (unsigned step = 0; step < stepCount; ++step) {
        const auto& round = rounds[step / 16];
        const unsigned word = (round.firstWord + step * round.wordStride) % 16;
        const uint32_t sum = a + round.mix(b, c, d) + qFromLittleEndian<uint32_t>(block + 4 * word) + sines[step];
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, round.shifts[step % 4]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

unsigned bufferedBytes(const MD5Context& context)
{
    return context.bitCount / 8 % blockSize;
}

QByteArray rawHash(const QByteArrayList& parts)
{
    const QByteArray text = parts.join(':');
    MD5Context context;
    MD5Digest digest;
    MD5Init(&context);
    MD5Update(&context, text.constData(), static_cast<unsigned>(text.size()));
    MD5Final(digest, &context);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
}

void writeHex(const QByteArray& digest, MD5HexDigest text)
{
    qstrncpy(text, digest.toHex().constData(), sizeof(MD5HexDigest));
}

} // namespace

void MD5Init(MD5Context* context)
{
    *context = { { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 }, 0, {} };
}

void MD5Update(MD5Context* context, const void* bytes, unsigned length)
{
    for (unsigned done = 0; done < length;) {
        const unsigned buffered = bufferedBytes(*context);
        const unsigned taken = std::min(length - done, blockSize - buffered);
        std::memcpy(context->buffer + buffered, static_cast<const char*>(bytes) + done, taken);
        context->bitCount += 8 * taken;
        done += taken;
        if (buffered + taken == blockSize)
            MD5Transform(context->state, context->buffer);
    }
}

void MD5Pad(MD5Context* context)
{
    const uint64_t bitCount = qToLittleEndian(context->bitCount);
    constexpr unsigned countOffset = blockSize - sizeof bitCount;
    const unsigned buffered = bufferedBytes(*context);
    MD5Update(context, padding, (buffered < countOffset ? countOffset : countOffset + blockSize) - buffered);
    MD5Update(context, &bitCount, sizeof bitCount);
}

void MD5Final(MD5Digest digest, MD5Context* context)
{
    MD5Pad(context);
    qToLittleEndian<uint32_t>(context->state, std::size(context->state), digest);
    *context = {};
}

void CvtHex(const MD5Digest digest, MD5HexDigest text)
{
    writeHex(QByteArray(reinterpret_cast<const char*>(digest), sizeof(MD5Digest)), text);
}

void DigestCalcHA1(const char* algorithm, const char* user, const char* realm, const char* password, const char* nonce,
    const char* clientNonce, MD5HexDigest result)
{
    const QByteArray secret = rawHash({ user, realm, password });
    writeHex(qstrcmp(algorithm, "md5-sess") == 0 ? rawHash({ secret, nonce, clientNonce }) : secret, result);
}

void DigestCalcResponse(const MD5HexDigest ha1, const char* nonce, const char* nonceCount, const char* clientNonce,
    const char* qop, const char* method, const char* uri, const MD5HexDigest entityHash, MD5HexDigest result)
{
    QByteArrayList subject { method, uri };
    if (qstrcmp(qop, "auth-int") == 0)
        subject << QByteArray(entityHash, hexDigits);
    QByteArrayList parts { QByteArray(ha1, hexDigits), nonce };
    if (*qop)
        parts << nonceCount << clientNonce << qop;
    writeHex(rawHash(parts << rawHash(subject).toHex()), result);
}
