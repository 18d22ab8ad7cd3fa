// Divides its area into rows and columns, gives each frame or inner frameset a cell, and lets the user drag the
// borders between them.
#pragma once

#include "mirel/dom-core/nodeimpl.h"
#include "mirel/rendering/renderbox.h"

#include <optional>
#include <vector>

class MirelView;

namespace DOM {
class HTMLFrameSetElementImpl;
class MouseEventImpl;
} // namespace DOM

namespace mirel {

class RenderFrameSet final : public RenderBox {
public:
    explicit RenderFrameSet(DOM::HTMLFrameSetElementImpl* element);
    ~RenderFrameSet() override;

    const char* renderName() const override { return "RenderFrameSet"; }
    bool isFrameSet() const override { return true; }
    DOM::HTMLFrameSetElementImpl* frameSetImpl() const { return m_element; }

    void setStyle(RenderStyle* style) override;
    void calcMinMaxWidth() override;
    // Discards the sizes made by dragging.
    void layout() override;
    void print(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void close() override;

    // The frames and inner framesets. Any other child is neither laid out nor painted.
    std::vector<RenderBox*> cells() const;
    void positionFrames();

    bool isDragging() const { return m_dragStart.has_value(); }
    // Whether the frameset wants a mouse event at the point, which is relative to it.
    bool canResize(const QPoint& point, DOM::NodeImpl::MouseEventType type) const;
    // True if a move or press has found the pointer on a border, movable or not.
    bool userResize(const DOM::MouseEventImpl* event);

private:
    // The rows or the columns. Border i lies after track i.
    struct Axis {
        void distribute(std::vector<Length> lengths, int room, int border);
        std::optional<size_t> borderAt(int position, int border) const;
        void fixTrack(size_t track);
        void pointAt(int position, int border);
        void drag(int distance);

        std::vector<int> sizes;
        std::vector<bool> movable;
        std::optional<size_t> pointedBorder; // Only one that was movable when pointed at.
    };

    MirelView* view() const;
    bool isOnBorder(const QPoint& point) const;
    void placeWidgetsBelow();
    Qt::CursorShape resizeCursor() const;
    void endDrag();

    DOM::HTMLFrameSetElementImpl* m_element;
    Axis m_rows;
    Axis m_cols;
    std::optional<QPoint> m_dragStart; // In the view's coordinates.
    bool m_closed = false;
};

} // namespace mirel
