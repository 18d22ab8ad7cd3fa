// MD5 (RFC 1321) on a context that the caller holds, and the two digests of RFC 2617 over C strings.
#pragma once

#include <cstdint>

using MD5Digest = unsigned char[16];
using MD5HexDigest = char[33]; // Lower-case digits and a terminating zero.

struct MD5Context {
    uint32_t state[4];
    uint64_t bitCount;
    unsigned char buffer[64]; // Input that does not fill a block yet.
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* bytes, unsigned length);
// Feeds the end of the message.
void MD5Pad(MD5Context* context);
// Pads, and leaves the context all zero.
void MD5Final(MD5Digest digest, MD5Context* context);

void CvtHex(const MD5Digest digest, MD5HexDigest text);

// Only "md5-sess" in lower case selects the session form, which hashes the raw bytes of the first digest.
void DigestCalcHA1(const char* algorithm, const char* user, const char* realm, const char* password, const char* nonce,
    const char* clientNonce, MD5HexDigest result);
void DigestCalcResponse(const MD5HexDigest ha1, const char* nonce, const char* nonceCount, const char* clientNonce,
    const char* qop, const char* method, const char* uri, const MD5HexDigest entityHash, MD5HexDigest result);
