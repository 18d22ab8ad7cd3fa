// The renderers between a table and its cells, and its columns and captions. A table holds only captions, columns and
// sections, a section only rows, and a row only cells: anything else gets anonymous wrappers.
#pragma once

#include "mirel/rendering/renderflow.h"

namespace mirel {

// The most rows or columns that one element covers.
inline constexpr int maxTableSpan = 1024;

// Puts a child that `parent` cannot hold itself into an anonymous child of that display: the one at its place, or a new
// one.
void insertIntoWrapper(RenderContainer& parent, EDisplay display, RenderObject* newChild, RenderObject* beforeChild);
// Links a child that `parent` can hold. A place in the middle of an anonymous wrapper parts the wrapper there.
void insertBesideWrappers(RenderContainer& parent, RenderObject* newChild, RenderObject* beforeChild);
// Parts the anonymous child `wrapper` of `parent` before `at`, which lies in the middle of its content, as the content
// comes when something that does not go into the wrapper stands there. Returns the child that now begins with `at`, or
// null where there is nothing to part.
RenderObject* partWrapper(RenderContainer& parent, RenderObject* wrapper, RenderObject* at);
// Makes one of two neighbouring anonymous wrappers of one kind, whose content then comes in order.
void joinWrappers(RenderObject& previous, RenderObject& next);
// Once a part has gone from between two anonymous wrappers, their content shares one, as it would had the part never
// been there.
void joinWrappersAround(RenderObject* previous, RenderObject* next);
void closeWrappers(const RenderContainer& parent);
// Destroys the renderer if it is anonymous and has lost its last child.
void dropIfEmptyWrapper(RenderObject* renderer);

// A part that has no box: the positions of the cells in it are relative to the table.
class RenderTablePart : public RenderContainer {
public:
    RenderTablePart() { setInline(false); }

    void setStyle(RenderStyle* style) override;
    void removeChild(RenderObject* oldChild) override;
    void close() override;
    void layout() override {}
    int lineHeight() const override { return 0; }
    void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain) override;
};

class RenderTableSection final : public RenderTablePart {
public:
    const char* renderName() const override { return "RenderTableSection"; }
    bool isTableSection() const override { return true; }
    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;
};

class RenderTableRow final : public RenderTablePart {
public:
    const char* renderName() const override { return "RenderTableRow"; }
    bool isTableRow() const override { return true; }
    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;

    // A row keeps no index: the table's grid places its cells.
    int rowIndex() const { return 0; }
    void setRowIndex(int) {}
};

// A column, or a group of them.
class RenderTableCol final : public RenderTablePart {
public:
    const char* renderName() const override { return "RenderTableCol"; }
    bool isTableCol() const override { return true; }
    // Only a group takes children, and only columns.
    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;

    // Does not count for a group that has columns.
    int span() const { return m_span; }
    void setSpan(int span);
    // The style's width, or else the group's.
    Length columnWidth() const;

private:
    int m_span = 1;
};

class RenderTableCaption final : public RenderFlow {
public:
    const char* renderName() const override { return "RenderTableCaption"; }
    bool isTableCaption() const override { return true; }
    void setStyle(RenderStyle* style) override;

protected:
    int availableWidth() const override;
};

} // namespace mirel
