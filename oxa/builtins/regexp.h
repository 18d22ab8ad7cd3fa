// A compiled regular expression, which searches a string unit by unit.
#pragma once

#include "oxa/ustring.h"

#include <memory>
#include <optional>

#include <QRegularExpression>

namespace Oxa {

class RegExp {
public:
    struct Flags {
        bool ignoreCase = false;
        bool multiline = false;
    };

    struct Match {
        int length() const { return end - start; }

        int start;
        int end;
    };

    // A bad pattern raises a SyntaxError and gives null. Recent patterns are not compiled again.
    static std::shared_ptr<const RegExp> compile(const UString& pattern, Flags flags);

    RegExp(const UString& pattern, Flags flags);

    bool isValid() const { return m_isValid; }
    const UString& pattern() const { return m_pattern; }
    Flags flags() const { return m_flags; }

    // The first match that starts at or after the offset. A search that takes too many steps raises a RangeError.
    std::optional<Match> match(const UString& subject, int offset = 0) const;

private:
    QRegularExpressionMatch searchWindow(const QString& subject, int offset) const;

    UString m_pattern;
    Flags m_flags;
    QRegularExpression m_expression;
    mutable std::optional<QRegularExpression> m_heapExpression;
    bool m_isValid = false;
};

} // namespace Oxa
