/*
 * Constructs named actions under a parent, and looks them up by that name among a collection's
 * direct children.
 */
#include "dropin/gui/vaction.h"

VAction::VAction(const QString& text, const QKeySequence& accelerator, QObject* parent, const char* name)
    : QAction(text, parent)
{
    setObjectName(name);
    setShortcut(accelerator);
}

VSelectAction::VSelectAction(QObject* parent, const char* name)
    : QAction(parent)
{
    setObjectName(name);
}

VActionCollection::VActionCollection(QObject* parent, const char* name)
    : QObject(parent)
{
    setObjectName(name);
}

QAction* VActionCollection::action(const char* name) const
{
    // findChild() takes a null name to match any action, so null is answered here.
    return name ? findChild<QAction*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly) : nullptr;
}
