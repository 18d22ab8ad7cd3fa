// The boxes of an APPLET. Applets never run: the box is empty when Java is on, and says so when it is off.
#pragma once

#include "mirel/rendering/renderwidget.h"

#include <QMap>

namespace DOM {
class HTMLElementImpl;
}

class VJavaApplet;

namespace mirel {

class RenderAppletBox : public RenderWidget {
public:
    using RenderWidget::RenderWidget;

    int intrinsicWidth() const override { return preferredSize().width(); }
    int intrinsicHeight() const override { return preferredSize().height(); }
    void layout() override;

private:
    QSize preferredSize() const;
};

class RenderApplet final : public RenderAppletBox {
public:
    RenderApplet(MirelView* view, const QMap<QString, QString>& arguments, DOM::HTMLElementImpl* element);

    const char* renderName() const override { return "RenderApplet"; }
    void layout() override;
    void processArguments(const QMap<QString, QString>& arguments);

private:
    VJavaApplet* applet() const;

    DOM::HTMLElementImpl* m_element;
};

class RenderEmptyApplet final : public RenderAppletBox {
public:
    explicit RenderEmptyApplet(MirelView* view);

    const char* renderName() const override { return "RenderEmptyApplet"; }
};

} // namespace mirel
