/*
 * Gathers the bytes of style sheets and scripts and decodes them in one go when the load ends. The
 * codec comes from the first source that yields one: a byte-order mark, the reply's charset, a
 * sheet's `@charset` rule, then the requester's hint. Clients that are waiting by then get the
 * result from complete(), and later ones from clientAdded(); m_loading decides between the two.
 */
#include "mirel/loader/cachedtext.h"

#include "dropin/vglobal.h"
#include "vylcore/vcharsets.h"

#include <QTextCodec>

#include <memory>

using namespace Qt::StringLiterals;

namespace mirel {
namespace {

struct ByteOrderMark {
    QByteArrayView bytes;
    const char* codec;
};

constexpr ByteOrderMark byteOrderMarks[] = {
    { "\xEF\xBB\xBF", "UTF-8" },
    { "\xFF\xFE", "UTF-16LE" },
    { "\xFE\xFF", "UTF-16BE" },
};

// An empty name gives null whatever the service reports, so that chooseCodec() goes on to its next
// source.
QTextCodec* knownCodec(const QString& name)
{
    bool known = false;
    QTextCodec* codec = VGlobal::charsets()->codecForName(name, known);
    return known && !name.isEmpty() ? codec : nullptr;
}

// The encoding that a sheet names in the `@charset "NAME";` that begins its bytes, when the charset service knows it
// and it reads that rule as the rule itself (a name that needs other bytes for the rule cannot be the sheet's).
QTextCodec* charsetRuleCodec(QByteArrayView bytes)
{
    constexpr QByteArrayView opening = "@charset \"";
    if (!bytes.startsWith(opening))
        return nullptr;
    // For `@charset "utf-8";` the quote is at 15, the name is the 5 bytes from 10, and the rule is
    // the first 17 bytes.
    const qsizetype quote = bytes.indexOf('"', opening.size());
    if (quote < 0 || !bytes.sliced(quote).startsWith("\";"))
        return nullptr;
    const QByteArrayView rule = bytes.first(quote + 2);
    QTextCodec* codec = knownCodec(QString::fromLatin1(bytes.sliced(opening.size(), quote - opening.size())));
    const std::unique_ptr<QTextDecoder> decoder(codec ? codec->makeDecoder(QTextCodec::IgnoreHeader) : nullptr);
    // A UTF-16 name fails here: its decoder pairs up the rule's single bytes into other
    // characters.
    return decoder && decoder->toUnicode(rule.data(), int(rule.size())) == QString::fromLatin1(rule) ? codec : nullptr;
}

// An unknown or empty hint means the locale's charset.
QTextCodec* hintCodec(const QString& hint)
{
    QTextCodec* codec = knownCodec(hint);
    return codec ? codec : VGlobal::charsets()->codecForName(QString());
}

} // namespace

CachedText::CachedText(const DOM::DOMString& url, Type type, bool reload, int expireDate, const QString& hint)
    : CachedObject(url, type, Loading, reload, expireDate)
    , m_hintCodec(hintCodec(hint))
{
}

void CachedText::data(const QByteArray& allBytesSoFar, bool eof)
{
    if (!eof)
        return;
    // The size counts the bytes received, not the decoded text. The status is still Loading, so
    // finish() is what later weighs it against the cacheable limit.
    setSize(allBytesSoFar.size());
    qsizetype markSize = 0;
    m_codec = chooseCodec(allBytesSoFar, markSize);
    // The mark, if any, is skipped here; one that follows it is text.
    const std::unique_ptr<QTextDecoder> decoder(m_codec->makeDecoder(QTextCodec::IgnoreHeader));
    m_text = decoder->toUnicode(allBytesSoFar.constData() + markSize, int(allBytesSoFar.size() - markSize));
    complete();
}

QTextCodec* CachedText::chooseCodec(const QByteArray& bytes, qsizetype& markSize)
{
    for (const auto& [mark, name] : byteOrderMarks) {
        if (bytes.startsWith(mark)) {
            markSize = mark.size();
            return QTextCodec::codecForName(name);
        }
    }
    if (QTextCodec* codec = knownCodec(m_responseCharset))
        return codec;
    if (type() == StyleSheet) {
        if (QTextCodec* codec = charsetRuleCodec(bytes))
            return codec;
    }
    m_hintUsed = true;
    return m_hintCodec;
}

// The bytes that came are dropped undecoded, but the clients are still told, so that none waits
// for ever.
void CachedText::error(int, const QString&, const QByteArray&)
{
    complete();
}

QString CachedText::encoding() const
{
    return m_codec ? QString::fromLatin1(m_codec->name()) : QString();
}

// Text whose codec came from its own bytes or reply suits every hint. Before decoding, or after a
// failure, the hints must resolve to the same codec.
bool CachedText::servesHint(const QString& hint) const
{
    return (m_codec && !m_hintUsed) || hintCodec(hint) == m_hintCodec;
}

void CachedText::complete()
{
    // Cleared before the callbacks: a client that one of them adds is not in the snapshot being
    // walked, and gets its text from clientAdded() instead.
    m_loading = false;
    forEachClient([this](CachedObjectClient* client) { deliverTo(client); });
}

void CachedText::clientAdded(CachedObjectClient* client)
{
    if (!m_loading)
        deliverTo(client);
}

CachedCSSStyleSheet::CachedCSSStyleSheet(const DOM::DOMString& url, bool reload, int expireDate, const QString& hint)
    : CachedText(url, staticType, reload, expireDate, hint)
{
    setAccept(u"text/css"_s);
}

CachedScript::CachedScript(const DOM::DOMString& url, bool reload, int expireDate, const QString& hint)
    : CachedText(url, staticType, reload, expireDate, hint)
{
    setAccept(u"application/x-javascript"_s);
}

} // namespace mirel
