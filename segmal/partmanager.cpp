/*
 * Keeps a list of parts and tracks which one is active and which is selected. An event filter on
 * the application catches presses and focus changes, climbs from the receiving widget to a
 * registered part, and activates or selects it. Each change is sent as an event to the old part
 * and widget, then to the new ones. Handlers run inside these calls and may call back into the
 * manager, so the state is stored before events go out and partly checked again afterwards.
 */
#include "segmal/partmanager.h"

#include "dropin/vdebug.h"
#include "dropin/vglobal.h"
#include "segmal/event.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <utility>

namespace Segmal {
namespace {

// Windows in which a press or focus change leaves the active part alone. A dialog that is not
// modal is not among them.
bool isTransientWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return (type == Qt::Dialog && widget.isModal()) || type == Qt::Popup || type == Qt::Tool;
}

void warnIfNotClickable(const Part& part, const QWidget& widget)
{
    const Qt::FocusPolicy policy = widget.focusPolicy();
    if (policy != Qt::NoFocus && policy != Qt::TabFocus)
        return;
    vdWarning() << "Part '" << part.objectName() << "' has a widget " << widget.objectName()
                << " with a focus policy of " << (policy == Qt::NoFocus ? "NoFocus" : "TabFocus")
                << ". It should have at least a ClickFocus policy, for part activation to work well.\n";
}

} // namespace

PartManager::PartManager(QWidget* parent, const char* name)
    : PartManager(parent, parent, name)
{
}

PartManager::PartManager(QWidget* topLevel, QObject* parent, const char* name)
    : QObject(parent)
{
    setObjectName(QString::fromUtf8(name));
    // On the application object, the filter sees events for objects in all windows, hence the list
    // of managed windows.
    qApp->installEventFilter(this);
    addManagedTopLevelWidget(topLevel);
}

void PartManager::addPart(Part* part, bool setActive)
{
    // Adding a part twice does nothing, not even activate it.
    if (m_parts.contains(part))
        return;
    // Must precede the activation, since setActivePart() turns away a part that is not in the
    // list.
    m_parts.append(part);
    part->setManager(this);
    // A part tells only its latest manager that it is dying.
    connect(part, &QObject::destroyed, this, [this, part] { forgetDyingPart(part); });

    if (setActive)
        setActivePart(part);
    if (QWidget* widget = part->widget()) {
        // Focus follows activation, so the event filter finds the part already active when the
        // FocusIn arrives.
        if (setActive)
            widget->setFocus();
        warnIfNotClickable(*part, *widget);
        widget->show();
    }
    emit partAdded(part);
}

void PartManager::removePart(Part* part)
{
    if (unregister(part))
        releaseStates(part);
}

void PartManager::replacePart(Part* oldPart, Part* newPart, bool setActive)
{
    // If the old part is not registered, the new one is not added either.
    if (!unregister(oldPart))
        return;
    releaseStates(oldPart);
    addPart(newPart, setActive);
}

bool PartManager::unregister(Part* part)
{
    if (!m_parts.removeOne(part)) {
        vdFatal() << "Can't remove part " << part->objectName() << ", not in VPartManager's list.\n";
        return false;
    }
    // Stops a later destruction from reaching forgetDyingPart(), and keeps a part that is added
    // again from being connected twice.
    disconnect(part, &QObject::destroyed, this, nullptr);
    emit partRemoved(part);
    return true;
}

void PartManager::releaseStates(const Part* part)
{
    // Activating null also clears the selection, so the check below matters for a part that is
    // selected without being active.
    if (m_active.part == part)
        setActivePart(nullptr);
    if (m_selected.part == part)
        setSelectedPart(nullptr);
}

// Neither the part nor its widget, which dies with it, gets an event.
void PartManager::forgetDyingPart(Part* part)
{
    if (!m_parts.removeOne(part))
        return;
    const bool wasActive = m_active.part == part;
    if (wasActive)
        m_active = {};
    if (m_selected.part == part)
        m_selected = {};
    emit partRemoved(part);
    // Announces that no part is active; with m_active already empty, no event goes to the dying
    // part. It is skipped if a receiver of partRemoved has activated another part.
    if (wasActive && !m_active.part)
        setActivePart(nullptr);
}

void PartManager::watchWidget(QWidget* widget)
{
    // The same widget can be activated many times, and UniqueConnection keeps the slot from
    // running once for each.
    if (widget)
        connect(widget, &QObject::destroyed, this, &PartManager::slotWidgetDestroyed, Qt::UniqueConnection);
}

// Guarded pointers to a widget are still set while it says that it is destroyed.
void PartManager::slotWidgetDestroyed(QObject* widget)
{
    if (m_selected.widget == widget)
        m_selected.widget = nullptr;
    if (m_active.widget == widget) {
        // Cleared first, so that the deactivation below sends its event to the part but not to the
        // dying widget.
        m_active.widget = nullptr;
        setActivePart(nullptr);
    }
}

template<typename StateEvent>
void PartManager::sendStateEvent(bool entered, const Target& target)
{
    if (!target.part)
        return;
    // The target may be m_active or m_selected itself, which a handler can change, so the widget
    // is copied. The guard turns null if the part's handler deletes the widget, and the second
    // send is then skipped.
    const QPointer<QWidget> widget = target.widget;
    StateEvent event(entered, target.part, widget.data());
    QApplication::sendEvent(target.part, &event);
    if (widget)
        QApplication::sendEvent(widget, &event);
}

void PartManager::setActivePart(Part* part, QWidget* widget)
{
    if (part && !m_parts.contains(part)) {
        vdWarning() << "PartManager::setActivePart : trying to activate a non-registered part! " << part->objectName()
                    << "\n";
        return;
    }
    // Climbs one parent at a time: with C inside B inside A, asking for C activates A with A's own
    // widget. The outer part must be registered too, or the call ends in the warning above.
    if (part && !m_allowNestedParts) {
        if (auto* outer = qobject_cast<Part*>(part->parent()))
            return setActivePart(outer, outer->widget());
    }
    // Null is not cut short here: forgetDyingPart() clears m_active itself and still needs
    // activePartChanged to be emitted.
    if (part && part == m_active.part && (!widget || widget == m_active.widget))
        return;

    setSelectedPart(nullptr);
    const Target next { part, part && !widget ? part->widget() : widget };
    // m_active already holds the new target while the old part hears that it is left.
    sendStateEvent<PartActivateEvent>(false, std::exchange(m_active, next));
    // The handlers may have activated another part, or removed this one.
    m_active = m_parts.contains(part) ? next : Target();
    watchWidget(m_active.widget);
    sendStateEvent<PartActivateEvent>(true, m_active);

    setActiveInstance(m_active.part ? m_active.part->instance() : nullptr);
    emit activePartChanged(m_active.part);
}

void PartManager::setSelectedPart(Part* part, QWidget* widget)
{
    if (m_selected.is(part, widget))
        return;
    const Target next { part, part && !widget ? part->widget() : widget };
    watchWidget(next.widget);
    sendStateEvent<PartSelectEvent>(false, std::exchange(m_selected, next));
    // Reads m_selected again, so nothing is sent if a handler has cleared the selection meanwhile.
    sendStateEvent<PartSelectEvent>(true, m_selected);
}

void PartManager::setActiveInstance(VInstance* instance)
{
    VGlobal::setActiveInstance(instance);
}

Part* PartManager::findPartFromWidget(QWidget* widget, const QPoint& globalPosition) const
{
    for (Part* part : m_parts) {
        // hitTest() may answer with a different part, which counts only if it is registered here.
        // The first hit in list order wins.
        if (Part* hit = part->hitTest(widget, globalPosition); hit && m_parts.contains(hit))
            return hit;
    }
    return nullptr;
}

Part* PartManager::findPartFromWidget(QWidget* widget) const
{
    for (Part* part : m_parts) {
        if (part->widget() == widget)
            return part;
    }
    return nullptr;
}

void PartManager::addManagedTopLevelWidget(const QWidget* topLevel)
{
    // Drops the entries of windows that have been deleted. Only real windows are added below,
    // because targetOfEvent() compares against widget->window().
    m_managedTopLevelWidgets.removeAll(nullptr);
    if (topLevel && topLevel->isWindow() && !m_managedTopLevelWidgets.contains(topLevel))
        m_managedTopLevelWidgets.append(topLevel);
}

void PartManager::removeManagedTopLevelWidget(const QWidget* topLevel)
{
    m_managedTopLevelWidgets.removeAll(topLevel);
}

bool PartManager::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool isPress = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // Runs for each event that the filter sees, so the cheap type test comes first. It also
    // ensures that the events cast to QMouseEvent further on are presses.
    if ((!isPress && type != QEvent::FocusIn) || !object->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(object);
    if (isPress && isPassedOnPress(receiver, static_cast<const QMouseEvent&>(*event)))
        return false;

    const Target target = targetOfEvent(receiver, *event);
    if (!target.part)
        return false;
    if (m_selectionPolicy == TriState)
        return handleTriState(target, type);
    if (target.part != m_active.part)
        setActivePart(target.part, target.widget);
    return false;
}

// Qt offers a press that a widget ignores to its parent, and the filter sees it again. Without
// this check, a press that has just activated an inner part could go on to activate the outer one.
bool PartManager::isPassedOnPress(QWidget* receiver, const QMouseEvent& event)
{
    // Passed-on presses are stored as well, so a press that climbs from child to parent to
    // grandparent is recognised at each step.
    const Press last
        = std::exchange(m_lastPress, { event.type(), event.timestamp(), event.globalPosition(), receiver });
    return last.receiver && last.receiver->parentWidget() == receiver && last.type == event.type()
        && last.timestamp == event.timestamp() && last.globalPosition == event.globalPosition();
}

PartManager::Target PartManager::targetOfEvent(QWidget* receiver, const QEvent& event) const
{
    for (QWidget* widget = receiver; widget && !isTransientWindow(*widget); widget = widget->parentWidget()) {
        // Checked at each step, because parentWidget() can lead from one window into the window
        // that owns it.
        if (!m_managedTopLevelWidgets.contains(widget->window()))
            break;
        if (m_ignoreScrollBars && qobject_cast<QScrollBar*>(widget))
            break;
        // Focus needs the part's exact widget, while a press lets each part judge by position.
        Part* part = event.type() == QEvent::FocusIn
            ? findPartFromWidget(widget)
            : findPartFromWidget(widget, static_cast<const QMouseEvent&>(event).globalPosition().toPoint());
        if (part)
            return { part, widget };
    }
    return {};
}

// True when the event is used up.
bool PartManager::handleTriState(const Target& target, QEvent::Type type)
{
    const bool isDoubleClick = type == QEvent::MouseButtonDblClick;
    const bool isSelected = m_selected.is(target.part, target.widget);
    // On a selectable part, the first press selects, the second activates, and both are used up;
    // the third finds the part active and unselected, and goes through to the widget.
    if (m_active.is(target.part, target.widget) && (isDoubleClick || !isSelected)) {
        if (!isDoubleClick)
            setSelectedPart(nullptr);
        return false;
    }
    // A double click, or a part that cannot be selected, skips the selection step.
    if (isDoubleClick || isSelected || !target.part->isSelectable())
        setActivePart(target.part, target.widget);
    else
        setSelectedPart(target.part, target.widget);
    return true;
}

} // namespace Segmal
