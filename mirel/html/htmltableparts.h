// The elements inside a TABLE: sections, rows, cells, columns and the caption.
//
// The index of a section's or a row's operations counts all of its children. Insertion appends for -1 and for an index
// past the end; deletion ignores an index out of range.
#pragma once

#include "mirel/html/htmlelementimpl.h"

namespace DOM {

// What sections, rows and cells share: a background, and children that go by index.
class HTMLTablePartElementImpl : public HTMLElementImpl {
public:
    void parseAttribute(AttrImpl* attr) override;

protected:
    using HTMLElementImpl::HTMLElementImpl;

    NodeImpl* elementChild(int32_t index) const;
    void insertChildAt(NodeImpl* child, int32_t index);
    void removeChildAt(int32_t index);
};

// TD and TH. A change of the spans or of NOWRAP shows when the cell is next attached.
class HTMLTableCellElementImpl final : public HTMLTablePartElementImpl {
public:
    HTMLTableCellElementImpl(DocumentPtr* document, TagId id);

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;

    // From 1 to maxTableSpan.
    int rowSpan() const { return spanOf(AttrId::RowSpan); }
    int colSpan() const { return spanOf(AttrId::ColSpan); }
    // The number of cells before this one in its row.
    int32_t cellIndex() const;
    // Gives the cell the borders that the BORDER and BORDERCOLOR of its table ask for.
    void takeBordersFromTable();

private:
    mirel::RenderObject* createRenderer() override;

    int spanOf(AttrId attribute) const;
    static int spanFrom(const DOMString& value);
    void passSpansTo(mirel::RenderObject* renderer, const AttrImpl* changed) const;
};

class HTMLTableRowElementImpl final : public HTMLTablePartElementImpl {
public:
    explicit HTMLTableRowElementImpl(DocumentPtr* document);

    void parseAttribute(AttrImpl* attr) override;

    // The number of rows before this one, in document order: in its table, and in its section.
    int32_t rowIndex() const;
    int32_t sectionRowIndex() const;

    Ref<HTMLTableCellElementImpl> insertCell(int32_t index);
    void deleteCell(int32_t index) { removeChildAt(index); }
};

// THEAD, TBODY and TFOOT.
class HTMLTableSectionElementImpl final : public HTMLTablePartElementImpl {
public:
    HTMLTableSectionElementImpl(DocumentPtr* document, TagId id);

    Ref<HTMLTableRowElementImpl> insertRow(int32_t index);
    void deleteRow(int32_t index) { removeChildAt(index); }
};

// COL and COLGROUP.
class HTMLTableColElementImpl final : public HTMLElementImpl {
public:
    HTMLTableColElementImpl(DocumentPtr* document, TagId id);

    void parseAttribute(AttrImpl* attr) override;
    // As given; the renderer brings it into range.
    int span() const { return m_span; }

private:
    mirel::RenderObject* createRenderer() override;
    void passSpanTo(mirel::RenderObject* renderer) const;

    int m_span = 1;
};

class HTMLTableCaptionElementImpl final : public HTMLTablePartElementImpl {
public:
    explicit HTMLTableCaptionElementImpl(DocumentPtr* document);

    void parseAttribute(AttrImpl* attr) override;
};

} // namespace DOM
