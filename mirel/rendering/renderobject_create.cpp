// The choice of a renderer class by display.
#include "mirel/rendering/renderobject.h"

#include "mirel/dom-core/nodeimpl.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderhr.h"
#include "mirel/rendering/renderlistitem.h"

namespace mirel {

namespace {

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
    return nullptr;
}

RenderObject* RenderObject::createAnonymous(EDisplay display) const
{
    RenderObject* renderer = createForStyle(RenderStyle::createAnonymous(style(), display));
    renderer->setIsAnonymousBox(true);
    return renderer;
}

} // namespace mirel
