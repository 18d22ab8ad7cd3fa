// Rewrites a script's pattern (ES3 15.10.1) for QRegularExpression, so that none of that class's own syntax applies.
#pragma once

#include "oxa/ustring.h"

#include <optional>
#include <string_view>

#include <QString>

namespace Oxa {

class PatternTranslator {
public:
    // Gives nothing for a malformed pattern. Some faults, such as {2,1}, show only in compiling the result.
    static std::optional<QString> translate(std::u16string_view pattern, bool multiline);

    // Scripts match units, but the matcher reads code points and refuses lone surrogates. So pattern and subject both
    // get private-use characters in place of surrogates.
    static UChar matcherUnit(UChar unit) { return QChar::isSurrogate(unit) ? UChar(unit + 0x800) : unit; }

private:
    PatternTranslator(std::u16string_view pattern, bool multiline, int totalGroups)
        : m_rest(pattern)
        , m_multiline(multiline)
        , m_totalGroups(totalGroups)
    {
    }

    bool translateAll();
    bool translateTerm();
    std::u16string_view takeQuantifier();
    bool openGroup();
    bool translateEscape();
    bool translateBackReference();
    bool translateClass();
    bool translateClassEscape();
    std::optional<UChar> takeClassUnit();
    std::optional<UChar> takeEscapedUnit();
    void writeUnit(UChar unit);
    void writeRange(UChar first, UChar last);
    bool accept(std::u16string_view text);
    UChar take();

    std::u16string_view m_rest;
    bool m_multiline;
    int m_totalGroups;
    int m_groups = 0;
    int m_depth = 0;
    bool m_canRepeat = false;
    QString m_result;
};

} // namespace Oxa
