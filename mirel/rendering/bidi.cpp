/*
 * Puts the runs of a line into visual order by the Unicode bidirectional algorithm. Each position
 * of the line becomes a unit with a class and an embedding level; the weak and neutral rules then
 * reduce the classes until they yield final levels, at which the runs are split and reversed. The
 * open embeddings, the last strong class and the last level outlive a line, so one resolver serves
 * one paragraph and must get its lines in logical order.
 */
#include "mirel/rendering/bidi.h"

#include "mirel/rendering/rendertext.h"

#include <algorithm>
#include <utility>

namespace mirel {

namespace {

using Type = QChar::Direction;
using enum QChar::Direction;

constexpr int maxEmbeddingLevel = 60;
// A cheap filter ahead of the class lookup. Surrogates and the explicit embedding codes lie above
// it too, so they still get the full test.
constexpr char16_t firstRightToLeftCharacter = 0x0590;

// Both halves of a surrogate pair have the class of the pair.
Type classAt(QStringView text, qsizetype i)
{
    const qsizetype first = text[i].isLowSurrogate() && i > 0 ? i - 1 : i;
    if (text[first].isHighSurrogate() && first + 1 < text.size() && text[first + 1].isLowSurrogate())
        return QChar::direction(QChar::surrogateToUcs4(text[first], text[first + 1]));
    return text[i].direction();
}

bool isOdd(int level)
{
    return level % 2 != 0;
}

Type directionOf(int level)
{
    return isOdd(level) ? DirR : DirL;
}

bool isNumber(Type type)
{
    return type == DirEN || type == DirAN;
}

// For the neutrals around it, a number counts as right-to-left text.
Type sideOf(Type type)
{
    return type == DirL ? DirL : DirR;
}

// Expects only the classes that the weak and neutral rules leave: L, R, EN and AN. On level 0, R
// goes to 1 and numbers to 2; on level 1, R stays and the others go to 2.
uint8_t implicitLevel(uint8_t level, Type type)
{
    if (isOdd(level))
        return level + (type != DirR);
    return level + (isNumber(type) ? 2 : type == DirR);
}

// Calls `handle(first, end)` for each longest sequence of elements that `matches` accepts.
template<typename Range, typename Predicate, typename Handler>
void forEachSequence(Range& range, Predicate matches, Handler handle)
{
    for (auto end = range.begin(); end != range.end();) {
        const auto first = std::find_if(end, range.end(), matches);
        end = std::find_if_not(first, range.end(), matches);
        if (first != end)
            handle(first, end);
    }
}

// Reverses from the highest level down to 1, so nested text is turned once for each level. Runs A
// B C D on levels 0 1 2 1 become A D C B. The list must not be empty, as it has no maximum then.
void putInVisualOrder(std::vector<BidiRun>& runs)
{
    for (int level = std::ranges::max(runs, {}, &BidiRun::level).level; level > 0; --level) {
        forEachSequence(
            runs, [level](const BidiRun& run) { return run.level >= level; },
            [](auto first, auto end) { std::reverse(first, end); });
    }
}

} // namespace

Type bidiClassAt(QStringView text, qsizetype i)
{
    return classAt(text, i);
}

bool needsBidiAnalysis(QStringView text)
{
    constexpr Type types[] = { DirR, DirAL, DirAN, DirRLE, DirRLO, DirLRE, DirLRO };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= firstRightToLeftCharacter && std::ranges::count(types, classAt(text, i)) > 0)
            return true;
    }
    return false;
}

BidiResolver::BidiResolver(bool rightToLeft)
    : m_contexts { { rightToLeft, false } }
    , m_lastStrongClass(directionOf(rightToLeft))
    , m_lastLevel(rightToLeft)
{
}

// `following` is the class of the paragraph's text after this line, or nothing when none follows.
// The runs come in logical order and are replaced by pieces in visual order.
void BidiResolver::reorderLine(std::vector<BidiRun>& runs, std::optional<Type> following)
{
    if (runs.empty())
        return;
    m_units.clear();
    for (const BidiRun& run : runs) {
        const QStringView text = run.object->isText() ? static_cast<RenderText*>(run.object)->text() : QStringView();
        for (int i = run.from; i < run.to; ++i)
            appendUnit(text.isEmpty() ? DirON : classAt(text, i));
    }
    // The units run parallel to the logical runs, so the split must come before the reordering.
    resolveLevels(following);
    runs = splitByLevel(runs);
    putInVisualOrder(runs);
}

// Rules X2 to X9. An explicit code stays in the line, on the level that it establishes.
void BidiResolver::appendUnit(Type type)
{
    switch (type) {
    case DirLRE:
    case DirLRO:
    case DirRLE:
    case DirRLO:
        openEmbedding(type == DirRLE || type == DirRLO, type == DirLRO || type == DirRLO);
        type = DirON;
        break;
    case DirPDF:
        // The paragraph's own context is never popped: an unmatched code is ignored, and back()
        // stays valid.
        if (m_contexts.size() > 1)
            m_contexts.pop_back();
        type = DirON;
        break;
    default:
        break;
    }
    // Read only after the switch, which may have changed the innermost context.
    const BidiContext& context = m_contexts.back();
    m_units.push_back({ context.overrides ? directionOf(context.level) : type, context.level });
}

void BidiResolver::openEmbedding(bool rightToLeft, bool overrides)
{
    const int current = m_contexts.back().level;
    // The next higher level of the right parity: from 0, right-to-left gives 1 and left-to-right
    // gives 2; from 1, they give 3 and 2.
    const int level = current + (isOdd(current) == rightToLeft ? 2 : 1);
    if (level <= maxEmbeddingLevel)
        m_contexts.push_back({ static_cast<uint8_t>(level), overrides });
}

// Rules X10, I1 and I2.
void BidiResolver::resolveLevels(std::optional<Type> following)
{
    for (auto first = m_units.begin(); first != m_units.end();) {
        const uint8_t level = first->level;
        const auto end = std::find_if(first, m_units.end(), [level](Unit unit) { return unit.level != level; });
        // Neighbouring sequences differ in level, so the levels can only be equal at the start of
        // a line, where the text goes on from the line before.
        const Type before = level == m_lastLevel ? m_lastStrongClass : directionOf(std::max(level, m_lastLevel));

        const std::span<Unit> units(first, end);
        // Must precede the call of after(), which reads the strong class stored here.
        m_lastStrongClass = resolveWeakTypes(units, before);
        m_lastLevel = level;
        resolveNeutralTypes(units, before, after(end, level, following));
        // Final levels overwrite the embedding levels only now, because the neutral rules still
        // need the latter. The next sequence is untouched, so its level can still be compared.
        for (Unit& unit : units)
            unit.level = implicitLevel(level, unit.type);
        first = end;
    }
}

// Rules W1 to W7. Returns the last strong class.
Type BidiResolver::resolveWeakTypes(std::span<Unit> units, Type before)
{
    Type previous = before;
    Type strong = before;
    for (Unit& unit : units) {
        if (unit.type == DirNSM || unit.type == DirBN)
            unit.type = previous;
        // Taken before the changes below, so that a mark after an Arabic letter or digit is itself
        // treated as one.
        previous = unit.type;
        if (unit.type == DirL || unit.type == DirR || unit.type == DirAL)
            strong = unit.type;
        if (unit.type == DirEN && strong == DirAL)
            unit.type = DirAN;
        else if (unit.type == DirAL)
            unit.type = DirR;
    }

    // A single separator joins two numbers of the same kind, as in "1,2"; in "1,,2" neither comma
    // has a number on both sides. Adding to i, rather than subtracting from the unsigned size,
    // keeps an empty span out of the loop.
    for (size_t i = 1; i + 1 < units.size(); ++i) {
        const Type number = units[i - 1].type;
        const bool separates = units[i].type == DirCS ? isNumber(number) : units[i].type == DirES && number == DirEN;
        if (separates && units[i + 1].type == number)
            units[i].type = number;
    }

    // Follows the change of digits after Arabic letters to AN, so terminators beside those are not
    // drawn in. In "$20%" both signs join the number.
    forEachSequence(
        units, [](Unit unit) { return unit.type == DirET; },
        [&](auto first, auto end) {
            if ((first != units.begin() && first[-1].type == DirEN) || (end != units.end() && end->type == DirEN))
                std::for_each(first, end, [](Unit& unit) { unit.type = DirEN; });
        });

    // Digits after left-to-right text become part of it: in "abc 12" on level 0 they stay on level
    // 0 instead of going to 2.
    Type side = sideOf(before);
    for (Unit& unit : units) {
        if (unit.type == DirL || unit.type == DirR)
            side = unit.type;
        else if (unit.type == DirEN && side == DirL)
            unit.type = DirL;
    }
    // May be AL although no unit keeps that class: digits at the start of the next line need the
    // distinction.
    return strong;
}

// The class that the units of `level` before `end` are followed by, for the neutrals among them. The text of the
// paragraph that follows the line counts: a line break does not end a paragraph.
Type BidiResolver::after(std::vector<Unit>::const_iterator end, uint8_t level, std::optional<Type> following) const
{
    if (end != m_units.end())
        return directionOf(std::max(level, end->level));
    if (!following)
        return directionOf(level);
    if (*following == DirEN) // Rules W2 and W7, with the strong class before it.
        return m_lastStrongClass == DirL ? DirL : DirR;
    return sideOf(*following);
}

// Rules N1 and N2.
void BidiResolver::resolveNeutralTypes(std::span<Unit> units, Type before, Type after)
{
    // Separators and terminators that joined no number count as neutrals here, so rule W6 needs no
    // step of its own.
    forEachSequence(
        units, [](Unit unit) { return unit.type != DirL && unit.type != DirR && !isNumber(unit.type); },
        [&](auto first, auto end) {
            const Type left = sideOf(first == units.begin() ? before : first[-1].type);
            const Type right = sideOf(end == units.end() ? after : end->type);
            // Between R and a number both sides are right-to-left, and so is the space; between L
            // and R it takes the direction of the embedding.
            const Type type = left == right ? left : directionOf(first->level);
            std::for_each(first, end, [type](Unit& unit) { unit.type = type; });
        });
}

std::vector<BidiRun> BidiResolver::splitByLevel(const std::vector<BidiRun>& runs) const
{
    std::vector<BidiRun> result;
    auto unit = m_units.begin();
    for (const BidiRun& run : runs) {
        // A run that lost its last space to the end of the line still takes its height in the line.
        if (run.from == run.to) {
            // Such a run has no unit, so it borrows the level of the piece before it, or the last
            // embedding level when it comes first.
            result.push_back({ run.object, run.from, run.to, result.empty() ? m_lastLevel : result.back().level });
            continue;
        }
        for (int i = run.from; i < run.to; ++i, ++unit) {
            // A piece starts empty and grows by one position at a time. Levels 0 0 0 1 1 in a run
            // from 0 to 5 give the pieces 0 to 3 and 3 to 5. Pieces never span two runs, since
            // each names its object.
            if (i == run.from || unit->level != result.back().level)
                result.push_back({ run.object, i, i, unit->level });
            ++result.back().to;
        }
    }
    return result;
}

} // namespace mirel
