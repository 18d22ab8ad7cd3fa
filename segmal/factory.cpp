/*
 * Makes parts through the createPartObject() hook and announces each one that createPart() gets
 * from it.
 */
#include "segmal/factory.h"

#include "dropin/segmal/part.h"

#include <QWidget>

namespace Segmal {

Part* Factory::createPart(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name,
    const char* className, const QStringList& args)
{
    Part* part = createPartObject(parentWidget, widgetName, parent, name, className, args);
    if (part)
        emit objectCreated(part);
    return part;
}

QObject* Factory::createObject(QObject* parent, const char* name, const char* className, const QStringList& args)
{
    // Unlike Q_ASSERT, qFatal() also ends a release build, so the cast below is not reached with a
    // parent that is no widget.
    if (!parent || !parent->isWidgetType())
        qFatal("ASSERT: \"parent->isWidgetType()\" in %s (%d)", __FILE__, __LINE__);
    return createPart(static_cast<QWidget*>(parent), name, parent, name, className, args);
}

// Makes nothing by default; a subclass overrides this to supply its parts.
Part* Factory::createPartObject(QWidget*, const char*, QObject*, const char*, const char*, const QStringList&)
{
    return nullptr;
}

} // namespace Segmal
