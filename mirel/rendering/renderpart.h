// The box of a frame or an embedded object, which shows the widget of a child part.
#pragma once

#include "mirel/rendering/renderwidget.h"

namespace mirel {

class RenderPart : public RenderWidget {
public:
    using RenderWidget::RenderWidget;

    // The element that the box belongs to.
    virtual DOM::NodeImpl* ownerElement() const = 0;
    virtual void setWidget(QWidget* widget) { setQWidget(widget); }
    // No part could be made for the child's type.
    virtual void partLoadingErrorNotify() {}
};

} // namespace mirel
