#include "mirel/dom-api/htmltableelements.h"

#include "mirel/html/htmltableelementimpl.h"
#include "mirel/html/htmltableparts.h"

namespace DOM {

int32_t HTMLTableCellElement::cellIndex() const
{
    return isNull() ? 0 : handle()->cellIndex();
}

int32_t HTMLTableRowElement::rowIndex() const
{
    return isNull() ? 0 : handle()->rowIndex();
}

int32_t HTMLTableRowElement::sectionRowIndex() const
{
    return isNull() ? 0 : handle()->sectionRowIndex();
}

HTMLCollection HTMLTableRowElement::cells() const
{
    return { handle(), HTMLCollection::Kind::RowCells };
}

HTMLElement HTMLTableRowElement::insertCell(int32_t index) const
{
    return isNull() ? nullptr : handle()->insertCell(index);
}

void HTMLTableRowElement::deleteCell(int32_t index) const
{
    if (!isNull())
        handle()->deleteCell(index);
}

HTMLCollection HTMLTableSectionElement::rows() const
{
    return { handle(), HTMLCollection::Kind::TableRows };
}

HTMLElement HTMLTableSectionElement::insertRow(int32_t index) const
{
    return isNull() ? nullptr : handle()->insertRow(index);
}

void HTMLTableSectionElement::deleteRow(int32_t index) const
{
    if (!isNull())
        handle()->deleteRow(index);
}

HTMLTableCaptionElement HTMLTableElement::caption() const
{
    return isNull() ? nullptr : handle()->caption();
}

void HTMLTableElement::setCaption(const HTMLTableCaptionElement& caption) const
{
    if (!isNull() && !caption.isNull())
        handle()->setCaption(caption.handle());
}

HTMLElement HTMLTableElement::createCaption() const
{
    return isNull() ? nullptr : handle()->createCaption();
}

void HTMLTableElement::deleteCaption() const
{
    if (!isNull())
        handle()->deleteCaption();
}

HTMLTableSectionElement HTMLTableElement::tHead() const
{
    return isNull() ? nullptr : handle()->tHead();
}

void HTMLTableElement::setTHead(const HTMLTableSectionElement& head) const
{
    if (!isNull() && head.tagId() == TagId::THead)
        handle()->setTHead(head.handle());
}

HTMLElement HTMLTableElement::createTHead() const
{
    return isNull() ? nullptr : handle()->createTHead();
}

void HTMLTableElement::deleteTHead() const
{
    if (!isNull())
        handle()->deleteTHead();
}

HTMLTableSectionElement HTMLTableElement::tFoot() const
{
    return isNull() ? nullptr : handle()->tFoot();
}

void HTMLTableElement::setTFoot(const HTMLTableSectionElement& foot) const
{
    if (!isNull() && foot.tagId() == TagId::TFoot)
        handle()->setTFoot(foot.handle());
}

HTMLElement HTMLTableElement::createTFoot() const
{
    return isNull() ? nullptr : handle()->createTFoot();
}

void HTMLTableElement::deleteTFoot() const
{
    if (!isNull())
        handle()->deleteTFoot();
}

HTMLCollection HTMLTableElement::rows() const
{
    return { handle(), HTMLCollection::Kind::TableRows };
}

HTMLCollection HTMLTableElement::tBodies() const
{
    return { handle(), HTMLCollection::Kind::TableBodies };
}

HTMLElement HTMLTableElement::insertRow(int32_t index) const
{
    int ignored = 0;
    return isNull() ? nullptr : handle()->insertRow(index, ignored);
}

void HTMLTableElement::deleteRow(int32_t index) const
{
    int ignored = 0;
    if (!isNull())
        handle()->deleteRow(index, ignored);
}

} // namespace DOM
