// A regular expression as a list of instructions, and the two things to do with one: compile it, and search with it.
// The matcher is the engine's own because a search must end at the run limit, and Qt's cannot be interrupted.
#pragma once

#include "oxa/builtins/unitset.h"

#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace Oxa {

struct PatternFlags {
    bool ignoreCase = false;
    bool multiline = false;
};

struct PatternMatch {
    int length() const { return end - start; }

    int start;
    int end;
};

struct Quantifier {
    static constexpr int unbounded = std::numeric_limits<int>::max();

    int min = 1;
    int max = 1;
    bool isGreedy = true;
};

// While it runs, a pattern has numbered slots: two for each group (its start and end), and two for each loop (its count
// of turns, and where this turn began).
struct Instruction {
    enum Kind {
        Units, // Members of the set `operand`, as many as the quantifier says.
        BackReference, // The text of the group whose slots begin at `operand`.
        LineStart,
        LineEnd,
        WordBoundary,
        NotWordBoundary,
        Lookahead, // Its body follows, and ends with an Accept.
        NegativeLookahead,
        Fork, // Goes on; jumps when that fails.
        Jump,
        SavePosition, // In the slot `operand`.
        ForgetGroups, // The `distance` slots from `operand` on.
        EnterLoop, // For these three, the loop's slots begin at `operand`.
        BeginTurn, // Or jumps out of the loop.
        EndTurn, // Jumps back.
        Accept,
    };

    Kind kind;
    int operand = 0;
    int distance = 0; // Of the jump, from this instruction.
    Quantifier quantifier {};
};

struct Pattern {
    // Gives nothing for text that is malformed (ES3 15.10.1), too long or too deeply nested.
    static std::optional<Pattern> compile(std::u16string_view text, PatternFlags flags);

    // The first match that starts at or after the offset. Gives nothing, too, once an exception is pending.
    std::optional<PatternMatch> search(std::u16string_view subject, int offset) const;

    std::vector<Instruction> code;
    std::vector<UnitSet> sets;
    int slotCount = 0;
    PatternFlags flags;
};

} // namespace Oxa
