// The renderer of block and inline elements. A block holds either lines of inline content or a stack of blocks, and
// keeps the floats and positioned boxes that concern it in its list of special objects.
#pragma once

#include "mirel/rendering/renderbox.h"

#include <vector>

namespace mirel {

class RenderFlow : public RenderBox {
public:
    RenderFlow();
    ~RenderFlow() override;

    const char* renderName() const override { return "RenderFlow"; }
    bool isFlow() const override { return true; }
    bool isRendered() const override { return true; }
    bool childrenInline() const override { return m_childrenInline; }

    void setStyle(RenderStyle* style) override;
    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;
    void close() override;

    void calcMinMaxWidth() override;
    void layout() override;
    int lowestPosition() const override;
    int rightmostPosition() const override;
    bool containsPoint(int x, int y, int tx, int ty) const override;

    // (tx, ty) already includes the relative offset.
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void printTree(int indent = 0) const override;

    // Special objects. A renderer that leaves the tree tells only its ancestors, while a float also has entries in the
    // flows that it overhangs: so entries hold a WeakPtr, and those that have become null are passed over.
    bool containsSpecial() const override;
    bool hasOverhangingFloats() const override;
    void removeSpecialObject(RenderObject* object);
    // The room between the floats at the height `y`; at least 0.
    virtual int lineWidth(int y) const;
    int leftOffset(int y) const;
    int rightOffset(int y) const;
    int floatBottom() const;

protected:
    Extent measureContents() override;
    void layoutSpecialObjects();
    void printSpecialObjects(QPainter* p, int x, int y, int w, int h, int tx, int ty);
    // Those whose containing block this flow is, in painting order.
    std::vector<RenderObject*> ownSpecialObjects() const;

private:
    bool m_childrenInline = true;
};

} // namespace mirel
