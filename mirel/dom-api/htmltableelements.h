// The handles of a table and its parts.
#pragma once

#include "mirel/dom-api/htmlcollection.h"
#include "mirel/dom-api/htmlelement.h"

namespace DOM {

class HTMLTableCaptionElementImpl;
class HTMLTableColElementImpl;
class HTMLTableCellElementImpl;
class HTMLTableRowElementImpl;
class HTMLTableSectionElementImpl;
class HTMLTableElementImpl;

class HTMLTableCaptionElement
    : public HTMLElementHandle<HTMLTableCaptionElement, HTMLTableCaptionElementImpl, TagId::Caption> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TABLE_CAPTION_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLTableColElement
    : public HTMLElementHandle<HTMLTableColElement, HTMLTableColElementImpl, TagId::Col, TagId::ColGroup> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TABLE_COL_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLTableCellElement
    : public HTMLElementHandle<HTMLTableCellElement, HTMLTableCellElementImpl, TagId::Td, TagId::Th> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TABLE_CELL_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLTableRowElement : public HTMLElementHandle<HTMLTableRowElement, HTMLTableRowElementImpl, TagId::Tr> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TABLE_ROW_PROPERTIES(MIREL_ACCESSORS)

    HTMLElement insertCell(int32_t index) const;
    void deleteCell(int32_t index) const;
};

class HTMLTableSectionElement : public HTMLElementHandle<HTMLTableSectionElement, HTMLTableSectionElementImpl,
                                    TagId::TBody, TagId::THead, TagId::TFoot> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TABLE_SECTION_PROPERTIES(MIREL_ACCESSORS)

    HTMLElement insertRow(int32_t index) const;
    void deleteRow(int32_t index) const;
};

// setCaption(), setTHead() and setTFoot() ignore a null handle and a section of another kind.
class HTMLTableElement : public HTMLElementHandle<HTMLTableElement, HTMLTableElementImpl, TagId::Table> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TABLE_PROPERTIES(MIREL_ACCESSORS)

    // Each gives the part that the table already has, if it has one.
    HTMLElement createCaption() const;
    HTMLElement createTHead() const;
    HTMLElement createTFoot() const;
    void deleteCaption() const;
    void deleteTHead() const;
    void deleteTFoot() const;

    // With an index out of range nothing changes, and insertRow() gives a null handle.
    HTMLElement insertRow(int32_t index) const;
    void deleteRow(int32_t index) const;
};

} // namespace DOM
