#include "mirel/loader/cachedtext.h"

#include "dropin/vglobal.h"
#include "vylcore/vcharsets.h"

#include <QTextCodec>

namespace mirel {

CachedText::CachedText(const DOM::DOMString& url, Type type, bool reload, int expireDate, const QString& charset)
    : CachedObject(url, type, Loading, reload, expireDate)
    , m_codec(VGlobal::charsets()->codecForName(charset))
{
}

void CachedText::data(const QByteArray& allBytesSoFar, bool eof)
{
    if (!eof)
        return;
    setSize(allBytesSoFar.size());
    m_text = m_codec->toUnicode(allBytesSoFar);
    complete();
}

void CachedText::error(int, const QString&)
{
    complete();
}

void CachedText::complete()
{
    m_loading = false;
    forEachClient([this](CachedObjectClient* client) { deliverTo(client); });
}

void CachedText::clientAdded(CachedObjectClient* client)
{
    if (!m_loading)
        deliverTo(client);
}

CachedCSSStyleSheet::CachedCSSStyleSheet(const DOM::DOMString& url, bool reload, int expireDate, const QString& charset)
    : CachedText(url, staticType, reload, expireDate, charset)
{
    setAccept(QStringLiteral("text/css"));
}

CachedScript::CachedScript(const DOM::DOMString& url, bool reload, int expireDate, const QString& charset)
    : CachedText(url, staticType, reload, expireDate, charset)
{
    setAccept(QStringLiteral("application/x-javascript"));
}

} // namespace mirel
