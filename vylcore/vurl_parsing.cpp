// How a VURL comes from text: parsing, and resolving a reference against a base.
#include "vylcore/vurl.h"

#include "vylcore/urltext.h"

#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using namespace UrlText;

namespace {

// The parts of an authority as they stand in the text, still escaped. They are views, so the
// parsed text has to outlive them.
struct Authority {
    QStringView user;
    QStringView pass;
    QStringView host;
    quint16 port = 0;
};

struct Halves {
    QStringView before;
    QStringView after; // Null when the separator is missing.
};

// Splits at the first separator only. When the separator comes last, the second half is empty but
// not null, which is how callers tell "host:" from "host".
Halves splitAt(QStringView text, QChar separator)
{
    const qsizetype position = text.indexOf(separator);
    return position < 0 ? Halves { text, {} } : Halves { text.first(position), text.sliced(position + 1) };
}

qsizetype authorityLength(QStringView text)
{
    const auto endsAuthority = [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; };
    return std::find_if(text.begin(), text.end(), endsAuthority) - text.begin();
}

// No digits mean port 0, so "host:" names no port. toUShort() refuses numbers above 65535 but
// would accept a sign, as in "+80", hence the separate check of each digit.
std::optional<quint16> parsePort(QStringView digits)
{
    if (digits.isEmpty())
        return 0;
    bool inRange = false;
    const quint16 port = digits.toUShort(&inRange);
    if (!inRange || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return std::nullopt;
    return port;
}

// The colons inside an IPv6 literal are no port separators, so a bracketed host is cut at "]"
// first: "[::1]:80" gives "::1" and "80". After the bracket only a port or nothing may follow.
std::optional<Halves> splitHostAndPort(QStringView text)
{
    if (!text.startsWith(u'['))
        return splitAt(text, u':');
    const auto [host, rest] = splitAt(text.sliced(1), u']');
    // A null rest means that the closing bracket is missing; an empty one means that the text ends
    // with it.
    if (rest.isNull() || !(rest.isEmpty() || rest.startsWith(u':')))
        return std::nullopt;
    return Halves { host, rest.mid(1) };
}

std::optional<Authority> splitAuthority(QStringView text)
{
    Halves login;
    if (!text.startsWith(u'[') && text.contains(u'@')) {
        const auto [userInfo, rest] = splitAt(text, u'@');
        if (rest.isEmpty())
            return std::nullopt;
        // Only the first ":" separates, so a password may hold more of them: "joe:a:b" gives "joe"
        // and "a:b".
        login = splitAt(userInfo, u':');
        text = rest;
    }
    const std::optional<Halves> address = splitHostAndPort(text);
    // A failed split leaves the port unset as well, so the one check below covers both and address
    // can be dereferenced after it.
    const std::optional<quint16> port = address ? parsePort(address->after) : std::nullopt;
    if (!port)
        return std::nullopt;
    return Authority { login.before, login.after, address->before, *port };
}

// Against an http base, "http:x" means "x" (RFC 2396, 5.2).
QString withoutSchemeOf(const VURL& base, const QString& reference)
{
    const QString scheme = base.protocol();
    if (!base.hasHost() || !reference.startsWith(scheme, Qt::CaseInsensitive))
        return reference;
    const QStringView rest = QStringView(reference).mid(scheme.size());
    return rest.startsWith(u':') && !rest.startsWith("://"_L1) ? rest.sliced(1).toString() : reference;
}

// "/a/b" gives "/a/", and an empty path gives "/", so that a base with only a host still yields a
// rooted path.
QString upToLastSlash(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path + u'/' : path.first(slash + 1);
}

QString cleanedAfterResolving(const QString& path)
{
    const bool namesDirectory = path.endsWith("/."_L1) || path.endsWith("/.."_L1);
    return cleanedPath(namesDirectory ? QString(path + u'/') : path, false);
}

} // namespace

VURL::VURL(const QString& text, int encodingHint)
{
    parse(text, encodingHint);
}

VURL::VURL(const char* latin1Text, int encodingHint)
    : VURL(QString::fromLatin1(latin1Text), encodingHint)
{
}

// The path arrives decoded, so m_encodedPath stays null. The query and the reference are taken
// encoded, as their members hold them.
VURL::VURL(const QUrl& url)
    : m_protocol(url.scheme())
    , m_user(url.userName())
    , m_pass(url.password())
    , m_host(url.host())
    , m_path(url.path())
    , m_ref(url.fragment(QUrl::FullyEncoded))
    , m_port(static_cast<quint16>(url.port(0)))
    , m_malformed(!url.isValid())
{
    setQuery(url.query(QUrl::FullyEncoded));
}

// An empty reference yields the base unchanged, and "#x" replaces only its HTML reference. Other
// text without a scheme is resolved against the base, and text with a scheme ignores it.
VURL::VURL(const VURL& base, const QString& reference, int encodingHint)
{
    const QString text = withoutSchemeOf(base, reference);
    if (text.isEmpty()) {
        *this = base;
    } else if (text.startsWith(u'#')) {
        *this = base;
        const QStringView ref = QStringView(text).sliced(1);
        const QString decoded = decode(ref, encodingHint);
        // Escapes that are no text in the encoding would come back as replacement characters, naming another place:
        // they are kept as written, as in a URL typed whole.
        if (decoded.count(QChar::ReplacementCharacter) > ref.count(QChar::ReplacementCharacter))
            setEncodedHTMLRef(ref.toString());
        else
            setHTMLRef(decoded);
    } else if (isRelativeURL(text)) {
        resolveRelative(base, text, encodingHint);
    } else {
        parse(text, encodingHint);
    }
}

bool VURL::isRelativeURL(const QString& text)
{
    // A rooted path such as "/a" counts as relative too, although parse() on its own would make it
    // a file URL.
    return schemeLength(text) == 0;
}

void VURL::setEncodedPathAndQuery(const QString& text, int encodingHint)
{
    const QStringView encodedPath = splitAt(text, u'?').before;
    // The query keeps its "?", so "/a?" has the query "?" and "/a" has none.
    m_query = encodedPath.size() < text.size() ? text.sliced(encodedPath.size()) : QString();
    setEncodedPath(encodedPath, encodingHint);
}

void VURL::setEncodedPath(QStringView encodedPath, int encodingHint)
{
    m_path = decode(encodedPath, encodingHint);
    m_encodedPath = m_path.isEmpty() ? QString() : escapeUnprintable(escapeStrayPercents(encodedPath), encodingHint);
}

// Expects a newly constructed object: user, host and port are set only when the text has an
// authority, and old values would remain.
void VURL::parse(const QString& text, int encodingHint)
{
    if (parseParts(text, encodingHint)) {
        m_malformed = false;
        moveFileHostIntoPath();
    } else {
        // A failure can come after some parts have been filled in, so they are wiped before the
        // text is kept.
        reset();
        m_protocol = text;
    }
}

bool VURL::parseParts(QStringView text, int encodingHint)
{
    if (text.startsWith(u'/')) {
        m_protocol = u"file"_s;
    } else {
        const qsizetype length = schemeLength(text);
        if (length == 0 || length + 1 == text.size())
            return false;
        m_protocol = text.first(length).toString().toLower();
        text = text.sliced(length + 1);

        if (!text.startsWith(u'/')) {
            // An opaque URL has no reference: "#" belongs to the script of a javascript: URL.
            setEncodedPathAndQuery(text.toString(), encodingHint);
            return true;
        }
        if (text.startsWith("//"_L1)) {
            text = text.sliced(2);
            const QStringView authority = text.first(authorityLength(text));
            text = text.sliced(authority.size());
            const bool breaksOff = text.isEmpty() && (authority.isEmpty() || authority.endsWith(u':'));
            if (breaksOff || !parseAuthority(authority, encodingHint))
                return false;
        }
    }
    // The reference goes first, so a "?" inside it starts no query. Cutting at the first "#"
    // leaves a whole chain of sub-URLs in m_ref.
    const auto [pathAndQuery, ref] = splitAt(text, u'#');
    setEncodedPathAndQuery(pathAndQuery.toString(), encodingHint);
    m_ref = ref.toString();
    return true;
}

bool VURL::parseAuthority(QStringView authority, int encodingHint)
{
    const std::optional<Authority> parts = splitAuthority(authority);
    if (!parts)
        return false;
    // Decoding comes after splitting, so an escaped separator stays part of its name: "a%40b@host"
    // has the user "a@b".
    m_user = decode(parts->user, encodingHint);
    m_pass = decode(parts->pass, encodingHint);
    m_host = decode(parts->host, encodingHint);
    m_port = parts->port;
    // The host goes into request headers and name look-ups as it is.
    return std::none_of(m_host.cbegin(), m_host.cend(), isControl);
}

void VURL::moveFileHostIntoPath()
{
    if (!hasHost() || m_protocol != "file"_L1)
        return;
    if (m_host.compare("localhost"_L1, Qt::CaseInsensitive) != 0)
        setPath("//"_L1 + m_host + m_path);
    m_host.clear();
}

void VURL::resolveRelative(const VURL& base, const QString& reference, int encodingHint)
{
    VURL prefix = base;
    prefix.m_query.clear();
    prefix.m_ref.clear();
    if (reference.startsWith(u'/')) {
        // The reference brings its own host, so the base must not contribute one.
        if (reference.startsWith("//"_L1))
            prefix.m_host.clear();
        prefix.m_path.clear();
        prefix.m_encodedPath.clear();
    } else if (!reference.startsWith(u'?') || !prefix.hasPath()) {
        prefix.m_path = upToLastSlash(prefix.m_path);
        // A null encoded form has to stay null. Cutting it would make it "/", which would then
        // pass for the path as written.
        if (!prefix.m_encodedPath.isEmpty())
            prefix.m_encodedPath = upToLastSlash(prefix.m_encodedPath);
    }

    // url() carries the password of the base along. With the base path "/a/b", "../c" is parsed as
    // "/a/../c" and then cleaned to "/c".
    parse(prefix.url() + reference, encodingHint);
    if (m_encodedPath.isEmpty())
        m_path = cleanedAfterResolving(m_path);
    else if (const QString cleaned = cleanedAfterResolving(m_encodedPath); cleaned != m_encodedPath)
        setEncodedPath(cleaned, encodingHint);
}
