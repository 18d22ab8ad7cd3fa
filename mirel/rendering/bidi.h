// Splits lines into runs of one direction and puts those into visual order (Unicode Standard Annex 9).
#pragma once

#include <QChar>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mirel {

class RenderObject;

// One renderer's share of a line at one embedding level. Odd levels run from right to left.
struct BidiRun {
    RenderObject* object;
    int from;
    int to;
    uint8_t level = 0;

    // Filled when the line box is built.
    int y = 0;
    int width = 0;
};

// The class of the character at `i`; both halves of a surrogate pair have the class of the pair.
QChar::Direction bidiClassAt(QStringView text, qsizetype i);

// Whether the text has anything that could take a left-to-right paragraph off level 0.
bool needsBidiAnalysis(QStringView text);

// Serves one paragraph, line by line: open embeddings and the last strong direction carry over.
class BidiResolver {
public:
    explicit BidiResolver(bool rightToLeft);

    // Takes the runs of the next line in logical order. `following` is the class of the paragraph's first strong
    // character or number after the line, at the level that the line ends on; nothing if there is none.
    void reorderLine(std::vector<BidiRun>& runs, std::optional<QChar::Direction> following);

private:
    struct BidiContext {
        uint8_t level;
        bool overrides;
    };
    // A UTF-16 unit, or a renderer that is no text.
    struct Unit {
        QChar::Direction type;
        uint8_t level;
    };

    void appendUnit(QChar::Direction type);
    void openEmbedding(bool rightToLeft, bool overrides);
    void resolveLevels(std::optional<QChar::Direction> following);
    QChar::Direction after(
        std::vector<Unit>::const_iterator end, uint8_t level, std::optional<QChar::Direction> following) const;
    static QChar::Direction resolveWeakTypes(std::span<Unit> units, QChar::Direction before);
    static void resolveNeutralTypes(std::span<Unit> units, QChar::Direction before, QChar::Direction after);
    std::vector<BidiRun> splitByLevel(const std::vector<BidiRun>& runs) const;

    std::vector<BidiContext> m_contexts;
    std::vector<Unit> m_units;
    QChar::Direction m_lastStrongClass;
    uint8_t m_lastLevel;
};

} // namespace mirel
