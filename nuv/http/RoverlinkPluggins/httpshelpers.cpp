#include "nuv/http/RoverlinkPluggins/httpshelpers.h"

#include "dropin/backgroundservice.h"
#include "dropin/vconfig.h"
#include "dropin/vdebug.h"
#include "nuv/http/RoverlinkPluggins/base64.h"
#include "nuv/http/RoverlinkPluggins/extern_md5.h"
#include "nuv/http/RoverlinkPluggins/https.h"
#include "nuv/http/httpauth.h"
#include "nuv/http/standalone.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char clientNonce[] = "7c1e09b3";
constexpr char nonceCount[] = "00000001";

volatile std::sig_atomic_t s_alarmRang = false;

void startCookieService()
{
    const QString group = u"Cookie Policy"_s;
    const QString oldGroup = u"Browser Settings/HTTP"_s;
    VConfig config(u"vcookiejarrc"_s, true, false);
    config.setGroup(config.hasGroup(oldGroup) && !config.hasGroup(group) ? oldGroup : group);
    QString failure;
    if (config.readBoolEntry(u"Cookies"_s, true)
        && BackgroundService::startServiceByDesktopName(u"vcookiejar"_s, {}, &failure))
        vdDebug() << "Error starting VCookiejar: " << failure << "\n";
}

} // namespace

char* _create_basic_auth(const char* header, const char* user, const char* password)
{
    if (!user || !password)
        return nullptr;
    const std::unique_ptr<char, void (*)(void*)> encoded(
        base64_encode_line((QByteArray(user) + ':' + password).constData()), std::free);
    return encoded ? ::strdup((QByteArray(header) + ": Basic " + encoded.get()).constData()) : nullptr;
}

char* _create_digest_auth(const char* header, const char* user, const char* password, const char* challenge)
{
    const Http::Challenge parsed = Http::Challenge::fromDigestInfo(QString::fromLatin1(challenge));
    if (!user || !password || parsed.scheme != Http::AuthScheme::Digest)
        return ::strdup("");
    const auto& parameters = parsed.parameters;
    const QByteArray algorithm = parameters.value("algorithm", parameters.value("algorith", "MD5"));
    const QByteArray realm = parameters.value("realm");
    const QByteArray nonce = parameters.value("nonce");
    const QByteArray domain = parameters.value("domain");
    const QByteArray qop = parameters.value("qop");

    MD5HexDigest secret;
    MD5HexDigest response;
    const MD5HexDigest noEntity {};
    DigestCalcHA1(algorithm.constData(), user, realm.constData(), password, nonce.constData(), clientNonce, secret);
    DigestCalcResponse(secret, nonce.constData(), nonceCount, clientNonce, qop.constData(), "GET", domain.constData(),
        noEntity, response);

    QByteArray line
        = QByteArray(header) + ": Digest username=\"" + user + "\", realm=\"" + realm + "\", nonce=\"" + nonce + '"';
    if (!domain.isEmpty())
        line += ", uri=" + domain;
    if (!qop.isEmpty())
        line += ", qop=" + qop + ", nc=" + nonceCount + ", cnonce=\"" + clientNonce + '"';
    line += ", response=\"" + QByteArray(response) + '"';
    if (const QByteArray opaque = parameters.value("opaque"); !opaque.isEmpty())
        line += ", opaque=\"" + opaque + '"';
    return ::strdup(line.constData());
}

bool _revmatch(const char* host, const char* list)
{
    return std::ranges::any_of(QByteArray(list).replace(' ', ',').split(','),
        [host](const QByteArray& entry) { return !entry.isEmpty() && QByteArrayView(host).endsWith(entry); });
}

int _vylmain(int argc, char** argv)
{
    Http::runStandalone(argc, argv, [](const QByteArray& protocol) {
        startCookieService();
        return std::make_unique<HTTPSProtocol>(protocol);
    });
}

void _sigalrm_handler(int /*signal*/)
{
    s_alarmRang = true;
}

void _setup_alarm(unsigned seconds)
{
    s_alarmRang = false;
    std::signal(SIGALRM, _sigalrm_handler);
    ::alarm(seconds);
}
