// What a page's job reported about its connection.
#pragma once

#include <QString>

#include <array>

namespace mirel {

// The keys and the values are kept in two arrays that share Detail as their index.
struct SecurityInfo {
    enum Detail {
        PeerCertSubject,
        PeerCertIssuer,
        PeerIP,
        Cipher,
        CipherDescription,
        CipherVersion,
        CipherUsedBits,
        CipherBits,
        CertState,
        GoodFrom,
        GoodUntil,
        DetailCount,
    };
    // In the order of Detail: Cipher is 3, and metaDataKeys[3] is "ssl_cipher". A value inserted
    // in one list alone would pair the details after it with the wrong keys.
    static constexpr const char* metaDataKeys[DetailCount] = { "ssl_peer_cert_subject", "ssl_peer_cert_issuer",
        "ssl_peer_ip", "ssl_cipher", "ssl_cipher_desc", "ssl_cipher_version", "ssl_cipher_used_bits", "ssl_cipher_bits",
        "ssl_cert_state", "ssl_good_from", "ssl_good_until" };

    bool inUse = false;
    std::array<QString, DetailCount> details;
};

} // namespace mirel
