/*
 * Puts a widget in an applet's place, the Java one or a label, and sizes the box by its hint. A
 * layout measures the box first and only then passes the PARAM values and shows the applet.
 */
#include "mirel/rendering/renderapplet.h"

#include "dropin/vlocale.h"
#include "mirel/html/htmlobjectelements.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "mirel/vjavaappletwidget.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace mirel {

QSize RenderAppletBox::preferredSize() const
{
    // Serves when there is no widget or its hint is invalid, that is, has a negative side; a hint
    // of 0 by 0 is used as it is.
    constexpr QSize fallback(150, 150);
    return widget() && widget()->sizeHint().isValid() ? widget()->sizeHint() : fallback;
}

void RenderAppletBox::layout()
{
    calcSize();
    fitWidgetToContentBox();
    // A percentage depends on room that may change, so such a box stays marked as not laid out.
    setLayouted(!style()->width().isPercent() && !style()->height().isPercent());
}

RenderApplet::RenderApplet(MirelView* view, const QMap<QString, QString>& arguments, DOM::HTMLElementImpl* element)
    : RenderAppletBox(view)
    , m_element(element)
{
    setQWidget(new VJavaAppletWidget(view->part()->createJavaContext(), view->viewport()));
    processArguments(arguments);
}

VJavaApplet* RenderApplet::applet() const
{
    return widget() ? static_cast<VJavaAppletWidget*>(widget())->applet() : nullptr;
}

void RenderApplet::processArguments(const QMap<QString, QString>& arguments)
{
    if (!applet())
        return;
    applet()->setBaseURL(arguments[u"baseURL"_s]);
    applet()->setAppletClass(arguments[u"code"_s]);
    if (const QString codeBase = arguments[u"codeBase"_s]; !codeBase.isEmpty())
        applet()->setCodeBase(codeBase);
    // A missing key yields a null string, and the class name stands in; a name that is empty but
    // not null is kept.
    applet()->setAppletName(arguments[arguments[u"name"_s].isNull() ? u"code"_s : u"name"_s]);
    if (const QString archives = arguments[u"archive"_s]; !archives.isEmpty())
        applet()->setArchives(archives);
}

void RenderApplet::layout()
{
    RenderAppletBox::layout();
    if (!applet())
        return;
    // Read at every layout, so PARAM children added since the last one are passed too.
    for (const DOM::HTMLParamElementImpl* param : DOM::HTMLParamElementImpl::childrenOf(*m_element))
        applet()->setParameter(param->name(), param->value());
    static_cast<VJavaAppletWidget*>(widget())->showApplet();
}

RenderEmptyApplet::RenderEmptyApplet(MirelView* view)
    : RenderAppletBox(view)
{
    auto* label = new QLabel(i18n("Java Applet is not loaded. (Java interpreter disabled)"), view->viewport());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setQWidget(label);
}

} // namespace mirel
