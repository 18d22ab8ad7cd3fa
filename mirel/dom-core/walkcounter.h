// Counts the nodes that searches of the tree step on: the walks of live lists and of the name index. A loop over a
// document eight times as large must not make far more than eight times the steps, which tests check by this count
// rather than by the time that the machine takes.
#pragma once

#include <cstdint>

namespace DOM {

class WalkCounter {
public:
    static uint64_t steps() { return s_steps; }
    static void step() { ++s_steps; }
    // The nodes and runs of them that a search looks at only to pass over, as the hit test does between its visits.
    static uint64_t passes() { return s_passes; }
    static void pass() { ++s_passes; }
    // Of those, the nodes that are read, each from wherever it lies in memory, where the index keeps no copy.
    static uint64_t nodesPassed() { return s_nodesPassed; }
    static void passNode() { ++s_nodesPassed; }
    // The styles that elements are given as they are attached or restyled.
    static uint64_t styles() { return s_styles; }
    static void style() { ++s_styles; }
    // The entries that the index of element IDs is given.
    static uint64_t indexed() { return s_indexed; }
    static void index() { ++s_indexed; }
    // The style selectors that documents build from their sheets.
    static uint64_t selectors() { return s_selectors; }
    static void selector() { ++s_selectors; }
    // The characters of texts shown in another case that are written out in the case that they were written in.
    static uint64_t rewritten() { return s_rewritten; }
    static void rewrite(uint64_t characters) { s_rewritten += characters; }
    // The characters of a plain text that are searched for the ends of its lines as it comes.
    static uint64_t searched() { return s_searched; }
    static void search(uint64_t characters) { s_searched += characters; }

    // The renderers that searches for a containing block, or for how deep a renderer lies, climb past.
    static uint64_t climbs() { return s_climbs; }
    static void climb() { ++s_climbs; }
    // The cursors made from pictures, each of which converts the whole picture.
    static uint64_t cursorPictures() { return s_cursorPictures; }
    static void cursorPicture() { ++s_cursorPictures; }
    // The characters of links that the pointer's moves take apart to tell where the link under it leads.
    static uint64_t hoveredLinks() { return s_hoveredLinks; }
    static void hoverLink(uint64_t characters) { s_hoveredLinks += characters; }
    // The forms in which links record themselves for hit tests, made anew only when the link or its target changes.
    static uint64_t recordedLinks() { return s_recordedLinks; }
    static void recordLink() { ++s_recordedLinks; }
    // The registrations of a node's listeners that are compared with one added or removed.
    static uint64_t comparedListeners() { return s_comparedListeners; }
    static void compareListener() { ++s_comparedListeners; }
    // The bytes after a shift in the head that the search for a META charset looks over for the end of its run.
    static uint64_t lookedAhead() { return s_lookedAhead; }
    static void lookAhead() { ++s_lookedAhead; }

private:
    static inline uint64_t s_steps = 0;
    static inline uint64_t s_passes = 0;
    static inline uint64_t s_nodesPassed = 0;
    static inline uint64_t s_styles = 0;
    static inline uint64_t s_indexed = 0;
    static inline uint64_t s_selectors = 0;
    static inline uint64_t s_rewritten = 0;
    static inline uint64_t s_searched = 0;
    static inline uint64_t s_climbs = 0;
    static inline uint64_t s_cursorPictures = 0;
    static inline uint64_t s_hoveredLinks = 0;
    static inline uint64_t s_recordedLinks = 0;
    static inline uint64_t s_comparedListeners = 0;
    static inline uint64_t s_lookedAhead = 0;
};

} // namespace DOM
