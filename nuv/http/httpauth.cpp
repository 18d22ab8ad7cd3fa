#include "nuv/http/httpauth.h"

#include "nuv/http/httptext.h"
#include "vylcore/vcodecs.h"
#include "vylcore/vmd5.h"

#include <QList>
#include <QRandomGenerator>

namespace Http {
namespace {

constexpr struct {
    QByteArrayView name;
    AuthScheme scheme;
} schemes[] = {
    { "basic", AuthScheme::Basic },
    { "mbs_pwd_cookie", AuthScheme::Basic },
    { "digest", AuthScheme::Digest },
};

constexpr char nonceCount[] = "00000001";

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

    QList<Challenge> parse()
    {
        QList<Challenge> challenges;
        const char* start = nullptr;
        while (!m_rest.isEmpty()) {
            const bool afterComma = skip(" \t,").contains(',');
            const QByteArray word = takeUntil(" \t,=").toByteArray().toLower();
            if (skipEqualsSign() && !challenges.isEmpty()) {
                challenges.last().parameters.insert(word, takeValue());
                m_texts.last() = QByteArrayView(start, m_rest.begin());
            } else if (afterComma || challenges.isEmpty()) {
                challenges.emplace_back().scheme = schemeNamed(word);
                m_texts.emplace_back();
                start = m_rest.begin();
            }
        }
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
    const QByteArrayList offered = splitTokens(challenge.parameters.value("qop"));
    for (const char* qop : { "auth", "auth-int" }) {
        if (offered.contains(qop))
            return qop;
    }
    return {};
}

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
    return name + ("=\"" + value.replace('\\', "\\\\").replace('"', "\\\"")) + '"';
}

QByteArray createBasicAuth(const Login& login)
{
    return "Basic " + VCodecs::base64Encode(login.user.toLatin1() + ':' + login.password.toLatin1());
}

// RFC 2617, 3.2.2.1
QByteArray calculateResponse(const Login& login, const RequestSummary& request, const QByteArray& clientNonce)
{
    const Challenge& challenge = login.challenge;
    const QByteArray nonce = challenge.parameters.value("nonce");
    const QByteArray qop = chooseQop(challenge);

    QByteArray secret = hash({ login.user.toLatin1(), challenge.parameters.value("realm"), login.password.toLatin1() });
    if (algorithmOf(challenge).toLower() == "md5-sess")
        secret = hash({ secret, nonce, clientNonce });

    QByteArrayList subject { request.method, request.target };
    if (qop == "auth-int")
        subject.append(hash({ request.body }));

    if (qop.isEmpty())
        return hash({ secret, nonce, hash(subject) });
    return hash({ secret, nonce, nonceCount, clientNonce, qop, hash(subject) });
}

QByteArray createDigestAuth(const Login& login, const RequestSummary& request)
{
    const Challenge& challenge = login.challenge;
    const QByteArray clientNonce = VCodecs::base64Encode(QByteArray::number(QRandomGenerator::system()->generate64()));
    QByteArrayList parameters {
        quotedParameter("username", login.user.toLatin1()),
        quotedParameter("realm", challenge.parameters.value("realm")),
        quotedParameter("nonce", challenge.parameters.value("nonce")),
        quotedParameter("uri", request.target),
        quotedParameter("algorithm", algorithmOf(challenge)),
    };
    if (const QByteArray qop = chooseQop(challenge); !qop.isEmpty())
        parameters << quotedParameter("qop", qop) << quotedParameter("cnonce", clientNonce)
                   << QByteArray("nc=") + nonceCount;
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
            if (challenge.scheme >= best.scheme && canAnswer(challenge))
                best = challenge;
        }
    }
    return best;
}

Challenge Challenge::fromDigestInfo(const QString& digestInfo)
{
    return strongest({ digestInfo.isEmpty() ? QByteArray("Basic") : "Digest " + digestInfo.toLatin1() });
}

// Never empty for Digest, or the cache would have the password sent as Basic.
QString Challenge::digestInfo() const
{
    return scheme == AuthScheme::Digest ? u' ' + QString::fromLatin1(text) : QString();
}

bool Challenge::isStale() const
{
    return scheme == AuthScheme::Digest && parameters.value("stale").toLower() == "true";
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
    return {};
}

} // namespace Http
