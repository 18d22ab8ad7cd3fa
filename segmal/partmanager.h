// Keeps the parts of a window and knows which is active: the one last clicked into or given the focus.
// It owns neither parts nor widgets.
#pragma once

#include "dropin/segmal/part.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class VInstance;

namespace Segmal {

class PartManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(SelectionPolicy selectionPolicy READ selectionPolicy WRITE setSelectionPolicy)
    Q_PROPERTY(bool allowNestedParts READ allowNestedParts WRITE setAllowNestedParts)
    Q_PROPERTY(bool ignoreScrollBars READ ignoreScrollBars WRITE setIgnoreScrollBars)

public:
    enum SelectionPolicy {
        Direct, // A click activates.
        TriState, // A click selects a selectable part, and a further click activates it.
    };
    Q_ENUM(SelectionPolicy)

    explicit PartManager(QWidget* parent, const char* name = nullptr);
    PartManager(QWidget* topLevel, QObject* parent, const char* name = nullptr);

    SelectionPolicy selectionPolicy() const { return m_selectionPolicy; }
    void setSelectionPolicy(SelectionPolicy policy) { m_selectionPolicy = policy; }
    // Whether a part inside another part can be active; if not, the outermost one is.
    bool allowNestedParts() const { return m_allowNestedParts; }
    void setAllowNestedParts(bool allow) { m_allowNestedParts = allow; }
    bool ignoreScrollBars() const { return m_ignoreScrollBars; }
    void setIgnoreScrollBars(bool ignore) { m_ignoreScrollBars = ignore; }

    virtual void addPart(Part* part, bool setActive = true);
    virtual void removePart(Part* part);
    virtual void replacePart(Part* oldPart, Part* newPart, bool setActive = true);
    const QList<Part*>& parts() const { return m_parts; }

    // A null widget means the part's own.
    virtual void setActivePart(Part* part, QWidget* widget = nullptr);
    virtual Part* activePart() const { return m_active.part; }
    virtual QWidget* activeWidget() const { return m_active.widget; }

    virtual void setSelectedPart(Part* part, QWidget* widget = nullptr);
    virtual Part* selectedPart() const { return m_selected.part; }
    virtual QWidget* selectedWidget() const { return m_selected.widget; }

    Part* findPartFromWidget(QWidget* widget, const QPoint& globalPosition) const;
    Part* findPartFromWidget(QWidget* widget) const;

    // Only events in these windows count.
    void addManagedTopLevelWidget(const QWidget* topLevel);
    void removeManagedTopLevelWidget(const QWidget* topLevel);

    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void partAdded(Segmal::Part* part);
    void partRemoved(Segmal::Part* part); // The part may be dying: only compare the pointer.
    void activePartChanged(Segmal::Part* part);

protected:
    virtual void setActiveInstance(VInstance* instance);

private:
    friend class Part;

    struct Target {
        Part* part = nullptr;
        QPointer<QWidget> widget;

        bool is(const Part* otherPart, const QWidget* otherWidget) const
        {
            return part == otherPart && widget == otherWidget;
        }
    };

    // One press reaches the filter again for every ancestor that it is passed on to.
    struct Press {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF globalPosition;
        QPointer<QWidget> receiver;
    };

    void forgetDyingPart(Part* part);
    void slotWidgetDestroyed(QObject* widget);
    void watchWidget(QWidget* widget);
    bool unregister(Part* part);
    void releaseStates(const Part* part);
    template<typename StateEvent>
    void sendStateEvent(bool entered, const Target& target);

    bool isPassedOnPress(QWidget* receiver, const QMouseEvent& event);
    Target targetOfEvent(QWidget* receiver, const QEvent& event) const;
    bool handleTriState(const Target& target, QEvent::Type type);

    QList<Part*> m_parts;
    Target m_active;
    Target m_selected;
    Press m_lastPress;
    QList<QPointer<const QWidget>> m_managedTopLevelWidgets;
    SelectionPolicy m_selectionPolicy = Direct;
    bool m_allowNestedParts = false;
    bool m_ignoreScrollBars = false;
};

} // namespace Segmal
