/*
 * Searches a text by running a pattern's instructions with backtracking. search() tries one start
 * after another; for each, run() executes instructions until an Accept, and after a failure
 * backtrack() returns to the latest open choice. m_trail holds those choices mixed with the
 * earlier values of changed slots, in the order they arose, so undoing it from the end restores
 * the slots as they were at the choice. Work is counted in m_work, which tells mayContinue() when
 * to look at the run limit.
 */
#include "oxa/builtins/pattern.h"
#include "oxa/object.h"
#include "oxa/runtime.h"
#include "oxa/syntax/lexer.h"

#include <algorithm>
#include <utility>

namespace Oxa {

namespace {

constexpr int unset = -1;
constexpr int64_t workBetweenChecks = 1 << 14;
constexpr size_t maxTrailSize = 1 << 23;

// What backtracking finds on its way back: a slot's earlier value, or a choice that is still open.
struct TrailEntry {
    enum Kind {
        SlotValue,
        Resume, // At the instruction, with each position from `value` down to `limit`.
        TakeMore, // The lazy Units instruction has reached `value`, and may go on to `limit`.
    };

    Kind kind;
    int index; // Of the slot or the instruction.
    int value;
    int limit;
};

// A backtracking search (ES3 15.10.2). It recurses only into lookaheads.
class PatternMatcher {
public:
    PatternMatcher(const Pattern& pattern, std::u16string_view subject)
        : m_pattern(pattern)
        , m_subject(subject)
        , m_slots(pattern.slotCount, unset)
    {
    }

    std::optional<PatternMatch> search(int start);

private:
    struct State {
        int next; // The index of an instruction.
        int position;
    };

    int firstCandidate(int start);
    int lastStartRuledOutBy(int failedStart);
    std::optional<int> run(State state);
    bool execute(State& state);
    bool backtrack(State& state, size_t trailBase);
    bool mayContinue();

    bool takeUnits(const Instruction& instruction, State& state);
    bool takeGroupText(int slot, State& state);
    bool lookAhead(State state, bool isNegative);
    void beginTurn(const Instruction& instruction, int exit, State& state);
    bool endTurn(const Instruction& instruction, int position);

    void setSlot(int slot, int value);
    void keepChoice(int next, int position) { m_trail.push_back({ TrailEntry::Resume, next, position, position }); }
    int endOfRun(const Instruction& units, int start, int limit);
    int size() const { return int(m_subject.size()); }
    bool endsLine(int index) const;
    bool isWordUnit(int index) const;

    const Pattern& m_pattern;
    std::u16string_view m_subject;
    std::vector<int> m_slots;
    std::vector<TrailEntry> m_trail;
    int64_t m_work = 0; // Instructions run and units read since the last look at the clock.
};

std::optional<PatternMatch> PatternMatcher::search(int start)
{
    for (start = firstCandidate(start); start <= size() && !hadException();
         start = firstCandidate(lastStartRuledOutBy(start) + 1)) {
        if (const std::optional<int> end = run({ 0, start }))
            return PatternMatch { start, *end };
    }
    return std::nullopt;
}

// When the first instruction must take at least one unit, a start outside its set is passed over
// without a run. An alternation begins with a Fork and gets no such help.
int PatternMatcher::firstCandidate(int start)
{
    const Instruction& first = m_pattern.code.front();
    if (first.kind != Instruction::Units || first.quantifier.min == 0)
        return start;
    const UnitSet& set = m_pattern.sets[first.operand];
    for (; start < size() && !set.contains(m_subject[start]); ++start)
        ++m_work;
    return start;
}

// A pattern that opens with an unbounded run, such as /\s+$/, has by now tried every end that the run can have.
int PatternMatcher::lastStartRuledOutBy(int failedStart)
{
    const Instruction& first = m_pattern.code.front();
    // Without multiline ^ holds at 0 alone, so no later start can succeed; the next one is size()
    // + 1, which ends the search.
    if (first.kind == Instruction::LineStart && !m_pattern.flags.multiline)
        return size();
    // For /\s+$/ on three spaces and an x, the run from 0 ends at 3, and search() goes on at 4. No
    // position is saved before the run, so what follows would fare the same from a later start
    // within it.
    if (first.kind == Instruction::Units && first.quantifier.max == Quantifier::unbounded)
        return endOfRun(first, failedStart, size());
    return failedStart;
}

// Gives the position at the Accept. Failing leaves the slots and the trail as they were.
std::optional<int> PatternMatcher::run(State state)
{
    // A lookahead runs inside an outer run. This mark keeps it from going back to the outer one's
    // choices.
    const size_t trailBase = m_trail.size();
    while (mayContinue()) {
        if (m_pattern.code[state.next].kind == Instruction::Accept)
            return state.position;
        if (!execute(state) && !backtrack(state, trailBase))
            break;
    }
    return std::nullopt;
}

bool PatternMatcher::execute(State& state)
{
    const Instruction& instruction = m_pattern.code[state.next];
    // Distances count from the instruction itself, while state.next already points behind it. When
    // an instruction fails, what it did to the state does not matter, as backtrack() sets both
    // fields anew.
    const int target = state.next++ + instruction.distance;
    const int position = state.position;
    switch (instruction.kind) {
    case Instruction::Units:
        return takeUnits(instruction, state);
    case Instruction::BackReference:
        return takeGroupText(instruction.operand, state);
    case Instruction::LineStart:
        return position == 0 || endsLine(position - 1);
    case Instruction::LineEnd:
        return position == size() || endsLine(position);
    case Instruction::WordBoundary:
        return isWordUnit(position - 1) != isWordUnit(position);
    case Instruction::NotWordBoundary:
        return isWordUnit(position - 1) == isWordUnit(position);
    case Instruction::Lookahead:
    case Instruction::NegativeLookahead:
        // The outer state moves past the body at the same position, and the old one, which points
        // at the body, goes to the inner run.
        return lookAhead(
            std::exchange(state, { target, position }), instruction.kind == Instruction::NegativeLookahead);
    case Instruction::Fork:
        keepChoice(target, position);
        return true;
    case Instruction::Jump:
        state.next = target;
        return true;
    case Instruction::SavePosition:
        setSlot(instruction.operand, position);
        return true;
    case Instruction::ForgetGroups:
        for (int index = 0; index < instruction.distance; ++index)
            setSlot(instruction.operand + index, unset);
        return true;
    case Instruction::EnterLoop:
        setSlot(instruction.operand, 0);
        return true;
    case Instruction::BeginTurn:
        beginTurn(instruction, target, state);
        return true;
    case Instruction::EndTurn:
        state.next = target;
        return endTurn(instruction, position);
    case Instruction::Accept:
        break;
    }
    Q_UNREACHABLE();
}

// Returns to the latest open choice.
bool PatternMatcher::backtrack(State& state, size_t trailBase)
{
    for (; m_trail.size() > trailBase; m_trail.pop_back()) {
        TrailEntry& entry = m_trail.back();
        switch (entry.kind) {
        case TrailEntry::SlotValue:
            m_slots[entry.index] = entry.value;
            break;
        case TrailEntry::Resume:
            state = { entry.index, entry.value };
            // The entry serves again with the position before, and goes once it has served the
            // last: 5 down to 3 gives 5, 4 and 3.
            if (--entry.value < entry.limit)
                m_trail.pop_back();
            return true;
        case TrailEntry::TakeMore:
            // The limit is at most size(), so testing it first keeps the read inside the subject.
            // The entry stays in place to offer one more unit next time.
            if (entry.value < entry.limit
                && m_pattern.sets[m_pattern.code[entry.index].operand].contains(m_subject[entry.value])) {
                state = { entry.index + 1, ++entry.value };
                return true;
            }
            break;
        }
    }
    return false;
}

bool PatternMatcher::mayContinue()
{
    if (++m_work < workBetweenChecks)
        return !hadException();
    m_work = 0;
    if (m_trail.size() > maxTrailSize && !hadException())
        Error::create(RangeError, "Regular expression too complex");
    Runtime::requestCheckpoint();
    return Runtime::mayContinue();
}

bool PatternMatcher::takeUnits(const Instruction& instruction, State& state)
{
    const auto [min, max, isGreedy] = instruction.quantifier;
    const int available = size() - state.position;
    if (min > available)
        return false;
    const int nearest = state.position + min;
    // Limiting the maximum to what is left also keeps the sum from overflowing when the maximum is
    // unbounded.
    const int farthest = state.position + std::min(max, available);
    state.position = endOfRun(instruction, state.position, isGreedy ? farthest : nearest);
    if (state.position < nearest)
        return false;
    // One entry covers each shorter length of a greedy run. For a+ at 0 in aaa, nearest is 1 and
    // the run reaches 3, which leaves 2 down to 1 to try. A lazy run's entry names this
    // instruction, not the next, because backtrack() needs its set.
    if (state.position > nearest)
        m_trail.push_back({ TrailEntry::Resume, state.next, state.position - 1, nearest });
    else if (!isGreedy)
        m_trail.push_back({ TrailEntry::TakeMore, state.next - 1, nearest, farthest });
    return true;
}

// A group that has not matched counts as empty.
bool PatternMatcher::takeGroupText(int slot, State& state)
{
    // The end slot is set last, and a loop clears both slots at each turn. So a reference inside
    // its own group finds the end unset, and the length below is not negative.
    if (m_slots[slot + 1] == unset)
        return true;
    const int length = m_slots[slot + 1] - m_slots[slot];
    const std::u16string_view wanted = m_subject.substr(m_slots[slot], length);
    const std::u16string_view found = m_subject.substr(state.position, length);
    state.position += length;
    m_work += length;
    return m_pattern.flags.ignoreCase ? std::ranges::equal(wanted, found, {}, canonicalUnit, canonicalUnit)
                                      : wanted == found;
}

// A lookahead matches in one way only, so its choices are dropped. What its groups have matched stays.
bool PatternMatcher::lookAhead(State state, bool isNegative)
{
    const auto trailBase = std::ssize(m_trail);
    if (!run(state))
        return isNegative;
    m_work += std::ssize(m_trail) - trailBase;
    const auto isChoice = [](const TrailEntry& entry) { return entry.kind != TrailEntry::SlotValue; };
    // Entries for slots must remain, so that backtracking can still undo them later. That also
    // undoes the groups of a negative lookahead whose body has matched, since it fails here.
    m_trail.erase(std::remove_if(m_trail.begin() + trailBase, m_trail.end(), isChoice), m_trail.end());
    return !isNegative;
}

// On entry state.next points at the body. With {2,3} the first two turns are forced, after 2 there
// is a choice, and after 3 the loop is left. A greedy loop goes on and keeps the exit as its
// choice; a lazy one does the reverse.
void PatternMatcher::beginTurn(const Instruction& instruction, int exit, State& state)
{
    const int turns = m_slots[instruction.operand];
    if (turns < instruction.quantifier.min)
        return;
    if (turns == instruction.quantifier.max)
        state.next = exit;
    else
        keepChoice(instruction.quantifier.isGreedy ? exit : std::exchange(state.next, exit), state.position);
}

// Only the turns that the quantifier demands may be empty.
bool PatternMatcher::endTurn(const Instruction& instruction, int position)
{
    const int turns = m_slots[instruction.operand];
    // The count is still that of the turns before this one. Without this test (?:a*)* could take
    // empty turns for ever; (?:){2} may still take its two.
    if (turns >= instruction.quantifier.min && position == m_slots[instruction.operand + 1])
        return false;
    setSlot(instruction.operand, turns + 1);
    return true;
}

// Slot writes go through here while instructions run, so that backtrack() can undo them. A value
// that does not change leaves no entry.
void PatternMatcher::setSlot(int slot, int value)
{
    ++m_work;
    if (m_slots[slot] != value)
        m_trail.push_back({ TrailEntry::SlotValue, slot, std::exchange(m_slots[slot], value), 0 });
}

int PatternMatcher::endOfRun(const Instruction& units, int start, int limit)
{
    const UnitSet& set = m_pattern.sets[units.operand];
    int end = start;
    while (end < limit && set.contains(m_subject[end]))
        ++end;
    m_work += end - start;
    return end;
}

bool PatternMatcher::endsLine(int index) const
{
    const UChar unit = m_subject[index];
    return m_pattern.flags.multiline
        && (Lexer::isLineTerminator(unit) || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator);
}

// Outside the subject there is no word unit, so \b holds before a letter at 0, and callers may
// pass -1 or size().
bool PatternMatcher::isWordUnit(int index) const
{
    const UChar unit = index >= 0 && index < size() ? m_subject[index] : UChar(0);
    return Lexer::isAsciiLetter(unit) || Lexer::isDecimalDigit(unit) || unit == '_';
}

} // namespace

std::optional<PatternMatch> Pattern::search(std::u16string_view subject, int offset) const
{
    return PatternMatcher(*this, subject).search(offset);
}

} // namespace Oxa
