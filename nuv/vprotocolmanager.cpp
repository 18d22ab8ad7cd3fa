#include "nuv/vprotocolmanager.h"

#include "dropin/vconfig.h"
#include "dropin/vglobal.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto networkGroup = "Network Settings"_L1;
constexpr auto proxyKey = "HTTPProxyServer"_L1;

int numberFromEnvironment(const char* name, int defaultValue)
{
    bool ok = false;
    const int value = qgetenv(name).toInt(&ok);
    return ok ? value : defaultValue;
}

QString readSetting(const QString& group, const QString& key)
{
    const VConfigGroupSaver saver(VGlobal::config(), group);
    return VGlobal::config()->readEntry(key);
}

} // namespace

QString VProtocolManager::userAgentForHost(const QString& /*host*/)
{
    const QString agent = qEnvironmentVariable("HTTP_USER_AGENT");
    return agent.isEmpty() ? u"Mozilla/5.0 (compatible; Wanderlin/2.0.9; X11)"_s : agent;
}

QString VProtocolManager::httpProxy()
{
    // Blanks that a hand-edited file puts before the address would make it no address, and the requests would go past
    // the proxy that the preferences show as in use.
    return readSetting(networkGroup, proxyKey).trimmed();
}

void VProtocolManager::setHTTPProxy(const QString& proxy)
{
    const VConfigGroupSaver saver(VGlobal::config(), networkGroup);
    VGlobal::config()->writeEntry(proxyKey, proxy);
}

bool VProtocolManager::hasHTTPProxySetting()
{
    const VConfigGroupSaver saver(VGlobal::config(), networkGroup);
    return VGlobal::config()->hasKey(proxyKey);
}

QString VProtocolManager::proxyFor(const QString& protocol)
{
    return protocol.startsWith("http"_L1) ? httpProxy() : QString();
}

QString VProtocolManager::noProxyFor()
{
    return qEnvironmentVariable("NO_PROXY_FOR");
}

VURL VProtocolManager::proxyURL(const QString& proxy)
{
    // A blank before it, as a file edited by hand may have, would make it no address.
    QString text = proxy.trimmed();
    // A host and port alone would read as a scheme and a path.
    if (!text.isEmpty() && !text.contains(u"://"_s) && !VURL(text).hasHost())
        text.prepend(u"http://"_s);
    return VURL(text);
}

bool VProtocolManager::useCache()
{
    return qEnvironmentVariableIsSet("NUV_HTTP_USECACHE");
}

int VProtocolManager::maxCacheAge()
{
    return numberFromEnvironment("NUV_HTTP_MAXCACHEAGE", 14 * 24 * 60 * 60);
}

int VProtocolManager::maxCacheSize()
{
    return numberFromEnvironment("NUV_HTTP_MAXCACHESIZE", 5120);
}

int VProtocolManager::proxyConnectTimeout()
{
    return numberFromEnvironment("NUV_HTTP_PROXY_CONNECT_TIMEOUT", 10);
}

int VProtocolManager::connectTimeout()
{
    return numberFromEnvironment("NUV_HTTP_CONNECT_TIMEOUT", 20);
}

int VProtocolManager::responseTimeout()
{
    return numberFromEnvironment("NUV_HTTP_RESPONSE_TIMEOUT", 60);
}

int VProtocolManager::readTimeout()
{
    return numberFromEnvironment("NUV_HTTP_READ_TIMEOUT", 15);
}

Nuv::MetaData VProtocolManager::protocolConfig(const QString& protocol)
{
    Nuv::MetaData settings;
    settings.insert(u"UseProxy"_s, proxyFor(protocol));
    const QString group = protocol.toLower() + " Settings"_L1;
    const VConfigGroupSaver saver(VGlobal::config(), group);
    settings += VGlobal::config()->entryMap(group);
    return settings;
}

QString VProtocolManager::externalProtocolHandler(const QString& protocol)
{
    return readSetting(u"External Protocols"_s, protocol);
}
