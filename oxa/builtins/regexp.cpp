#include "oxa/builtins/regexp.h"

#include "oxa/builtins/patterntranslator.h"
#include "oxa/object.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace Oxa {

using namespace Qt::StringLiterals;

namespace {

// The matcher cannot be interrupted, and its step limit holds for one starting position only. So the expression is
// anchored and walks over this many positions itself, and the run limit is checked between such windows.
constexpr int windowSize = 256;

constexpr size_t maxCachedPatterns = 64;
constexpr int maxPatternSize = 1 << 16;
constexpr size_t estimatedBytesPerPattern = 4096;

QRegularExpression::PatternOptions optionsFor(RegExp::Flags flags)
{
    return flags.ignoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption;
}

// The text as the matcher must see it. The last one is remembered, since it is often searched piece by piece.
const QString& matcherText(const UString& subject)
{
    static UString lastSubject;
    static QString text = u""_s;
    if (subject.data() == lastSubject.data() && subject.size() == lastSubject.size())
        return text;

    lastSubject = subject;
    text = subject.isEmpty() ? u""_s : QString::fromRawData(subject.qconststring().data(), subject.size());
    if (std::ranges::any_of(subject.view(), [](UChar unit) { return QChar::isSurrogate(unit); })) {
        for (QChar& unit : text)
            unit = PatternTranslator::matcherUnit(unit.unicode());
    }
    return text;
}

} // namespace

std::shared_ptr<const RegExp> RegExp::compile(const UString& pattern, Flags flags)
{
    static std::map<std::tuple<std::u16string_view, bool, bool>, std::shared_ptr<const RegExp>> cache;
    const auto key = std::tuple(pattern.view(), flags.ignoreCase, flags.multiline); // The RegExp shares these units.
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;

    if (!Collector::admit(estimatedBytesPerPattern))
        return nullptr;
    auto compiled = std::make_shared<const RegExp>(pattern, flags);
    if (!compiled->isValid()) {
        Error::create(SyntaxError, "Invalid regular expression");
        return nullptr;
    }
    if (cache.size() == maxCachedPatterns)
        cache.clear();
    cache.emplace(key, compiled);
    return compiled;
}

RegExp::RegExp(const UString& pattern, Flags flags)
    : m_pattern(pattern)
    , m_flags(flags)
{
    if (pattern.size() > maxPatternSize)
        return;
    if (const std::optional<QString> translated = PatternTranslator::translate(pattern.view(), flags.multiline)) {
        const QString windowed = uR"(\G(?s:.{0,%1}?)\K(?:%2))"_s.arg(QString::number(windowSize - 1), *translated);
        m_expression = QRegularExpression(windowed, optionsFor(flags));
        m_isValid = m_expression.isValid();
    }
}

std::optional<RegExp::Match> RegExp::match(const UString& subject, int offset) const
{
    const QString& text = matcherText(subject);
    for (offset = std::max(offset, 0); offset <= subject.size(); offset += windowSize) {
        if (subject.size() > windowSize)
            Runtime::requestCheckpoint();
        if (!Runtime::mayContinue())
            break;
        const QRegularExpressionMatch found = searchWindow(text, offset);
        if (found.hasMatch())
            return Match { int(found.capturedStart()), int(found.capturedEnd()) };
        if (!found.isValid())
            Error::create(RangeError, "Regular expression too complex");
    }
    return std::nullopt;
}

QRegularExpressionMatch RegExp::searchWindow(const QString& subject, int offset) const
{
    const auto search = [&](const QRegularExpression& expression) {
        return expression.match(
            subject, offset, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    };
    if (QRegularExpressionMatch found = search(m_expression); found.isValid())
        return found;

    // Machine code has a small stack, which a group repeated some thousand times fills. The interpreter uses the heap.
    Runtime::requestCheckpoint();
    if (!m_heapExpression)
        m_heapExpression.emplace("(*NO_JIT)(*LIMIT_HEAP=131072)"_L1 + m_expression.pattern(), optionsFor(m_flags));
    return search(*m_heapExpression);
}

} // namespace Oxa
