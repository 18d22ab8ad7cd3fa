// Finding the credentials for a server or a proxy: in its URL, in the authorization cache, or by asking the user.
#include "nuv/http/http.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "nuv/http/httptext.h"

using namespace Qt::StringLiterals;
using namespace Nuv;
using Http::AuthScheme;
using Http::Challenge;
using Http::Login;

namespace {

// Enough for a proxy, a site and a stale nonce. Beyond it, the server is leading us in circles.
constexpr int maxRepeatsWithoutPrompt = 3;

// As in the request line, without the query.
QByteArray pathOf(const VURL& url)
{
    const QByteArray target = url.encodedPathAndQuery(VURL::TrailingSlash::Keep, true).toLatin1();
    return target.first(target.contains('?') ? target.indexOf('?') : target.size());
}

// For Digest, the challenge's domain list as far as it lies on this server; otherwise, and for Basic, everything at
// or below the directory of the URL that was answered.
QByteArrayList protectionSpace(const Challenge& challenge, const VURL& answered)
{
    QByteArrayList space;
    if (challenge.scheme == AuthScheme::Digest) {
        for (QByteArray uri : challenge.parameters.value("domain").replace(',', ' ').split(' ')) {
            if (uri.startsWith('/'))
                space.append(uri);
            else if (const VURL absolute(QString::fromLatin1(uri));
                     !absolute.isMalformed() && absolute.hasHost() && Http::isSameServer(absolute, answered))
                space.append(pathOf(absolute));
        }
    }
    if (space.isEmpty()) {
        const QByteArray path = pathOf(answered);
        space.append(path.left(path.lastIndexOf('/') + 1));
    }
    return space;
}

} // namespace

// Only a proxy may ask for the proxy's password.
bool HTTPProtocol::isChallenge(int code) const
{
    return code == Http::Unauthorized || (code == Http::ProxyAuthenticationRequired && m_req.viaProxy);
}

Login& HTTPProtocol::loginFor(int code)
{
    return code == Http::Unauthorized ? m_session.login : m_proxyLogin;
}

AuthInfo HTTPProtocol::authInfoFor(int code)
{
    const Login& login = loginFor(code);
    AuthInfo info;
    info.url = code == Http::Unauthorized ? m_req.url : m_proxyUrl;
    info.userName = login.user;
    info.password = login.password;
    info.realm = login.challenge.realm();
    info.digestInfo = login.cacheText();
    return info;
}

// A cached login never overrides what a URL gives.
std::optional<AuthInfo> HTTPProtocol::findCachedLogin(const VURL& url, const Login& given, const QString& realm)
{
    AuthInfo info;
    info.url = url;
    info.realm = realm;
    if (!checkCachedAuthentication(info) || (!given.user.isEmpty() && info.userName != given.user)
        || (given.hasCredentials() && info.password != given.password))
        return std::nullopt;
    return info;
}

// Saves the round of a challenge where the answer is known beforehand: for the site, only within the space where the
// credentials were asked for; for the proxy, everywhere.
void HTTPProtocol::prepareLogins()
{
    const auto cachedLogin = [this](const VURL& url, const Login& login) -> std::optional<Login> {
        if (const std::optional<AuthInfo> cached = findCachedLogin(url, login))
            return Login::fromCacheText(cached->userName, cached->password, cached->digestInfo);
        return std::nullopt;
    };
    if (m_session.login.challenge.scheme == AuthScheme::None) {
        const std::optional<Login> cached = cachedLogin(m_req.url, m_session.login);
        if (cached && cached->covers(pathOf(m_req.url)))
            m_session.login = *cached;
    }
    // The cache holds the proxy's password that last worked: one the user gave in the dialog, when the proxy had
    // refused the one in the settings.
    if (m_req.viaProxy && m_proxyLogin.challenge.scheme == AuthScheme::None) {
        Login sameUser;
        sameUser.user = m_proxyLogin.user;
        if (const std::optional<Login> cached = cachedLogin(m_proxyUrl, sameUser))
            m_proxyLogin = *cached;
        else if (m_proxyLogin.hasCredentials())
            m_proxyLogin.challenge.scheme = AuthScheme::Basic;
    }
}

// RFC 7616, 3.4: each request made with a nonce counts. Other slaves may be answering the same nonce at this moment,
// so the count comes from the authorization cache, which hands out each one once, and in the order in which the
// requests reach the server.
void HTTPProtocol::countNonceUse()
{
    const auto count = [this](const VURL& url, Challenge& challenge) {
        if (challenge.scheme != AuthScheme::Digest)
            return;
        const QString nonce = QString::fromLatin1(challenge.parameters.value("nonce"));
        challenge.nonceCount = takeNonceCount(url, nonce, challenge.nonceCount);
        m_exchange.countedNonces.append({ url, nonce, challenge.nonceCount });
    };
    if (m_req.viaProxy)
        count(m_proxyUrl, m_proxyLogin.challenge);
    count(m_req.url, m_session.login.challenge);
}

// The server has read the request, or never will: the next one with the nonce may go.
void HTTPProtocol::releaseNonceCounts()
{
    for (const CountedNonce& counted : std::exchange(m_exchange.countedNonces, {}))
        releaseNonceCount(counted.url, counted.nonce, counted.count);
}

HTTPProtocol::HeaderResult HTTPProtocol::answerChallenge()
{
    const Http::Response& response = m_exchange.response;
    const QByteArrayList& offers
        = response.code == Http::Unauthorized ? response.serverChallenges : response.proxyChallenges;
    const Challenge challenge = Challenge::strongest(offers);
    if (challenge.scheme == AuthScheme::None && !tolerateUnsupportedChallenge(offers))
        return HeaderResult::Failed;
    loginFor(response.code).challenge = challenge;

    switch (getAuthorization()) {
    case AuthResult::Repeat:
        http_closeConnection();
        return HeaderResult::Repeat;
    case AuthResult::ShowPage:
        return HeaderResult::BodyFollows;
    case AuthResult::Cancel:
        break;
    }
    fail(ErrUserCanceled, {});
    return HeaderResult::Failed;
}

bool HTTPProtocol::tolerateUnsupportedChallenge(const QByteArrayList& /*headerValues*/)
{
    vdWarning() << "Unsupported or invalid authorization type requested\n";
    return fail(ErrUnsupportedAction, u"Unknown Authorization method!"_s);
}

HTTPProtocol::AuthResult HTTPProtocol::getAuthorization()
{
    const int code = m_session.responseCode;
    const bool sameAgain = code == m_session.prevResponseCode;
    const bool refused = (sameAgain && !loginFor(code).challenge.isStale())
        || m_session.repeatsWithoutPrompt >= maxRepeatsWithoutPrompt;

    if (!refused && (sameAgain || loginWithoutPrompt())) {
        ++m_session.repeatsWithoutPrompt;
        return AuthResult::Repeat;
    }
    if (retryWithCachedLogin())
        return AuthResult::Repeat;
    if ((!refused || retryPrompt()) && promptForLogin())
        return AuthResult::Repeat;
    return m_session.errorPage ? AuthResult::ShowPage : AuthResult::Cancel;
}

// What was sent unasked may have been another realm's, so the search starts again from the URL.
bool HTTPProtocol::loginWithoutPrompt()
{
    const bool forServer = m_session.responseCode == Http::Unauthorized;
    const VURL& url = forServer ? m_req.url : m_proxyUrl;
    Login& login = loginFor(m_session.responseCode);
    login.user = forServer ? m_req.user : url.user();
    login.password = forServer ? m_req.password : url.pass();
    login.space.clear();
    return login.hasCredentials() || takeCachedLogin(url, login, login);
}

// The cache's login for the realm of the login's challenge, and for the user that `given` names, if any.
bool HTTPProtocol::takeCachedLogin(const VURL& url, Login& login, const Login& given)
{
    const std::optional<AuthInfo> cached = findCachedLogin(url, given, login.challenge.realm());
    if (!cached)
        return false;
    // An empty realm finds the host's latest login, whatever its realm.
    const Login known = Login::fromCacheText(cached->userName, cached->password, cached->digestInfo);
    if (known.challenge.realm() != login.challenge.realm())
        return false;
    // The realm's space grows by the place that asked for it.
    login.user = known.user;
    login.password = known.password;
    login.space = known.space;
    return true;
}

// A password that a URL gives and the server refuses may be one that the user has since replaced in the dialog, as
// for the links of a page that was opened with it: the cache then holds the new one for the same user. The dialog
// for the proxy also lets the user replace the user name that the settings give.
bool HTTPProtocol::retryWithCachedLogin()
{
    const int code = m_session.responseCode;
    const bool forServer = code == Http::Unauthorized;
    const VURL& url = forServer ? m_req.url : m_proxyUrl;
    Login& login = loginFor(code);
    const bool fromURL = login.user == (forServer ? m_req.user : url.user())
        && login.password == (forServer ? m_req.password : url.pass());
    if (code != m_session.prevResponseCode || !fromURL || !login.hasCredentials()
        || m_session.repeatsWithoutPrompt >= maxRepeatsWithoutPrompt)
        return false;
    Login sameUser;
    if (forServer)
        sameUser.user = login.user;
    Login cached = login;
    if (!takeCachedLogin(url, cached, sameUser) || cached.password == login.password)
        return false;
    login = cached;
    ++m_session.repeatsWithoutPrompt;
    return true;
}

bool HTTPProtocol::retryPrompt()
{
    const QString failure = m_session.responseCode == Http::Unauthorized ? i18n("Authentication Failed!")
                                                                         : i18n("Proxy Authentication Failed!");
    return messageBox(MessageBoxType::QuestionYesNo, failure + i18n("  Do you want to retry ?"), i18n("Authentication"))
        == MessageBoxResult::Yes;
}

bool HTTPProtocol::promptForLogin()
{
    const bool forServer = m_session.responseCode == Http::Unauthorized;
    AuthInfo info = authInfoFor(m_session.responseCode);
    info.password.clear();
    info.userReadOnly = forServer && m_req.url.hasUser();
    info.prompt = forServer ? i18n("You need to supply a username and a password to access this site.")
                            : i18n("You need to supply a username and a password for the proxy server listed below "
                                   "before you are allowed to access any sites.");
    if (!info.realm.isEmpty()) {
        info.commentLabel = forServer ? i18n("Site:") : i18n("Proxy:");
        info.comment = i18n("<b>%1</b> at <b>%2</b>").arg(info.realm.toHtmlEscaped(), info.url.host().toHtmlEscaped());
    }
    if (!openPassDlg(info))
        return false;

    Login& login = loginFor(m_session.responseCode);
    login.user = info.userName;
    login.password = info.password;
    login.space.clear();
    m_session.repeatsWithoutPrompt = 0;
    return true;
}

void HTTPProtocol::saveAuthorization()
{
    const int code = m_session.prevResponseCode;
    if (code == Http::Unauthorized)
        m_session.login.widenSpace(protectionSpace(m_session.login.challenge, m_req.url));
    cacheAuthentication(authInfoFor(code));
}
