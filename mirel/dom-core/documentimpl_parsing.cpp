// The life of a document's tokenizer, and the parse mode that its document type declaration asks for.
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/tokenizer.h"
#include "mirel/html/xmltokenizer.h"
#include "mirel/limits.h"
#include "mirel/rendering/renderroot.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

using ParseMode = DocumentImpl::ParseMode;

// What the quoted identifiers of a declaration say. A later one overrides an earlier one.
struct Identifiers {
    enum class Language { Unknown, Html, Xhtml };

    ParseMode system = ParseMode::Unknown;
    ParseMode publicId = ParseMode::Unknown;
    Language language = Language::Unknown;
};

// The text from the word's first occurrence on; empty if there is none.
QStringView from(QStringView text, QLatin1StringView word)
{
    const qsizetype position = text.indexOf(word, 0, Qt::CaseInsensitive);
    return position < 0 ? QStringView() : text.sliced(position);
}

bool mentions(QStringView text, QLatin1StringView word)
{
    return text.contains(word, Qt::CaseInsensitive);
}

bool isTransitional(QStringView text)
{
    constexpr QLatin1StringView words[]
        = { "TRANSITIONAL"_L1, "LOOSE"_L1, "FRAMESET"_L1, "LATIN1"_L1, "SYMBOLS"_L1, "SPECIAL"_L1 };
    return std::any_of(std::begin(words), std::end(words), [text](auto word) { return mentions(text, word); });
}

void readSystemIdentifier(QStringView literal, Identifiers& found)
{
    const QStringView address = from(literal, "http://www.w3.org/tr/"_L1);
    if (mentions(address, "strict.dtd"_L1))
        found.system = ParseMode::Strict;
    else if (isTransitional(address))
        found.system = ParseMode::Transitional;
}

// The text from the first digit of the HTML version on.
QStringView htmlVersion(QStringView description)
{
    const QStringView name = from(description, mentions(description, "html"_L1) ? "html"_L1 : "hypertext markup"_L1);
    const auto digit = std::find_if(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return name.sliced(digit - name.begin());
}

void readPublicIdentifier(QStringView literal, Identifiers& found)
{
    const QStringView description = from(literal, "//dtd"_L1).mid("//dtd "_L1.size());
    const QStringView version = htmlVersion(description);
    if (mentions(description, "xhtml"_L1)) {
        found.language = Identifiers::Language::Xhtml;
    } else if (description.contains("15445:1999"_L1)) {
        found.language = Identifiers::Language::Html;
        found.publicId = ParseMode::Strict;
    } else if (!version.isEmpty() && version.front() > u'3') {
        found.language = Identifiers::Language::Html;
        found.publicId = isTransitional(version) ? ParseMode::Transitional : ParseMode::Strict;
    }
}

ParseMode modeFor(const Identifiers& found)
{
    if (found.language == Identifiers::Language::Xhtml)
        return ParseMode::Strict;
    if (found.system == found.publicId)
        return found.system;
    if (found.system == ParseMode::Strict && found.publicId == ParseMode::Transitional)
        return ParseMode::Strict;
    return ParseMode::Compat;
}

bool isMarkupSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Through the '>' of the doctype, or of the first tag when no doctype comes before it: a doctype further on does not
// count. Where the characters that count reach the bound, the text is cut there. -1 while the text ends before that;
// `scan` then tells where to go on once more text has come.
qsizetype modeDecidingLength(QStringView text, DocumentImpl::ParseModeScan& scan)
{
    constexpr qsizetype doctypeTagLength = 9; // "<!doctype"
    constexpr qsizetype bound = DocumentImpl::parseModeTextLength;
    for (;;) {
        if (scan.searched <= scan.at) { // Text before the next markup.
            for (; scan.at < text.size() && text[scan.at] != u'<'; ++scan.at) {
                if (!isMarkupSpace(text[scan.at]) && ++scan.counted >= bound)
                    return scan.at + 1;
            }
            scan.searched = scan.at;
        }
        const qsizetype open = scan.at;
        if (text.size() - open < doctypeTagLength)
            return -1;
        const QStringView rest = text.sliced(open);
        const bool comment = rest.startsWith(u"<!--");
        const bool passedOver
            = comment || rest[1] == u'?' || (rest[1] == u'!' && !rest.startsWith(u"<!doctype", Qt::CaseInsensitive));
        const QStringView end = comment ? u"-->" : u">";
        const qsizetype from = std::max(scan.searched, open + (comment ? 4 : 1));
        const qsizetype found = text.indexOf(end, from);
        if (found < 0) {
            scan.searched = std::max(from, text.size() - end.size() + 1);
            if (!passedOver && scan.counted + (text.size() - open) >= bound)
                return open + (bound - scan.counted);
            return -1;
        }
        const qsizetype close = found + end.size();
        if (!passedOver)
            return scan.counted + (close - open) > bound ? open + (bound - scan.counted) : close;
        scan.at = close;
        scan.searched = close;
    }
}

ParseMode parseModeOf(QStringView text)
{
    DocumentImpl::ParseModeScan scan;
    if (const qsizetype length = modeDecidingLength(text, scan); length >= 0)
        text = text.first(length);
    // Not in the comments before it, which may quote another.
    const qsizetype doctype = text.indexOf("!doctype"_L1, std::min(scan.at, text.size()), Qt::CaseInsensitive);
    const qsizetype open = text.indexOf(u'<', std::max<qsizetype>(doctype - 2, 0));
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
    if (close < 0)
        return ParseMode::Compat;
    if (doctype < 0)
        return ParseMode::Unknown;

    Identifiers found;
    const QList<QStringView> pieces = text.sliced(open, close - open).split(u'"');
    for (qsizetype quoted = 1; quoted < pieces.size(); quoted += 2) {
        readSystemIdentifier(pieces[quoted], found);
        readPublicIdentifier(pieces[quoted], found);
    }
    return modeFor(found);
}

} // namespace

void DocumentImpl::open()
{
    const Ref self(this);
    clear();
    discardTokenizer(); // An unload handler of a frame may have opened the document meanwhile.
    m_tokenizer = createTokenizer();
    connect(m_tokenizer.get(), &mirel::Tokenizer::finishedParsing, this, &DocumentImpl::slotFinishedParsing);
    m_tokenizer->begin();
}

void DocumentImpl::write(const DOMString& text)
{
    write(text.string());
}

void DocumentImpl::write(const QString& text)
{
    const Ref self(this);
    if (m_tokenizer)
        m_tokenizer->write(text, false);
}

void DocumentImpl::writeln(const DOMString& text)
{
    const Ref self(this);
    write(text);
    write(u"\n"_s);
}

namespace {

DocumentImpl::ScriptWeigher scriptWeigher = nullptr;

} // namespace

void DocumentImpl::setScriptWeigher(ScriptWeigher weigher)
{
    scriptWeigher = weigher;
}

void DocumentImpl::giveBackScriptText(const NodeImpl& node)
{
    if (scriptWeigher && !m_beingDestroyed)
        m_scriptText = std::max<qsizetype>(0, m_scriptText - scriptWeigher(&node));
}

bool DocumentImpl::admitScriptText(qsizetype added, qsizetype replaced, qsizetype others)
{
    const qsizetype givenBack = std::clamp<qsizetype>(replaced, 0, m_scriptText);
    const qsizetype kept = m_scriptText - givenBack;
    // A change that does not grow the page passes even where the page holds more than its share.
    if (added > givenBack && kept + added + others > mirel::maxScriptText)
        return false;
    m_scriptText = kept + added;
    return true;
}

void DocumentImpl::finishParsing()
{
    const Ref self(this);
    if (m_tokenizer)
        m_tokenizer->finish();
}

void DocumentImpl::close()
{
    const Ref self(this);
    discardTokenizer();
    for (mirel::RenderObject* open = renderer(); open; open = open->lastChild())
        open->setParsing(false);
    if (renderer())
        renderer()->close();
}

void DocumentImpl::clear()
{
    const Ref self(this);
    discardTokenizer();
    removeChildren();
}

void DocumentImpl::slotFinishedParsing()
{
    const Ref self(this);
    Q_EMIT finishedParsing();
}

std::unique_ptr<mirel::Tokenizer> DocumentImpl::createTokenizer()
{
    return std::make_unique<mirel::XMLTokenizer>(docPtr());
}

// The tokenizer may be the caller, so it chooses the moment of its deletion itself.
void DocumentImpl::discardTokenizer()
{
    if (m_tokenizer)
        m_tokenizer.release()->dispose();
}

void DocumentImpl::setParseMode(ParseMode mode)
{
    if (mode == m_parseMode)
        return;
    m_parseMode = mode;
    createSelector();
}

void DocumentImpl::determineParseMode(const QString& text)
{
    setParseMode(parseModeOf(text));
}

bool DocumentImpl::decidesParseMode(const QString& text, ParseModeScan& scan)
{
    return modeDecidingLength(text, scan) >= 0;
}

} // namespace DOM
