#include "mirel/css/cssparser.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssimportruleimpl.h"
#include "mirel/css/cssscanner.h"
#include "mirel/css/cssstyleruleimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/selectorparser.h"
#include "mirel/css/valueparser.h"

#include <algorithm>

using namespace DOM;

namespace mirel {

namespace {

// A later entry replaces an earlier one of its property, unless only the earlier one is important.
void mergeEntry(CSSPropertyList& entries, CSSPropertyEntry entry)
{
    const auto earlier = std::ranges::find(entries, entry.id, &CSSPropertyEntry::id);
    if (earlier != entries.end()) {
        if (earlier->important && !entry.important)
            return;
        entries.erase(earlier);
    }
    entries.push_back(std::move(entry));
}

void parseProperty(QStringView text, const StyleBaseImpl& context, CSSPropertyList& entries)
{
    text = skipSpace(text);
    const qsizetype colon = findDelimiter(text, u":");
    if (colon == text.size())
        return;
    const QStringView name = text.first(findDelimiter(text, u": "));
    const CSSProperty property = getPropertyID(name.contains(u'\\') ? unescape(name).toLower() : name);
    if (property == CSSProperty::Invalid)
        return;

    const QStringView value = text.sliced(colon + 1);
    const qsizetype bang = findDelimiter(value, u"!");
    const bool important = bang < value.size();
    if (important && trimSpace(value.sliced(bang + 1)) != u"important")
        return;

    const ValueParser::Options options { .strict = context.strictParsing(), .important = important };
    for (CSSPropertyEntry& entry : ValueParser::parse(property, value.first(bang), context, options))
        mergeEntry(entries, std::move(entry));
}

} // namespace

CSSPropertyList parseProperties(QStringView text, const StyleBaseImpl& context)
{
    CSSPropertyList entries;
    for (const QStringView declaration : splitAt(text, u';'))
        parseProperty(declaration, context, entries);
    return entries;
}

CSSParser::CSSParser(CSSStyleSheetImpl& sheet, QStringView text)
    : m_sheet(sheet)
    , m_text(preprocess(text, CSSText::Sheet))
    , m_rest(m_text)
{
    skipSpaceAndMarkers();
}

Ref<CSSRuleImpl> CSSParser::parseRule()
{
    Ref<CSSRuleImpl> rule = m_rest.startsWith(u'@') ? parseAtRule() : parseStyleRule();
    skipSpaceAndMarkers();
    return rule;
}

// Every at-rule ends at its ";" or with its block. Only imports have an effect.
Ref<CSSRuleImpl> CSSParser::parseAtRule()
{
    // An "@" without a name begins no at-rule but a statement that is malformed, which ends only with its block.
    if (!startsIdentifier(m_rest.sliced(1))) {
        if (!takeUpTo(u"{").delimiter.isNull())
            takeUpTo(u"}");
        return nullptr;
    }
    const Piece prelude = takeUpTo(u";{");
    if (prelude.delimiter.isNull() || (prelude.delimiter == u'{' && takeUpTo(u"}").delimiter.isNull()))
        return nullptr;
    const auto endsKeyword = [](QChar c) { return c == u' ' || c == u'"' || c == u'\''; };
    const QStringView keyword(prelude.text.begin(), std::ranges::find_if(prelude.text, endsKeyword));
    if (keyword.compare(u"@import", Qt::CaseInsensitive) != 0)
        return nullptr;
    return parseImport(skipSpace(prelude.text.sliced(keyword.size())));
}

Ref<CSSRuleImpl> CSSParser::parseImport(QStringView prelude)
{
    const qsizetype urlEnd = findDelimiter(prelude, u" ");
    const QStringView media = trimSpace(prelude.sliced(urlEnd));
    const bool forScreen = media.isEmpty() || media.contains(u"all") || media.contains(u"screen");
    if (prelude.isEmpty() || !forScreen || !m_sheet.acceptsImports())
        return nullptr;
    return makeRef<CSSImportRuleImpl>(&m_sheet, parseURL(prelude.first(urlEnd).toString()));
}

Ref<CSSRuleImpl> CSSParser::parseStyleRule()
{
    const Piece selectorText = takeUpTo(u"{");
    const Piece block = takeUpTo(u"}");
    if (block.delimiter.isNull())
        return nullptr;
    CSSSelectorList selectors = parseSelector(selectorText.text, m_sheet.document());
    CSSPropertyList entries = parseProperties(block.text, m_sheet);
    if (selectors.empty() || entries.empty())
        return nullptr;
    return makeRef<CSSStyleRuleImpl>(&m_sheet, std::move(selectors), std::move(entries));
}

CSSParser::Piece CSSParser::takeUpTo(QStringView delimiters)
{
    const qsizetype end = findDelimiter(m_rest, delimiters);
    const Piece piece { m_rest.first(end), end < m_rest.size() ? m_rest[end] : QChar() };
    m_rest = m_rest.mid(end + 1);
    return piece;
}

// The markers of an HTML comment hide a STYLE element's text from browsers without CSS.
void CSSParser::skipSpaceAndMarkers()
{
    for (;;) {
        m_rest = skipSpace(m_rest);
        if (m_rest.startsWith(u"<!--"))
            m_rest = m_rest.sliced(4);
        else if (m_rest.startsWith(u"-->"))
            m_rest = m_rest.sliced(3);
        else
            return;
    }
}

} // namespace mirel
