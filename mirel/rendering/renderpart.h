// The boxes of frames and embedded objects, which show the widget of a child part. The widget stays its part's: the
// hosting part destroys the child when the box has gone.
#pragma once

#include "mirel/html/htmlobjectelements.h"
#include "mirel/rendering/renderwidget.h"

#include <optional>

namespace DOM {
class HTMLFrameElementImpl;
}

namespace mirel {

class RenderPart : public RenderWidget {
public:
    RenderPart(MirelView* view, DOM::HTMLElementImpl* element);

    const char* renderName() const override { return "RenderPart"; }
    DOM::HTMLElementImpl* ownerElement() const { return m_element; }
    // The view of the page that the child shows, if it is one of ours.
    MirelView* childView() const;

    virtual void setWidget(QWidget* widget);
    // No part could be made for the child's type.
    virtual void partLoadingErrorNotify() {}

protected:
    // Null for an object.
    const DOM::HTMLFrameElementImpl* frameImpl() const;
    // The style of the frame around a child view.
    virtual int frameStyle() const = 0;
    // The size that the next layout will give a widget that comes now.
    virtual QSize roomForNewWidget() const { return { contentWidth(), contentHeight() }; }

private:
    void slotViewCleared();

    WeakPtr<DOM::HTMLElementImpl> m_element;
};

// A cell of a frameset, which gives it its place and size.
class RenderFrame final : public RenderPart {
public:
    using RenderPart::frameImpl;
    using RenderPart::RenderPart;

    const char* renderName() const override { return "RenderFrame"; }
    bool isFrame() const override { return true; }
    void layout() override;

private:
    int frameStyle() const override;
};

// An IFRAME, OBJECT or EMBED.
class RenderPartObject final : public RenderPart {
public:
    enum When { IfChanged, Always };
    using RenderPart::RenderPart;

    const char* renderName() const override { return "RenderPartObject"; }
    // Not the widget's current size, which would carry the rounding of one layout into the next.
    int intrinsicWidth() const override;
    int intrinsicHeight() const override;
    void layout() override;
    void close() override;

    // Asks the part for what the element now describes. This can run a script or show a box.
    void updateWidget(When when = IfChanged);
    void partLoadingErrorNotify() override;

private:
    int frameStyle() const override;
    QSize roomForNewWidget() const override;
    DOM::EmbedRequest currentRequest() const;

    DOM::EmbedRequest m_lastRequest;
};

} // namespace mirel
