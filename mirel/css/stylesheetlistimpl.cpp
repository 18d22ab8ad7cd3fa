/*
 * Holds one reference to each listed sheet and gives scripts a filtered view. add() and remove()
 * change this object's own vector, while length() and item() read the document's list, or the own
 * one when there is no document.
 */
#include "mirel/css/stylesheetlistimpl.h"

#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-core/documentimpl.h"

#include <algorithm>

namespace DOM {

namespace {

// The type test guards the cast; a sheet that is not CSS counts as explicit.
bool isExplicit(const StyleSheetImpl* sheet)
{
    return !sheet->isCSSStyleSheet() || !static_cast<const CSSStyleSheetImpl*>(sheet)->implicit();
}

} // namespace

StyleSheetListImpl::StyleSheetListImpl(DocumentImpl* document)
    : m_document(document)
{
}

void StyleSheetListImpl::add(StyleSheetImpl* sheet)
{
    if (std::ranges::find(styleSheets, sheet, &Ref<StyleSheetImpl>::get) == styleSheets.end())
        styleSheets.emplace_back(sheet);
}

void StyleSheetListImpl::remove(StyleSheetImpl* sheet)
{
    std::erase_if(styleSheets, [sheet](const StyleSheetImpl* listed) { return listed == sheet; });
}

uint32_t StyleSheetListImpl::length() const
{
    return uint32_t(std::ranges::count_if(currentSheets(), isExplicit));
}

StyleSheetImpl* StyleSheetListImpl::item(uint32_t index) const
{
    for (StyleSheetImpl* sheet : currentSheets()) {
        // Implicit sheets do not lower the index: with an implicit sheet, A and B listed, item(1)
        // drops to 0 at A and returns B.
        if (isExplicit(sheet) && index-- == 0)
            return sheet;
    }
    return nullptr;
}

// The document refills the list only when it is asked for it.
const std::vector<Ref<StyleSheetImpl>>& StyleSheetListImpl::currentSheets() const
{
    return m_document ? m_document->styleSheets()->styleSheets : styleSheets;
}

} // namespace DOM
