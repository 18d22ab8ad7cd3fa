// Named actions, the collection in which they are found again, and the standard ones.
// Slots are given as pointers to members or as functors.
#pragma once

#include "dropin/vlocale.h"

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

class VAction : public QAction {
public:
    VAction(const QString& text, const QKeySequence& accelerator, QObject* parent, const char* name = nullptr);

    template<typename Receiver, typename Slot>
    VAction(const QString& text, const QKeySequence& accelerator, const Receiver* receiver, Slot slot, QObject* parent,
        const char* name = nullptr)
        : VAction(text, accelerator, parent, name)
    {
        connect(this, &QAction::triggered, receiver, slot);
    }

    template<typename Receiver, typename Slot>
    VAction(const QString& text, const QString& /*iconName*/, const QKeySequence& accelerator, const Receiver* receiver,
        Slot slot, QObject* parent, const char* name = nullptr)
        : VAction(text, accelerator, receiver, slot, parent, name)
    {
    }

    void assignIconSet(const QString& iconName, const QIcon& icon) { m_icons.insert(iconName, icon); }
    // Shows the icon that was assigned under that name, or none.
    void setIcon(const QString& iconName) { setIcon(m_icons.value(iconName)); }
    using QAction::setIcon;

private:
    QHash<QString, QIcon> m_icons;
};

// The place of a choice among several items. No menu shows one, so it keeps no items and never fires.
class VSelectAction : public QAction {
public:
    explicit VSelectAction(QObject* parent, const char* name = nullptr);

    template<typename Receiver, typename Slot>
    VSelectAction(const QString& /*text*/, const QKeySequence& /*accelerator*/, const Receiver*, Slot, QObject* parent,
        const char* name = nullptr)
        : VSelectAction(parent, name)
    {
    }

    void setItems(const QStringList&) {}
    void setCurrentItem(int) {}
    int currentItem() const { return 0; }
    QString currentText() const { return {}; }
};

// The parent of a component's actions.
class VActionCollection : public QObject {
public:
    explicit VActionCollection(QObject* parent = nullptr, const char* name = nullptr);

    QAction* action(const char* name) const;
};

namespace VStdAction {

template<typename Receiver, typename Slot>
VAction* find(const Receiver* receiver, Slot slot, QObject* parent, const char* name = nullptr)
{
    return new VAction(i18n("Find..."), QKeySequence(), receiver, slot, parent, name ? name : "find");
}

template<typename Receiver, typename Slot>
VAction* selectAll(const Receiver* receiver, Slot slot, QObject* parent, const char* name = nullptr)
{
    return new VAction(i18n("Select All"), QKeySequence(), receiver, slot, parent, name ? name : "selectall");
}

} // namespace VStdAction
