// The interface of a secured connection. Without an engine it never initialises, and every transfer fails.
#pragma once

#include "ssl/vsslconnectioninfo.h"
#include "ssl/vsslpeerinfo.h"
#include "ssl/vsslsettings.h"

#include <memory>

class VSSLPKCS12;

class VSSL {
public:
    // The result of initialize is dropped here, so a caller who needs it passes false and calls
    // initialize itself.
    explicit VSSL(bool init = true)
    {
        if (init)
            initialize();
    }

    static bool doesSSLWork() { return false; }

    int seedWithEGD() { return 0; }
    bool TLSInit() { return false; }
    bool initialize() { return false; }
    void close() {}
    // Closing comes first, so that initialising starts from a closed connection. The result is
    // that of initialize alone.
    bool reInitialize()
    {
        close();
        return initialize();
    }

    bool reconfig() { return reInitialize(); }
    void setAutoReconfig(bool enabled) { m_autoReconfig = enabled; }
    // Takes the settings over and destroys the previous ones. They are kept even when this returns
    // false, which tells only that the restart failed.
    bool setSettings(std::unique_ptr<VSSLSettings> settings)
    {
        m_settings = std::move(settings);
        return reconfig();
    }
    bool setVerificationLogic() { return true; }
    bool setClientCertificate(VSSLPKCS12* /*container*/) { return false; }

    // The transfer calls fail with -1, which a caller can tell from a count of zero bytes.
    int connect(int /*socket*/) { return -1; }
    int read(void* /*buffer*/, int /*length*/) { return -1; }
    int write(const void* /*buffer*/, int /*length*/) { return -1; }

    void setConnectionInfo() {}
    void setPeerInfo(int /*socket*/) {}
    // Both references point into this object and must not outlive it.
    VSSLConnectionInfo& connectionInfo() { return m_connectionInfo; }
    VSSLPeerInfo& peerInfo() { return m_peerInfo; }

private:
    bool m_autoReconfig = true;
    std::unique_ptr<VSSLSettings> m_settings = std::make_unique<VSSLSettings>();
    VSSLConnectionInfo m_connectionInfo;
    VSSLPeerInfo m_peerInfo;
};
