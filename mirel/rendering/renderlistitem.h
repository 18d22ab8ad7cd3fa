// The renderer of a list item: a block that owns a marker and finds its ordinal from the items before it.
#pragma once

#include "mirel/rendering/renderflow.h"

#include <cstdint>
#include <limits>

namespace mirel {

class RenderListMarker;

class RenderListItem final : public RenderFlow {
public:
    // No number given; any number an attribute can give, -1 too, is a number.
    static constexpr int64_t noValue = std::numeric_limits<int64_t>::min();

    RenderListItem() { setInline(false); }

    const char* renderName() const override { return "RenderListItem"; }
    bool isListItem() const override { return true; }
    void setStyle(RenderStyle* style) override;

    // Gives the item an ordinal of its own, from which the following items count on.
    void setValue(int64_t value);
    // The ordinal of the item when no item before it in its list is shown as a list item: its list's START.
    void setListStart(int64_t start);
    // The ordinal, as of the last layout.
    int64_t value() const;
    // Null when the list style type is "none", or when the item is unmarked.
    RenderListMarker* marker() const { return m_marker; }
    // The item only holds what its list could not take itself, and has no marker whatever its style.
    void setUnmarked();

    // The steps taken up from the renderers in items to the items, for all items so far, so that tests can tell how the
    // work grows.
    static uint64_t markerSteps() { return s_markerSteps; }

    void calcMinMaxWidth() override;
    void layout() override;
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;

private:
    void calcListValue();
    void numberFromPrevious();
    RenderListItem* previousNumberedItem() const;
    RenderListItem* nextNumberedItem() const;
    bool isFirstShownItem() const;
    void invalidateMarker();
    // Whether there is any text or replaced box in the item, other than the marker, or a block that paints a background
    // or a border.
    bool checkChildren() const;
    const RenderObject* firstPlacedLeaf(bool& emptyLine) const;
    bool showsContent() const;
    void alignMarkerWithContent();
    void alignInsideMarkerWithText();
    void holdMarker();
    int yWithin(const RenderObject* renderer) const;

    RenderListMarker* m_marker = nullptr;
    int64_t m_predefinedValue = noValue;
    int64_t m_listStart = 1;
    bool m_hasContent = false;
    bool m_unmarked = false;
    // Whether the item's content, though there is some, gave it no line and no height at the last layout.
    bool m_showsNothing = false;

    static inline uint64_t s_markerSteps = 0;
};

} // namespace mirel
