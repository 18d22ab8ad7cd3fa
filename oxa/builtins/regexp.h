// A compiled regular expression, which searches a string unit by unit.
#pragma once

#include "oxa/builtins/pattern.h"
#include "oxa/heldbytes.h"
#include "oxa/ustring.h"

#include <memory>
#include <optional>

namespace Oxa {

class RegExp {
public:
    using Flags = PatternFlags;
    using Match = PatternMatch;

    // A bad pattern raises a SyntaxError and gives null. Recent patterns are not compiled again.
    static std::shared_ptr<const RegExp> compile(const UString& pattern, Flags flags);

    RegExp(const UString& pattern, Pattern compiled);

    const UString& pattern() const { return m_pattern; }
    Flags flags() const { return m_compiled.flags; }

    // The first match that starts at or after the offset. A search ends at the run limit, and raises a RangeError when
    // it has too much to remember.
    std::optional<Match> match(const UString& subject, int offset = 0) const;
    bool test(const UString& subject) const { return match(subject).has_value(); }

private:
    UString m_pattern;
    Pattern m_compiled;
    HeldBytes m_bytes;
};

} // namespace Oxa
