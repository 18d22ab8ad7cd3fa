// The parts of a VURL: setters, text forms, comparison and the stream form.
#include "vylcore/vurl.h"

#include "vylcore/urltext.h"

#include <QDataStream>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace UrlText;

namespace {

// Shown as they are in a user name or host, these would let a URL pass for another site's.
constexpr QStringView authorityDelimiters = u"/@:";

// Nothing but hexadecimal groups, and perhaps a zone after "%", may stand unescaped between brackets.
bool isIPv6Literal(QStringView host)
{
    const auto zone = std::find(host.begin(), host.end(), u'%');
    const auto fitsAddress = [](QChar c) { return QStringView(u"0123456789abcdefABCDEF:.").contains(c); };
    const auto fitsZone = [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'%'; };
    return host.contains(u':') && std::all_of(host.begin(), zone, fitsAddress)
        && std::all_of(zone, host.end(), fitsZone);
}

void appendHostAndPort(QString& text, const VURL& url, const QString& escapedHost)
{
    if (isIPv6Literal(url.host()))
        text += u'[' + url.host() + u']';
    else
        text += escapedHost;
    if (url.port() != 0)
        text += u':' + QString::number(url.port());
}

// A path that was set without its leading "/" must not run on from the host's name.
QString separatedFromHost(const VURL& url, const QString& path)
{
    return url.hasHost() && !path.isEmpty() && !path.startsWith(u'/') ? u'/' + path : path;
}

} // namespace

bool VURL::isLocalFile() const
{
    return m_protocol == "file"_L1 && !hasHost();
}

QString VURL::path(TrailingSlash trailing) const
{
    return withTrailingSlash(m_path, trailing);
}

void VURL::setProtocol(const QString& protocol)
{
    m_protocol = protocol;
    m_malformed = false;
}

void VURL::setPath(const QString& decodedPath)
{
    if (isEmpty())
        m_malformed = false;
    if (m_protocol.isEmpty())
        m_protocol = u"file"_s;
    m_path = decodedPath;
    m_encodedPath.clear();
}

void VURL::setQuery(const QString& encodedQuery, int)
{
    m_query = encodedQuery.isEmpty() || encodedQuery.startsWith(u'?') ? encodedQuery : u'?' + encodedQuery;
}

QString VURL::url(TrailingSlash trailing, int encodingHint) const
{
    if (m_malformed)
        return m_protocol;
    QString text = escapeControls(m_protocol) + u':';
    if (hasHost()) {
        text += "//"_L1;
        if (hasUser()) {
            text += encode(m_user, true, encodingHint);
            if (hasPass())
                text += u':' + encode(m_pass, true, encodingHint);
            text += u'@';
        }
        appendHostAndPort(text, *this, encode(m_host, true, encodingHint));
    }
    text += encodedPathAndQuery(trailing, false, encodingHint);
    if (hasRef())
        text += u'#' + escapeControls(m_ref);
    return text;
}

QString VURL::prettyURL(TrailingSlash trailing) const
{
    if (m_malformed)
        return m_protocol;
    QString text = m_protocol + u':';
    if (hasHost()) {
        text += "//"_L1;
        if (hasUser())
            text += lazyEncode(m_user, authorityDelimiters) + u'@';
        appendHostAndPort(text, *this, lazyEncode(m_host, authorityDelimiters));
    }
    // Bytes that were no character were decoded into replacement characters, which name another path.
    const bool decodedWithLoss = !m_encodedPath.isEmpty() && m_path.contains(QChar::ReplacementCharacter)
        && decode(m_encodedPath, 0) == m_path;
    const QString path = decodedWithLoss ? prettyDecoded(m_encodedPath) : lazyEncode(m_path);
    text += separatedFromHost(*this, withTrailingSlash(path, trailing)) + m_query;
    if (hasRef())
        text += u'#' + m_ref;
    return text;
}

QString VURL::encodedPathAndQuery(TrailingSlash trailing, bool noEmptyPath, int encodingHint) const
{
    QString encodedPath;
    if (!m_encodedPath.isEmpty() && encodingHint == 0)
        encodedPath = withTrailingSlash(m_encodedPath, trailing);
    else if (!hasPath() && noEmptyPath)
        encodedPath = u"/"_s;
    else
        encodedPath = encode(path(trailing), false, encodingHint);
    return escapeUnprintable(separatedFromHost(*this, encodedPath) + m_query, encodingHint);
}

QString VURL::encode_string(const QString& text, int encodingHint)
{
    return encode(text, false, encodingHint);
}

QString VURL::encode_string_no_slash(const QString& text, int encodingHint)
{
    return encode(text, true, encodingHint);
}

QString VURL::decode_string(const QString& text, int encodingHint)
{
    return decode(text, encodingHint);
}

bool VURL::equalsApartFromPath(const VURL& other) const
{
    return isValid() && other.isValid() && m_protocol == other.m_protocol && m_user == other.m_user
        && m_pass == other.m_pass && m_host == other.m_host && m_port == other.m_port && m_query == other.m_query
        && m_ref == other.m_ref;
}

bool VURL::operator==(const VURL& other) const
{
    return m_path == other.m_path && equalsApartFromPath(other)
        && (m_encodedPath.isEmpty() || other.m_encodedPath.isEmpty() || m_encodedPath == other.m_encodedPath);
}

bool VURL::cmp(const VURL& other, bool ignoreTrailingSlash) const
{
    if (!ignoreTrailingSlash)
        return *this == other;
    return equalsApartFromPath(other) && path(TrailingSlash::Add) == other.path(TrailingSlash::Add);
}

bool VURL::isParentOf(const VURL& other) const
{
    const auto asDirectory
        = [](const QString& path) { return withTrailingSlash(cleanedPath(path, true), TrailingSlash::Add); };
    return equalsApartFromPath(other) && hasPath() && other.hasPath()
        && asDirectory(other.m_path).startsWith(asDirectory(m_path));
}

bool urlcmp(const QString& a, const QString& b)
{
    return urlcmp(a, b, false, false);
}

bool urlcmp(const QString& a, const QString& b, bool ignoreTrailingSlash, bool ignoreRef)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    const VURL::List first = VURL::split(a);
    const VURL::List second = VURL::split(b);
    if (first.size() != second.size() || (!ignoreRef && first.first().ref() != second.first().ref()))
        return false;
    // All links of a chain share the one reference, which need not be compared again for each.
    return std::equal(first.begin(), first.end(), second.begin(), [=](VURL left, VURL right) {
        left.setRef({});
        right.setRef({});
        return left.cmp(right, ignoreTrailingSlash);
    });
}

VURL::List::List(const QStringList& texts)
{
    for (const QString& text : texts)
        emplace_back(text);
}

QStringList VURL::List::toStringList() const
{
    QStringList texts;
    for (const VURL& url : *this)
        texts.append(url.url());
    return texts;
}

QDataStream& operator<<(QDataStream& stream, const VURL& url)
{
    return stream << url.m_protocol << url.m_user << url.m_pass << url.m_host << url.m_path << url.m_encodedPath
                  << url.m_query << url.m_ref << static_cast<qint8>(url.m_malformed) << url.m_port;
}

QDataStream& operator>>(QDataStream& stream, VURL& url)
{
    qint8 malformed = 0;
    stream >> url.m_protocol >> url.m_user >> url.m_pass >> url.m_host >> url.m_path >> url.m_encodedPath >> url.m_query
        >> url.m_ref >> malformed >> url.m_port;
    url.m_malformed = malformed != 0 || stream.status() != QDataStream::Ok;
    if (url.m_query.isEmpty())
        url.m_query = QString();
    return stream;
}
