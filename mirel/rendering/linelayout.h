// One layout of the inline content of a block: it breaks the content into lines that fit between the floats, builds
// each line's box and gives every run its place. The block's height is the y of the line at hand.
#pragma once

#include "mirel/rendering/bidi.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/rendertext.h"

#include <QHash>
#include <QPoint>
#include <QSet>

#include <optional>
#include <vector>

namespace mirel {

// A position in the inline content of a flow: before a character of a text, before another leaf, or at the end.
class BidiIterator {
public:
    // At the start of the leaf; at the end if that is null.
    BidiIterator(const RenderFlow* flow, RenderObject* object);
    BidiIterator(const RenderFlow* flow, RenderText* text, int position);

    RenderObject* object() const { return m_object; }
    int position() const { return m_position; }
    bool atEnd() const { return !m_object; }
    bool atBreakElement() const { return m_object && m_object->isBR(); }
    // Null unless the leaf is a text other than a line break.
    RenderText* text() const;

    // By one leaf, or by one whole character.
    BidiIterator& operator++();
    BidiIterator nextLeaf() const { return { m_flow, m_flow->next(m_object) }; }

    bool operator==(const BidiIterator&) const = default;

private:
    const RenderFlow* m_flow;
    RenderObject* m_object;
    int m_position;
};

class LineLayout {
public:
    explicit LineLayout(RenderFlow& flow)
        : m_flow(flow)
    {
    }

    void run();

private:
    // The state of the search for a line's end.
    struct Line {
        BidiIterator start;
        BidiIterator end; // The last break opportunity that fits.
        int available;
        int64_t committed = 0; // The width up to `end`.
        int64_t pending = 0; // The width since.
        // Where the word that is being added began, if it touches nothing before it on the line: before a box, a float
        // or a space, the line may end there.
        std::optional<BidiIterator> wordStart {};

        bool fits(int tolerance = 0) const { return committed + pending <= available + tolerance; }
    };

    // Where the last search for a break opportunity began and what it found. A word that fills many lines is asked
    // about for each of them.
    struct KnownWord {
        const RenderText* text = nullptr;
        int from = 0;
        int end = 0;
    };

    // What a run needs of the line box.
    struct RunBox {
        int height;
        int baseline;
        VerticalPosition position;
    };

    void prepareLeaves();
    void checkEdgesOf(const RenderObject* text);
    BidiIterator skipToContent(BidiIterator position, bool dropLineFeed);
    BidiIterator newLine(BidiIterator end);
    void meetFloat(RenderObject* box, int64_t committed, int64_t pending);

    // Breaking.
    BidiIterator findNextLineBreak(const BidiIterator& start);
    // `glued`: the text continues the word of the one before it.
    std::optional<BidiIterator> addWords(Line& line, RenderText* text, int from, bool glued);
    bool makeRoom(Line& line, int tolerance = 0);
    bool fits(const Line& line, int tolerance = 0);
    BidiIterator breakOverlongWord(const Line& line, RenderText* text, int wordEnd) const;
    int nextBreak(const RenderText* text, int from);
    int wordWidth(const RenderText* text, int from, int to) const;

    // Building.
    void bidiReorderLine(const BidiIterator& start, const BidiIterator& end);
    std::optional<QChar::Direction> directionAfter(const BidiIterator& end);
    void collectRuns(const BidiIterator& start, const BidiIterator& end);
    void dropTrailingSpaces();
    static RunBox boxOf(const RenderObject* leaf, bool firstLine);
    int alignRunsVertically();
    void placeRuns(int height);
    void noteRelativeReach(const RenderObject* leaf, int x, int y, int width, int height);
    int alignedStart(int width) const;

    RenderFlow& m_flow;
    std::optional<BidiResolver> m_bidi; // Only if there is something to reorder.
    std::vector<BidiRun> m_runs;
    // Where the search for the direction after a line stopped, and what it found.
    struct Lookahead {
        BidiIterator stop;
        std::optional<QChar::Direction> direction;
    };
    std::optional<Lookahead> m_lookahead;
    std::vector<RunBox> m_runBoxes; // of the runs, while the line is aligned
    // How far the relatively positioned inline elements around it move what an inline element holds, for each element
    // asked about, so that each is found once however deep the elements nest.
    QHash<const RenderObject*, QPoint> m_inlineShifts;
    QPoint inlineShiftOf(const RenderObject* element);
    QSet<const RenderObject*> m_floatsMet;
    QSet<RenderFlow*> m_inlineContainingBlocks;
    KnownWord m_knownWord;
    // How much narrower every line could be and still break and be placed as it is; none if the width decides.
    std::optional<int64_t> m_slack = maxCoordinate;
    const RenderObject* m_checkedElement = nullptr; // The innermost inline element whose edges are checked.
};

} // namespace mirel
