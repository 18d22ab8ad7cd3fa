// The other end of a secured connection.
#pragma once

#include "ssl/vsslcertificate.h"
#include "vylcore/vsocketaddress.h"

#include <optional>

// Pairs the peer's certificate with its address. Callers get the certificate by mutable reference
// and can change it in place; the address stays unset until setPeerAddress() is called.
class VSSLPeerInfo {
public:
    VSSLCertificate& getPeerCertificate() { return m_certificate; }
    void setPeerAddress(const VInetSocketAddress& address) { m_address = address; }
    bool certMatchesAddress() const { return false; }

private:
    VSSLCertificate m_certificate;
    std::optional<VInetSocketAddress> m_address;
};
