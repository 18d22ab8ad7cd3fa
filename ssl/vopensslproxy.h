// The access point to a cryptographic engine. There is none, so nothing in this folder can secure a connection or
// read a certificate.
#pragma once

// The engine's handles. They are never defined.
struct EVP_PKEY;
struct PKCS12;
struct X509;

class VOpenSSLProxy {
public:
    static VOpenSSLProxy* self() { return nullptr; }

private:
    VOpenSSLProxy() = default;
};
