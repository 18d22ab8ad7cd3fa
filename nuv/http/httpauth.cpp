/*
 * Picks the HTTP authentication challenge to answer, builds the Basic or Digest header value that
 * answers it, and turns a login into text and back for a cache. Header values pass through
 * ChallengeParser to Challenge::strongest, which keeps one that canAnswer accepts; a Login joins
 * it with user and password, and Login::authorization computes the value for one request. The
 * nonce count lives in the login's challenge and is merely read here, so the caller must raise it
 * before asking for a Digest answer. A cached login stores the challenge as text and goes through
 * the same parser when it is restored.
 */
#include "nuv/http/httpauth.h"

#include "nuv/http/httptext.h"
#include "vylcore/vcodecs.h"
#include "vylcore/vmd5.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>

namespace Http {
namespace {

// The names are in lower case because the parser lowers each word before the lookup. A name that
// is not listed becomes None, which canAnswer refuses.
constexpr struct {
    QByteArrayView name;
    AuthScheme scheme;
} schemes[] = {
    { "basic", AuthScheme::Basic },
    { "mbs_pwd_cookie", AuthScheme::Basic },
    { "digest", AuthScheme::Digest },
};

constexpr int nonceCountDigits = 8;

AuthScheme schemeNamed(const QByteArray& name)
{
    for (const auto& row : schemes) {
        if (row.name == name)
            return row.scheme;
    }
    return AuthScheme::None;
}

// One header value can hold several challenges, and commas separate these as well as their parameters: a word after a
// comma starts a new challenge unless "=" follows it.
class ChallengeParser {
public:
    explicit ChallengeParser(QByteArrayView value)
        : m_rest(value)
    {
    }

    // From 'Basic realm="a", Digest nonce="b", qop=auth' this makes two challenges: "digest"
    // follows a comma and has no "=" behind it, whereas "qop" has one and so belongs to Digest.
    // The texts become 'realm="a"' and 'nonce="b", qop=auth', without the scheme names.
    QList<Challenge> parse()
    {
        QList<Challenge> challenges;
        const char* start = nullptr;
        // Each round takes at least one character, since whatever the first two steps leave at the
        // front is an "=", which skipEqualsSign takes.
        while (!m_rest.isEmpty()) {
            const bool afterComma = skip(" \t,").contains(',');
            const QByteArray word = takeUntil(" \t,=").toByteArray().toLower();
            if (skipEqualsSign() && !challenges.isEmpty()) {
                challenges.last().parameters.insert(word, takeValue());
                // The text is extended only as far as the value just read, so the comma before a
                // following challenge stays out of it.
                m_texts.last() = QByteArrayView(start, m_rest.begin());
            } else if (afterComma || challenges.isEmpty()) {
                // A comma at the very end also gets here, with an empty word. The result has the
                // scheme None and is passed over later. A word that follows neither a comma nor
                // precedes "=" is dropped, unless it is the first.
                challenges.emplace_back().scheme = schemeNamed(word);
                m_texts.emplace_back();
                start = m_rest.begin();
            }
        }
        // The views point into the caller's bytes, so they are copied before the result leaves.
        for (qsizetype i = 0; i < challenges.size(); ++i)
            challenges[i].text = m_texts[i].toByteArray();
        return challenges;
    }

private:
    QByteArrayView takeWhile(QByteArrayView characters, bool contained)
    {
        qsizetype size = 0;
        while (size < m_rest.size() && characters.contains(m_rest[size]) == contained)
            ++size;
        const QByteArrayView taken = m_rest.first(size);
        m_rest = m_rest.sliced(size);
        return taken;
    }

    QByteArrayView skip(QByteArrayView characters) { return takeWhile(characters, true); }
    QByteArrayView takeUntil(QByteArrayView characters) { return takeWhile(characters, false); }
    bool skipEqualsSign() { return skip(" \t=").contains('='); }

    bool skipOne(char character)
    {
        const bool found = m_rest.startsWith(character);
        if (found)
            m_rest = m_rest.sliced(1);
        return found;
    }

    // In a quoted value a backslash is dropped and the character behind it is taken as it is, so
    // "a\"b" yields a"b and commas do not end the value. Without a closing quote the value runs to
    // the end of the input.
    QByteArray takeValue()
    {
        if (!skipOne('"'))
            return takeUntil(" \t,").toByteArray();
        QByteArray value = takeUntil("\"\\").toByteArray();
        while (skipOne('\\') && !m_rest.isEmpty()) {
            value += m_rest.front();
            m_rest = m_rest.sliced(1);
            value += takeUntil("\"\\");
        }
        skipOne('"');
        return value;
    }

    QByteArrayView m_rest;
    QList<QByteArrayView> m_texts; // One for each challenge.
};

// Some servers misspell the name.
QByteArray algorithmOf(const Challenge& challenge)
{
    return challenge.parameters.value("algorithm", challenge.parameters.value("algorith", "MD5"));
}

// Empty if the challenge offers none that is known.
QByteArray chooseQop(const Challenge& challenge)
{
    // "auth" is tried first, so the body is hashed only for a server that offers "auth-int"
    // without it.
    const QByteArrayList offered = splitTokens(challenge.parameters.value("qop"));
    for (const char* qop : { "auth", "auth-int" }) {
        if (offered.contains(qop))
            return qop;
    }
    return {};
}

// A challenge without qop can be answered, but not one that offers only unknown kinds. Refusing
// here, for instance when the algorithm is SHA-256, lets strongest fall back to a Basic challenge
// beside it.
bool canAnswer(const Challenge& challenge)
{
    if (challenge.scheme != AuthScheme::Digest)
        return challenge.scheme == AuthScheme::Basic;
    const QByteArray algorithm = algorithmOf(challenge).toLower();
    return (algorithm == "md5" || algorithm == "md5-sess")
        && (challenge.parameters.value("qop").isEmpty() || !chooseQop(challenge).isEmpty());
}

QByteArray hash(const QByteArrayList& parts)
{
    return VMD5(parts.join(':')).hexDigest();
}

QByteArray quotedParameter(const char* name, QByteArray value)
{
    // Backslashes are doubled first; the other way round, those put before the quotes would be
    // doubled too.
    return name + ("=\"" + value.replace('\\', "\\\\").replace('"', "\\\"")) + '"';
}

bool fitsLatin1(const QString& text)
{
    return std::ranges::all_of(text, [](QChar c) { return c.unicode() <= 0xff; });
}

// Never replaces a character: both go in one encoding, since a server that checks them holds them in one.
bool mayGoAsLatin1(const Login& login)
{
    return !login.challenge.asksForUtf8() && fitsLatin1(login.user) && fitsLatin1(login.password);
}

QByteArray encoded(const QString& text, const Login& login)
{
    // With the user "é" and a password containing "€" (U+20AC), both go as UTF-8, because the
    // password does not fit Latin-1.
    return mayGoAsLatin1(login) ? text.toLatin1() : text.toUtf8();
}

QByteArray userOf(const Login& login)
{
    return encoded(login.user, login);
}

QByteArray passwordOf(const Login& login)
{
    return encoded(login.password, login);
}

QByteArray nonceCountOf(const Challenge& challenge)
{
    // Eight hexadecimal digits: a count of 10 gives "0000000a", and a count of 0, not yet raised,
    // goes out as 1.
    return QByteArray::number(std::max<quint32>(challenge.nonceCount, 1), 16).rightJustified(nonceCountDigits, '0');
}

QByteArray createBasicAuth(const Login& login)
{
    return "Basic " + VCodecs::base64Encode(userOf(login) + ':' + passwordOf(login));
}

// RFC 7616, 3.4.1
QByteArray calculateResponse(const Login& login, const RequestSummary& request, const QByteArray& clientNonce)
{
    // The server repeats this calculation from the parameters that it receives, so realm, nonce
    // and user enter as the same bytes that createDigestAuth sends, before quoting.
    const Challenge& challenge = login.challenge;
    const QByteArray nonce = challenge.parameters.value("nonce");
    const QByteArray qop = chooseQop(challenge);

    QByteArray secret = hash({ userOf(login), challenge.parameters.value("realm"), passwordOf(login) });
    if (algorithmOf(challenge).toLower() == "md5-sess")
        secret = hash({ secret, nonce, clientNonce });

    // The target must be the very text of the request line; requestHeader uses one RequestSummary
    // for both.
    QByteArrayList subject { request.method, request.target };
    if (qop == "auth-int")
        subject.append(hash({ request.body }));

    if (qop.isEmpty())
        return hash({ secret, nonce, hash(subject) });
    return hash({ secret, nonce, nonceCountOf(challenge), clientNonce, qop, hash(subject) });
}

QByteArray createDigestAuth(const Login& login, const RequestSummary& request)
{
    const Challenge& challenge = login.challenge;
    // Made once and passed on, because the cnonce parameter and the response must rest on the same
    // value.
    const QByteArray clientNonce = VCodecs::base64Encode(QByteArray::number(QRandomGenerator::system()->generate64()));
    QByteArrayList parameters {
        quotedParameter("username", userOf(login)),
        quotedParameter("realm", challenge.parameters.value("realm")),
        quotedParameter("nonce", challenge.parameters.value("nonce")),
        quotedParameter("uri", request.target),
        quotedParameter("algorithm", algorithmOf(challenge)),
    };
    if (const QByteArray qop = chooseQop(challenge); !qop.isEmpty())
        parameters << quotedParameter("qop", qop) << quotedParameter("cnonce", clientNonce)
                   << "nc=" + nonceCountOf(challenge);
    parameters << quotedParameter("response", calculateResponse(login, request, clientNonce));
    if (challenge.parameters.contains("opaque"))
        parameters << quotedParameter("opaque", challenge.parameters.value("opaque"));
    return "Digest " + parameters.join(", ");
}

} // namespace

Challenge Challenge::strongest(const QByteArrayList& headerValues)
{
    Challenge best;
    for (const QByteArray& value : headerValues) {
        for (const Challenge& challenge : ChallengeParser(value).parse()) {
            // Relies on the order of AuthScheme's values. Among equals the later one wins, and if
            // none can be answered the default Challenge is returned.
            if (challenge.scheme >= best.scheme && canAnswer(challenge))
                best = challenge;
        }
    }
    return best;
}

Challenge Challenge::fromDigestInfo(const QString& digestInfo)
{
    // The space at the start of what digestInfo returns does no harm, as the parser skips blanks
    // after the scheme's name.
    return strongest({ digestInfo.isEmpty() ? QByteArray("Basic") : "Digest " + digestInfo.toLatin1() });
}

// Never empty for Digest, or the cache would have the password sent as Basic.
QString Challenge::digestInfo() const
{
    return scheme == AuthScheme::Digest ? u' ' + QString::fromLatin1(text) : QString();
}

QString Challenge::realm() const
{
    const QByteArray bytes = parameters.value("realm");
    // Servers send either encoding. A lone byte 0xE9 is invalid as UTF-8 and is then read as
    // Latin-1 "é"; Stateless makes a sequence cut off at the end count as an error too. This text
    // is not used for the hash, which takes the raw bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

bool Challenge::isStale() const
{
    return scheme == AuthScheme::Digest && parameters.value("stale").toLower() == "true";
}

bool Challenge::asksForUtf8() const
{
    return parameters.value("charset").compare("utf-8", Qt::CaseInsensitive) == 0;
}

// Lines: the challenge as its header gave it, the nonce count, then the paths of the space. The whole challenge, for
// Basic too, keeps the charset that it asked for.
Login Login::fromCacheText(const QString& user, const QString& password, const QString& text)
{
    QByteArrayList lines = text.toLatin1().split('\n');
    Challenge challenge = Challenge::strongest({ lines.takeFirst() });
    // An empty text, or one whose challenge cannot be answered, gives a Basic login.
    if (challenge.scheme == AuthScheme::None)
        challenge.scheme = AuthScheme::Basic;
    Login login { user, password, challenge, {} };
    // A line that is no number counts as 0.
    if (!lines.isEmpty())
        login.challenge.nonceCount = lines.takeFirst().toUInt();
    login.widenSpace(lines);
    return login;
}

// Three or more lines, such as 'Digest realm="a", nonce="b"', then "3", then "/docs/" if the space
// has that path. Latin-1 maps each byte to one character, so fromCacheText gets the same bytes
// back.
QString Login::cacheText() const
{
    const QByteArray scheme = challenge.scheme == AuthScheme::Digest ? "Digest " : "Basic ";
    QByteArrayList lines = QByteArrayList { scheme + challenge.text, QByteArray::number(challenge.nonceCount) } + space;
    return QString::fromLatin1(lines.join('\n'));
}

bool Login::covers(QByteArrayView path) const
{
    // Compares leading bytes, so "/docs/" covers "/docs/a" but not "/docs". A login with no paths
    // covers nothing.
    return std::ranges::any_of(space, [path](const QByteArray& prefix) { return path.startsWith(prefix); });
}

// An empty path would cover all, and only one that begins at the root means anything on this server.
void Login::widenSpace(const QByteArrayList& paths)
{
    for (const QByteArray& path : paths) {
        if (path.startsWith('/') && !space.contains(path))
            space.append(path);
    }
}

QByteArray Login::authorization(const RequestSummary& request) const
{
    switch (challenge.scheme) {
    case AuthScheme::Basic:
        return createBasicAuth(*this);
    case AuthScheme::Digest:
        return createDigestAuth(*this, request);
    case AuthScheme::None:
        break;
    }
    // An empty value makes HeaderBuilder::add leave the whole line out.
    return {};
}

} // namespace Http
