// A renderer that can have children. It keeps their list, wraps stray table parts in an anonymous table, and paints
// those children that meet the area asked for.
#pragma once

#include "mirel/rendering/paintindex.h"
#include "mirel/rendering/renderobject.h"

#include <cstdint>
#include <memory>

namespace mirel {

class RenderContainer : public RenderObject {
public:
    ~RenderContainer() override;

    RenderObject* firstChild() const final { return m_first; }
    RenderObject* lastChild() const final { return m_last; }
    void setFirstChild(RenderObject* child) { m_first = child; }
    void setLastChild(RenderObject* child) { m_last = child; }

    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;
    void removeChild(RenderObject* oldChild) override;
    void appendChildNode(RenderObject* newChild) final;
    void insertChildNode(RenderObject* child, RenderObject* beforeChild) final;
    RenderObject* removeChildNode(RenderObject* oldChild) final;
    void unlinkLeavingChild(RenderObject* oldChild) final;
    // Grows with every child linked or unlinked anywhere, so that a reader of the tree can tell that it has kept its
    // shape.
    static uint64_t childListChanges() { return s_childListChanges; }

    // A container that is no box, such as a table row, shares the coordinates of its parent and paints only children.
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    Extent paintExtent() const override { return m_contentsExtent; }
    void updatePaintExtent() override { m_contentsExtent = measureContents(); }

protected:
    // Whether insertChild() would put the child into an anonymous table.
    bool needsAnonymousTable(const RenderObject* child) const;

    // Prints, in order, the children that are in the normal flow and meet the area; (tx, ty) is the origin of their
    // positions. The cost does not grow with the number of children that lie elsewhere.
    void printChildren(QPainter* p, int x, int y, int w, int h, int tx, int ty);

    // Calls updatePaintExtent() on the children in the normal flow and unites their extents. An override does the same
    // for whatever else it paints.
    virtual Extent measureContents();
    Extent contentsExtent() const { return m_contentsExtent; }

private:
    void insertIntoAnonymousTable(RenderObject* newChild, RenderObject* beforeChild);
    void insertBeforeWrapped(RenderObject* newChild, RenderObject* beforeChild);
    void link(RenderObject* child, RenderObject* previous, RenderObject* next);
    void join(RenderObject* previous, RenderObject* next);
    void childListChanged();

    RenderObject* m_first = nullptr;
    RenderObject* m_last = nullptr;
    std::unique_ptr<PaintIndex> m_paintIndex; // Only for many children.
    Extent m_contentsExtent;
    static inline uint64_t s_childListChanges = 0;
};

} // namespace mirel
