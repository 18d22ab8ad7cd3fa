// What a flow keeps about floats and positioned boxes. Most flows have none, and then no such record.
#pragma once

#include "mirel/dom-core/weakptr.h"
#include "mirel/rendering/floatlist.h"
#include "mirel/rendering/paintindex.h"

#include <QHash>
#include <QPoint>
#include <QSet>

#include <optional>
#include <vector>

namespace mirel {

class RenderObject;

struct SpecialObjects {
    struct Positioned {
        WeakPtr<RenderObject> renderer;
        unsigned sequence = 0;
    };

    // The floats placed in this flow and those that hang out of its children. Each layout finds them anew.
    FloatList floatBoxes;
    // Set when floats of the parent reach into this flow: the flow's x in the parent. Those are not copied, but looked
    // up there, so that a long row of floats costs nothing in each of the blocks beside it.
    std::optional<int> xBesideOuterFloats;

    // The boxes whose containing block the flow is. The positioned ones stay from layout to layout, because the blocks
    // in which they stand may keep theirs.
    std::vector<WeakPtr<RenderObject>> floats;
    size_t placedFloats = 0;
    QHash<const RenderObject*, Positioned> positioned;
    // The same boxes in the order in which they came, kept while none has left the list. Each layout goes through
    // them several times.
    std::vector<WeakPtr<RenderObject>> positionedOrder;
    bool positionedOrderKnown = false;
    // Floats of children that hang out below them. This flow paints them once all its children are painted, so that a
    // following block's background cannot cover them. Each keeps the origin of its containing block in this flow.
    // A float that hangs out of this flow too is left to the parent instead, and listed in `paintedByParent`.
    struct HangingFloat {
        WeakPtr<RenderObject> renderer;
        QPoint origin;
    };
    std::vector<const RenderObject*> hangingOrder;
    QHash<const RenderObject*, HangingFloat> hangingFloats;
    std::optional<PaintIndex> hangingIndex;
    QSet<const RenderObject*> paintedByParent;
    // Some of the positioned boxes among them: those of the children that follow are taken along, to stay above.
    bool tookPositioned = false;
    unsigned nextSequence = 0;
    std::optional<PaintIndex> paintIndex;
};

} // namespace mirel
