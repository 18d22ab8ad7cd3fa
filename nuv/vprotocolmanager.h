// The settings of the I/O framework, read from the environment or the application's configuration at every call.
#pragma once

#include "nuv/metadata.h"
#include "vylcore/vurl.h"

#include <QString>

class VProtocolManager {
public:
    VProtocolManager() = delete;

    // The same for every host.
    static QString userAgentForHost(const QString& host);
    static QString defaultUserAgent(const QString& /*keys*/ = {}) { return userAgentForHost({}); }

    static QString httpProxy();
    // Slaves see the change once the configuration has been saved, or through protocolConfig().
    static void setHTTPProxy(const QString& proxy);
    // Whether the configuration holds a proxy setting at all, even an empty one.
    static bool hasHTTPProxySetting();
    static bool useProxy() { return !httpProxy().isEmpty(); }
    static QString ftpProxy() { return {}; }
    static QString proxyFor(const QString& protocol);
    static QString noProxyFor();
    // The address that a proxy setting names. One written by its host and port alone is an HTTP proxy's.
    static VURL proxyURL(const QString& proxy);

    static bool useCache();
    static int maxCacheAge(); // Seconds.
    static int maxCacheSize(); // Kilobytes.

    // Seconds. The values are not checked: they may be zero or negative.
    static int proxyConnectTimeout();
    static int connectTimeout();
    static int responseTimeout();
    static int readTimeout();

    // What a slave is sent before each job: "UseProxy" and the protocol's group of settings.
    static Nuv::MetaData protocolConfig(const QString& protocol);
    // The shell command that takes over the protocol, or null.
    static QString externalProtocolHandler(const QString& protocol);
};
