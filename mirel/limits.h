// The bounds that keep a hostile page from exhausting the stack or the machine.
#pragma once

#include <QtGlobal>

namespace mirel {

// No document tree or render tree is deeper, so walks over them may recurse.
inline constexpr int maxTreeDepth = 512;

// Listeners can send events of their own; an event nested deeper than this reaches none.
inline constexpr int maxEventDepth = 64;

// Frames, inline frames and embedded objects: how deep they nest, and how many one top page may have in all.
inline constexpr int maxFrameDepth = 10;
inline constexpr int maxChildParts = 200;

// The characters that the scripts of one page, its frames' included, may put into its documents, by writing, as an
// element's content, as nodes or as attribute values, beyond what they have replaced or taken out. A page of this
// much markup already takes hundreds of megabytes once it is laid out.
inline constexpr qsizetype maxScriptText = qsizetype(8) * 1024 * 1024;
// What each node that they put in counts for besides its text and its attributes' values: an element that is laid out
// takes a few hundred bytes whatever it holds.
inline constexpr qsizetype scriptNodeWeight = 32;

// The replacement text that the entity references of one XML document may bring in, in characters. A short document
// that names a long entity many times would otherwise expand to more than the memory holds.
inline constexpr qsizetype maxEntityText = qsizetype(8) * 1024 * 1024;

} // namespace mirel
