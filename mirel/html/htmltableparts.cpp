/*
 * Implements the parts inside a table: sections, rows, cells, columns and the caption. Most
 * attributes become CSS hints, while spans and NOWRAP go to the renderers, once when a renderer is
 * created and again when the attribute changes. A cell takes its borders from the nearest
 * enclosing table on attaching, and that table calls the same method again when its own border
 * attributes change. Row and cell positions are not stored but counted from the siblings at each
 * call.
 */
#include "mirel/html/htmltableparts.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/html/htmltableelementimpl.h"
#include "mirel/html/tagset.h"
#include "mirel/rendering/rendertablecell.h"
#include "mirel/rendering/rendertableparts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

constexpr TagSet cellTags = { TagId::Td, TagId::Th };
constexpr TagSet sectionTags = { TagId::TBody, TagId::TFoot, TagId::THead };

bool hasTagIn(const NodeImpl* node, TagSet tags)
{
    return node && node->isHTMLElement() && tags.contains(node->id());
}

// The rows among a node and the siblings before it, and in those of them that are sections.
int32_t countRowsUpTo(const NodeImpl* node)
{
    int32_t count = 0;
    // A section adds the rows inside it, a row adds 1 because hasTag yields a bool, and other
    // nodes add 0. For a body with two rows that follows a head with one, the count is 3.
    for (; node; node = node->previousSibling())
        count += hasTagIn(node, sectionTags) ? countRowsUpTo(node->lastChild()) : node->hasTag(TagId::Tr);
    return count;
}

// The search starts at the node itself and stops at the nearest table, so a cell of an inner table
// does not look at the outer one. Null if there is no table above.
const HTMLTableElementImpl* enclosingTable(const NodeImpl* node)
{
    while (node && !node->hasTag(TagId::Table))
        node = node->parentNode();
    return static_cast<const HTMLTableElementImpl*>(node);
}

} // namespace

void HTMLTablePartElementImpl::parseAttribute(AttrImpl* attr)
{
    switch (attr->attrId()) {
    case AttrId::BgColor:
        return addCSSProperty(CSSProperty::BackgroundColor, attr->value());
    case AttrId::Background:
        return addBackgroundImage(mirel::parseURL(attr->value()));
    case AttrId::Align:
        // Centred as by DIV's ALIGN: the tables and sized blocks in the cells centre with their lines, unless a
        // sheet sets the cells' alignment.
        if (attr->value().equalsIgnoringCase("center"_L1))
            return addCSSProperty(CSSProperty::TextAlign, "-wand-center");
        return HTMLElementImpl::parseAttribute(attr);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

// Indexes count the rows of a section, or the cells of a row: the white space between them is no part.
NodeImpl* HTMLTablePartElementImpl::elementChild(int32_t index) const
{
    NodeImpl* child = firstChild();
    for (; child; child = child->nextSibling()) {
        // The index goes down only at elements, because && skips the decrement for text. With
        // index 1 over text, cell, text, cell, it is 0 after the first cell, and the second one is
        // returned.
        if (child->isElementNode() && index-- == 0)
            break;
    }
    return child;
}

void HTMLTablePartElementImpl::insertChildAt(NodeImpl* child, int32_t index)
{
    int ignored = 0;
    // -1 appends, and so does an index past the end, for which elementChild gives null. Other
    // negative indexes count as 0. Errors are not passed on, unlike in
    // HTMLTableElementImpl::insertRow.
    insertBefore(child, index == -1 ? nullptr : elementChild(std::max(index, 0)), ignored);
}

void HTMLTablePartElementImpl::removeChildAt(int32_t index)
{
    int ignored = 0;
    if (NodeImpl* child = index < 0 ? nullptr : elementChild(index))
        removeChild(child, ignored);
}

HTMLTableCellElementImpl::HTMLTableCellElementImpl(DocumentPtr* document, TagId id)
    : HTMLTablePartElementImpl(document, id)
{
}

void HTMLTableCellElementImpl::parseAttribute(AttrImpl* attr)
{
    using enum CSSProperty;
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Border:
        for (const CSSProperty side : { BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth })
            addCSSLength(side, value);
        return;
    case AttrId::Width:
        return addCSSLength(Width, value);
    case AttrId::Height:
        return addCSSLength(Height, value);
    case AttrId::VAlign:
        return addCSSProperty(VerticalAlign, value);
    case AttrId::RowSpan:
    case AttrId::ColSpan:
    case AttrId::NoWrap:
        return passSpansTo(renderer(), attr);
    default:
        return HTMLTablePartElementImpl::parseAttribute(attr);
    }
}

// A span or NOWRAP changed after the cell was made moves the cells of the whole table.
void HTMLTableCellElementImpl::passSpansTo(mirel::RenderObject* renderer, const AttrImpl* changed) const
{
    // A style sheet can give the element another kind of renderer, and the cast below holds only
    // for a table cell.
    if (!renderer || !renderer->isTableCell())
        return;
    auto* cell = static_cast<mirel::RenderTableCell*>(renderer);
    const DOMString& value = changed->value();
    switch (changed->attrId()) {
    case AttrId::RowSpan:
        cell->setRowSpan(spanFrom(value));
        break;
    case AttrId::ColSpan:
        cell->setColSpan(spanFrom(value));
        break;
    default:
        // Only NOWRAP reaches this case. Its presence counts and not its text: a null value means
        // that it was removed.
        cell->setNoWrap(!value.isNull());
        break;
    }
    cell->updateSize();
}

void HTMLTableCellElementImpl::attach()
{
    // Done before the base class attaches, so that the border hints are there when the cell is
    // first styled.
    takeBordersFromTable();
    HTMLTablePartElementImpl::attach();
}

// The default style sheet gives every cell an inset border of one pixel. Most cells of most tables take none, and
// the widths are set as made, not parsed from text: a long table attaches thousands of cells.
void HTMLTableCellElementImpl::takeBordersFromTable()
{
    using enum CSSProperty;
    const HTMLTableElementImpl* table = enclosingTable(this);
    if (!table)
        return;
    // A cell with its own BORDER keeps the widths that parseAttribute gave it. Otherwise a table
    // with a border takes the hint away, so that the default inset border applies, and one without
    // sets all four sides to 0.
    if (!hasAttribute(AttrId::Border)) {
        if (table->hasBorder()) {
            removeCSSProperty(BorderWidth);
        } else if (CSSStyleDeclarationImpl* declaration = styleRules()) {
            // As parsing "0" would leave them: no shorthand entry, and one value for the four sides.
            declaration->removeProperty(BorderWidth, true);
            const Ref<CSSValueImpl> zero = makeRef<CSSPrimitiveValueImpl>(0.0f, CSS_PX);
            for (const CSSProperty side : { BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth })
                declaration->setProperty(side, zero, false, true);
        }
    }
    // The default sheet takes only BORDER=0 for no border; "00", "0px" or " 0" are no border either.
    const bool zeroBorder = !hasAttribute(AttrId::Border) && table->hasAttribute(AttrId::Border) && !table->hasBorder();
    // BORDERCOLOR comes first: it makes the style solid even where the width is 0. Next comes a
    // table whose BORDER is there but gives 0; without either, the style is left to the sheets.
    if (table->hasAttribute(AttrId::BorderColor))
        addCSSProperty(BorderStyle, "solid");
    else if (zeroBorder)
        addCSSProperty(BorderStyle, "none");
    else
        removeCSSProperty(BorderStyle);
}

mirel::RenderObject* HTMLTableCellElementImpl::createRenderer()
{
    mirel::RenderObject* renderer = HTMLTablePartElementImpl::createRenderer();
    if (renderer && renderer->isTableCell()) {
        auto* cell = static_cast<mirel::RenderTableCell*>(renderer);
        cell->setRowSpan(rowSpan());
        cell->setColSpan(colSpan());
        cell->setNoWrap(hasAttribute(AttrId::NoWrap));
    }
    return renderer;
}

int HTMLTableCellElementImpl::spanOf(AttrId attribute) const
{
    return spanFrom(getAttribute(attribute));
}

int HTMLTableCellElementImpl::spanFrom(const DOMString& value)
{
    // Values out of range fall back to 1 and are not cut to the limit: a missing value, "0", "-2"
    // and a number above maxTableSpan each give 1.
    const int span = parseInteger(value).value_or(1);
    return span >= 1 && span <= mirel::maxTableSpan ? span : 1;
}

int32_t HTMLTableCellElementImpl::cellIndex() const
{
    int32_t count = 0;
    // Spans do not count: after a single cell with COLSPAN=3, the next cell has index 1.
    for (const NodeImpl* node = previousSibling(); node; node = node->previousSibling())
        count += hasTagIn(node, cellTags);
    return count;
}

HTMLTableRowElementImpl::HTMLTableRowElementImpl(DocumentPtr* document)
    : HTMLTablePartElementImpl(document, TagId::Tr)
{
}

void HTMLTableRowElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::VAlign)
        addCSSProperty(CSSProperty::VerticalAlign, attr->value());
    else
        HTMLTablePartElementImpl::parseAttribute(attr);
}

int32_t HTMLTableRowElementImpl::rowIndex() const
{
    // For a row directly in the table, sectionRowIndex already runs over the sections before it.
    // In a section, the rows before that section are added: with one row in the head, the second
    // row of the body after it gets 1 + 1 = 2.
    const bool inSection = hasTagIn(parentNode(), sectionTags);
    return sectionRowIndex() + (inSection ? countRowsUpTo(parentNode()->previousSibling()) : 0);
}

int32_t HTMLTableRowElementImpl::sectionRowIndex() const
{
    return countRowsUpTo(previousSibling());
}

Ref<HTMLTableCellElementImpl> HTMLTableRowElementImpl::insertCell(int32_t index)
{
    const Ref cell = makeRef<HTMLTableCellElementImpl>(docPtr(), TagId::Td);
    insertChildAt(cell, index);
    return cell;
}

HTMLTableSectionElementImpl::HTMLTableSectionElementImpl(DocumentPtr* document, TagId id)
    : HTMLTablePartElementImpl(document, id)
{
}

Ref<HTMLTableRowElementImpl> HTMLTableSectionElementImpl::insertRow(int32_t index)
{
    const Ref row = makeRef<HTMLTableRowElementImpl>(docPtr());
    insertChildAt(row, index);
    return row;
}

HTMLTableColElementImpl::HTMLTableColElementImpl(DocumentPtr* document, TagId id)
    : HTMLElementImpl(document, id)
{
}

void HTMLTableColElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Span:
        // The element keeps m_span because the renderer may be made only later, when
        // createRenderer passes it on. Taking SPAN away sets it back to 1.
        m_span = value.isNull() ? 1 : parseInteger(value).value_or(0);
        return passSpanTo(renderer());
    case AttrId::Width:
        return addCSSLength(CSSProperty::Width, value);
    case AttrId::VAlign:
        return addCSSProperty(CSSProperty::VerticalAlign, value);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

mirel::RenderObject* HTMLTableColElementImpl::createRenderer()
{
    mirel::RenderObject* renderer = HTMLElementImpl::createRenderer();
    passSpanTo(renderer);
    return renderer;
}

void HTMLTableColElementImpl::passSpanTo(mirel::RenderObject* renderer) const
{
    if (renderer && renderer->isTableCol())
        static_cast<mirel::RenderTableCol*>(renderer)->setSpan(m_span);
}

HTMLTableCaptionElementImpl::HTMLTableCaptionElementImpl(DocumentPtr* document)
    : HTMLTablePartElementImpl(document, TagId::Caption)
{
}

// A caption has no BGCOLOR or BACKGROUND.
void HTMLTableCaptionElementImpl::parseAttribute(AttrImpl* attr)
{
    // Other attributes go straight to HTMLElementImpl, past HTMLTablePartElementImpl, which would
    // make hints of those two.
    if (attr->attrId() == AttrId::Align)
        addCSSProperty(CSSProperty::CaptionSide, attr->value());
    else
        HTMLElementImpl::parseAttribute(attr);
}

} // namespace DOM
