// The path operations of VURL, and chains of URLs nested through their references.
#include "vylcore/vurl.h"

#include "vylcore/urltext.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace UrlText;

namespace {

constexpr QStringView subURLSchemes[] = { u"gzip:", u"bzip:", u"bzip2:", u"tar:" };

bool startsSubURL(QStringView ref)
{
    return std::any_of(std::begin(subURLSchemes), std::end(subURLSchemes),
        [ref](QStringView scheme) { return ref.startsWith(scheme); });
}

// Parses the URL that a reference begins with, and leaves that URL's own reference behind.
// Reading no further than the next "#" keeps a long chain linear.
VURL takeSubURL(QStringView& ref)
{
    const qsizetype hash = ref.indexOf(u'#');
    const bool isOpaque = !ref.sliced(schemeLength(ref)).startsWith(":/"_L1);
    if (hash >= 0 && !isOpaque) {
        VURL url(ref.first(hash + 1).toString());
        if (url.isValid()) {
            ref = ref.sliced(hash + 1);
            return url;
        }
    }
    VURL url(ref.toString());
    ref = {};
    return url;
}

QStringView withoutLeadingSlashes(QStringView text)
{
    while (text.startsWith(u'/'))
        text = text.sliced(1);
    return text;
}

// The segments of a path, with escaped "." and ".." segments of an encoded one unescaped.
QStringList segmentsOf(const QString& path, bool encoded, bool& hasDots)
{
    QStringList segments = path.split(u'/');
    for (QString& segment : segments) {
        if (encoded && segment.size() <= 6 && segment.contains(u'%')) {
            if (const QString plain = QString(segment).replace("%2e"_L1, "."_L1, Qt::CaseInsensitive);
                plain == "."_L1 || plain == ".."_L1)
                segment = plain;
        }
        hasDots = hasDots || segment == "."_L1 || segment == ".."_L1;
    }
    return segments;
}

} // namespace

void VURL::cleanPath(bool cleanSeparators)
{
    // An escaped "/" separates nothing, so the encoded form decides what the segments are.
    if (m_encodedPath.isEmpty())
        m_path = cleanedPath(m_path, cleanSeparators);
    else if (const QString cleaned = cleanedPath(m_encodedPath, cleanSeparators); cleaned != m_encodedPath)
        setEncodedPath(cleaned, 0);
}

void VURL::removeDotSegments()
{
    // Only the encoded form can hold an escape; in the decoded one, "%" is a character of a name.
    const bool encoded = !m_encodedPath.isEmpty();
    const QString& given = encoded ? m_encodedPath : m_path;
    bool hasDots = false;
    QStringList segments = segmentsOf(given, encoded, hasDots);
    // Many servers take an escaped "/" for a separator and others do not, so a path that holds one and dot segments
    // leads to different places. With every escaped "/" taken as one, it leads to the same place on every server.
    if (encoded && given.contains("%2f"_L1, Qt::CaseInsensitive)) {
        bool separatesDots = false;
        QStringList separated
            = segmentsOf(QString(given).replace("%2f"_L1, "/"_L1, Qt::CaseInsensitive), true, separatesDots);
        if (separatesDots) {
            segments = std::move(separated);
            hasDots = true;
        }
    }
    if (!hasDots || !segments.first().isEmpty())
        return;
    QString path = segments.join(u'/');
    // "/a/b/.." names the directory "/a/".
    if (segments.last() == "."_L1 || segments.last() == ".."_L1)
        path += u'/';
    if (encoded)
        setEncodedPath(cleanedPath(path, false), 0);
    else
        m_path = cleanedPath(path, false);
}

QString VURL::fileName(bool ignoreTrailingSlash) const
{
    QStringView name = m_path;
    while (ignoreTrailingSlash && name.endsWith(u'/'))
        name.chop(1);
    name = name.sliced(name.lastIndexOf(u'/') + 1);
    return name.isEmpty() ? QString() : name.toString();
}

void VURL::setFileName(const QString& name)
{
    const qsizetype slash = m_path.lastIndexOf(u'/');
    QString newPath = slash < 0 ? u"/"_s : m_path.first(slash + 1);
    newPath += withoutLeadingSlashes(name);
    m_ref.clear();
    setPath(newPath);
    cleanPath();
}

void VURL::addPath(const QString& text)
{
    m_encodedPath.clear();
    if (m_path.endsWith(u'/'))
        m_path += withoutLeadingSlashes(text);
    else if (!hasPath() || text.isEmpty() || text.startsWith(u'/'))
        m_path += text;
    else
        m_path += u'/' + text;
}

QString VURL::directory(bool stripSlashFromResult, bool ignoreTrailingSlash) const
{
    const QString text = path(ignoreTrailingSlash ? TrailingSlash::Remove : TrailingSlash::Keep);
    const qsizetype slash = text.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return text.first(stripSlashFromResult && slash > 0 ? slash : slash + 1);
}

bool VURL::cd(const QString& dir)
{
    if (dir.isEmpty() || m_malformed)
        return false;
    if (hasSubURL()) {
        List chain = split(*this);
        chain.last().cd(dir);
        *this = join(chain);
        return true;
    }

    if (dir.startsWith(u'/'))
        setPath(dir);
    else if (dir.startsWith(u'~') && m_protocol == "file"_L1)
        setPath(QDir::homePath() + u'/' + dir.sliced(1));
    else
        setPath(cleanedPath(QString(path(TrailingSlash::Add) + dir), true));
    m_ref.clear();
    m_query.clear();
    return true;
}

VURL VURL::upURL() const
{
    List chain = split(*this);
    while (true) {
        const QString before = chain.last().path();
        chain.last().cd(u"../"_s);
        if (chain.size() == 1 || chain.last().path() != before)
            return join(chain);
        chain.removeLast();
    }
}

bool VURL::hasSubURL() const
{
    return isValid() && !m_protocol.isEmpty() && startsSubURL(m_ref);
}

VURL::List VURL::split(const VURL& url)
{
    List chain { url };
    if (!url.hasSubURL())
        return chain;
    QStringView ref = url.m_ref;
    while (startsSubURL(ref))
        chain.append(takeSubURL(ref));
    const QString innermostRef = ref.toString();
    for (VURL& link : chain)
        link.m_ref = innermostRef;
    return chain;
}

VURL::List VURL::split(const QString& text)
{
    return split(VURL(text));
}

VURL VURL::join(const List& chain)
{
    if (chain.size() <= 1)
        return chain.value(0);
    QString ref;
    for (VURL link : chain.sliced(1, chain.size() - 2)) {
        link.m_ref.clear();
        ref += link.url() + u'#';
    }
    VURL result = chain.first();
    result.m_ref = ref + chain.last().url();
    return result;
}

QString VURL::htmlRef() const
{
    return decode(hasSubURL() ? split(*this).last().m_ref : m_ref, 0);
}

void VURL::setHTMLRef(const QString& decodedRef)
{
    setEncodedHTMLRef(encode(decodedRef, true, 0));
}

void VURL::setEncodedHTMLRef(const QString& encodedRef)
{
    List chain = split(*this);
    chain.last().m_ref = encodedRef;
    *this = join(chain);
}

bool VURL::hasHTMLRef() const
{
    return hasSubURL() ? split(*this).last().hasRef() : hasRef();
}
