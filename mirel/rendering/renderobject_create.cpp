// The choice of a renderer class by display.
#include "mirel/rendering/renderobject.h"

#include "mirel/dom-core/nodeimpl.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderhr.h"
#include "mirel/rendering/renderlistitem.h"
#include "mirel/rendering/rendertable.h"
#include "mirel/rendering/rendertablecell.h"
#include "mirel/rendering/rendertableparts.h"

namespace mirel {

namespace {

// Makes the renderer that fits a style's display value. A table pairs each supported display with
// an instance of this template, and createForStyle searches it, builds the object and gives it the
// style; createObject and createAnonymous both go through there. The constructors take no
// arguments, so displays that share a class, such as inline and block, differ only by the style
// set afterwards.
template<typename Renderer>
RenderObject* create()
{
    return new Renderer;
}

constexpr struct {
    EDisplay display;
    RenderObject* (*create)();
} rendererClasses[] = {
    { EDisplay::Inline, create<RenderFlow> },
    { EDisplay::Block, create<RenderFlow> },
    { EDisplay::ListItem, create<RenderListItem> },
    { EDisplay::WandRuler, create<RenderHR> },
    { EDisplay::Table, create<RenderTable> },
    { EDisplay::InlineTable, create<RenderTable> },
    { EDisplay::TableRowGroup, create<RenderTableSection> },
    { EDisplay::TableHeaderGroup, create<RenderTableSection> },
    { EDisplay::TableFooterGroup, create<RenderTableSection> },
    { EDisplay::TableRow, create<RenderTableRow> },
    { EDisplay::TableColumnGroup, create<RenderTableCol> },
    { EDisplay::TableColumn, create<RenderTableCol> },
    { EDisplay::TableCell, create<RenderTableCell> },
    { EDisplay::TableCaption, create<RenderTableCaption> },
};

} // namespace

RenderObject* RenderObject::createObject(DOM::NodeImpl* node)
{
    return createForStyle(node->style());
}

RenderObject* RenderObject::createForStyle(RenderStyle* style)
{
    for (const auto& rendererClass : rendererClasses) {
        if (rendererClass.display == style->display()) {
            RenderObject* renderer = rendererClass.create();
            renderer->setStyle(style);
            return renderer;
        }
    }
    // A display that the table does not list gets no renderer, so callers of createObject must
    // expect null.
    return nullptr;
}

RenderObject* RenderObject::createAnonymous(EDisplay display) const
{
    // The new style is derived from this object's own. The display has to be one that the table
    // lists, as the result is used at once.
    RenderObject* renderer = createForStyle(RenderStyle::createAnonymous(style(), display));
    renderer->setIsAnonymousBox(true);
    return renderer;
}

} // namespace mirel
