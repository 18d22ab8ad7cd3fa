#include "mirel/html/htmltokenizer.h"

#include "mirel/css/csshelper.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/mirel_part.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace mirel {

namespace {

constexpr QLatin1StringView scriptLanguages[] = { "javascript"_L1, "ecmascript"_L1, "livescript"_L1, "jscript"_L1 };

// Takes the value of LANGUAGE or TYPE. A script that has neither is JavaScript.
bool isJavaScript(const DOM::DOMString& language)
{
    return language.isNull() || std::ranges::any_of(scriptLanguages, [&](QLatin1StringView name) {
        return language.view().contains(name, Qt::CaseInsensitive);
    });
}

} // namespace

HTMLTokenizer::HTMLTokenizer(DOM::DocumentPtr* document)
    : m_parser(document)
    , m_runsScripts(true)
{
}

HTMLTokenizer::HTMLTokenizer(DOM::DocumentFragmentImpl* fragment, TagId context, int height)
    : m_parser(fragment, context, height)
    , m_runsScripts(false)
{
    m_scanner.startContentOf(context);
}

void HTMLTokenizer::begin()
{
    m_active = true;
}

void HTMLTokenizer::write(const QString& text, bool appendData)
{
    if (!m_active || text.isEmpty())
        return;

    // What a timer or another page writes while the page's last piece has cut a token waits for that token; a token
    // that the writer's own text left open goes on with what it writes next.
    if (appendData) {
        m_insertionPoints.front().segments.push_back({ text, 0, 0, true });
        resume();
    } else if (m_scanning || (!isExecutingScript() && m_pageScannedLast && !m_scanner.isBetweenTokens())) {
        if (m_level < maxScriptLevel)
            m_handlerText.push_back({ text, 0, m_level + 1 });
    } else {
        InsertionPoint& point = m_insertionPoints.back();
        point.segments.push_back({ text, 0, point.level });
        pump();
    }
}

void HTMLTokenizer::finish()
{
    m_inputEnded = true;
    if (m_active)
        resume();
    else
        end();
}

void HTMLTokenizer::end()
{
    const CallScope scope(*this);
    const Ref document(m_parser.doc());
    const bool wasActive = m_active;
    reset();
    if (wasActive && document) {
        m_scanner.flush();
        m_parser.freeBlock();
    }
    if (!std::exchange(m_announcedEnd, true))
        emit finishedParsing();
}

void HTMLTokenizer::setOnHold(bool onHold)
{
    m_onHold = onHold;
    resume();
}

void HTMLTokenizer::flush()
{
    const Ref document(m_parser.doc());
    if (!m_active || isRunning() || !document)
        return;
    const CallScope scope(*this);
    m_scanner.flush();
}

void HTMLTokenizer::passLines()
{
    const Ref document(m_parser.doc());
    if (!m_active || isRunning() || !document)
        return;
    const CallScope scope(*this);
    m_scanner.handOverLines();
}

void HTMLTokenizer::reset()
{
    m_active = false;
    m_externalScript.cancel();
}

void HTMLTokenizer::stop()
{
    reset();
    m_parser.stop();
}

bool HTMLTokenizer::canProceed() const
{
    return m_active && !m_onHold && !m_externalScript.isLoading();
}

// What arrives during a script, from the event loop of its dialog, waits until that script has returned.
void HTMLTokenizer::resume()
{
    if (!isExecutingScript() && !m_scanning)
        pump();
}

void HTMLTokenizer::pump()
{
    const CallScope scope(*this);
    const Ref document(m_parser.doc());
    while (document && canProceed()) {
        if (advance())
            continue;
        if (isExecutingScript() || !m_inputEnded)
            return;
        if (recoverAtEnd())
            continue;
        if (m_handlerText.empty())
            return end();
        // The page ended in a token that never comes to an end: it is over now, and the text written meanwhile follows.
        m_scanner.flush();
    }
}

// Does the one thing that comes next in the page. False when there is nothing.
bool HTMLTokenizer::advance()
{
    // Text written while a token was cut goes in before the script of that token runs, so that the script's own
    // writes come first.
    if (m_externalScript.hasArrived())
        runScript(m_externalScript.takeSource());
    else if (!m_handlerText.empty() && m_scanner.isBetweenTokens())
        insertFirst(std::exchange(m_handlerText, {}));
    else if (m_scanner.hasScript())
        handleScript(m_scanner.takeScript());
    else if (!m_insertionPoints.back().segments.empty())
        scanSegment();
    else
        return false;
    return true;
}

void HTMLTokenizer::scanSegment()
{
    const QScopedValueRollback scanning(m_scanning, true);
    std::deque<Segment>& segments = m_insertionPoints.back().segments;
    Segment& segment = segments.front(); // Stays in place: during the scan, segments are only appended.
    m_level = segment.level;
    m_pageScannedLast = segment.fromPage;

    const QStringView text = segment.text;
    HTMLScanner::Input input(text.utf16(), size_t(text.size()));
    input.remove_prefix(segment.position);
    while (!input.empty()) {
        m_scanner.step(input);
        if (m_scanner.hasScript() || !m_handlerText.empty() || !canProceed())
            break;
    }

    segment.position = size_t(text.size()) - input.size();
    if (input.empty())
        segments.pop_front();
}

bool HTMLTokenizer::recoverAtEnd()
{
    const QScopedValueRollback scanning(m_scanning, true);
    const std::optional<QString> rest = m_scanner.recover();
    if (rest) {
        // What was written while the comment or script was open follows the text that it held.
        insertFirst(std::exchange(m_handlerText, {}));
        m_insertionPoints.back().segments.push_front({ *rest, 0, m_level, m_pageScannedLast });
    }
    return rest.has_value();
}

void HTMLTokenizer::insertFirst(std::deque<Segment> segments)
{
    std::move(segments.rbegin(), segments.rend(), std::front_inserter(m_insertionPoints.back().segments));
}

MirelPart* HTMLTokenizer::scriptingPart() const
{
    MirelPart* part = m_runsScripts ? m_parser.doc()->part() : nullptr;
    return part && part->jScriptEnabled() ? part : nullptr;
}

void HTMLTokenizer::handleScript(const HTMLScanner::Script& script)
{
    const MirelPart* part = scriptingPart();
    if (!part || m_parser.skipMode() || m_level >= maxScriptLevel)
        return;

    // A part that is confined to local files heeds neither SRC nor LANGUAGE.
    const Token& tag = script.startTag;
    const bool confined = part->onlyLocalReferences();
    const DOM::DOMString language = confined ? DOM::DOMString() : tag.attribute(AttrId::Language);
    if (!isJavaScript(language.isNull() ? tag.attribute(AttrId::Type) : language))
        return;

    const DOM::DOMString url = confined ? DOM::DOMString() : parseURL(tag.attribute(AttrId::Src));
    if (url.isEmpty())
        runScript(script.code);
    else
        m_externalScript.start(*m_parser.doc(), url, tag.attribute(AttrId::Charset).string().trimmed());
}

// What the script writes is parsed at once if it can be, and otherwise goes before everything that was waiting.
void HTMLTokenizer::runScript(const QString& code)
{
    MirelPart* part = scriptingPart();
    if (!part)
        return;

    m_insertionPoints.push_back({ {}, m_level + 1 });
    part->executeScript(code);
    std::deque<Segment> unparsed = std::move(m_insertionPoints.back().segments);
    m_insertionPoints.pop_back();
    insertFirst(std::move(unparsed));
}

} // namespace mirel
