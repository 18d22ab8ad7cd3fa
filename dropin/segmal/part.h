// Parts: embeddable components that own one widget. Deleting either the part or its widget deletes the other.
#pragma once

#include "dropin/gui/vxmlguiclient.h"
#include "vylcore/vurl.h"

#include <QObject>
#include <QPointer>

class QWidget;
class VInstance;

namespace Nuv {
class Job;
}

namespace Segmal {

class GUIActivateEvent;
class PartActivateEvent;
class PartManager;
class PartSelectEvent;

class Part : public QObject, public VXMLGUIClient {
    Q_OBJECT

public:
    explicit Part(QObject* parent = nullptr, const char* name = nullptr);
    ~Part() override;

    // Null as soon as the widget's destruction has begun.
    virtual QWidget* widget() { return m_widget; }
    virtual Part* hitTest(QWidget* widget, const QPoint& globalPosition);

    VInstance* instance() const { return m_instance; }
    void setInstance(VInstance* instance, bool /* isBrowserComponent */ = false) { m_instance = instance; }

    PartManager* manager() const;
    void setManager(PartManager* manager);
    bool isSelectable() const { return false; }

    bool event(QEvent* event) override;

signals:
    void setWindowCaption(const QString& caption);
    void setStatusBarText(const QString& text);

protected:
    void setWidget(QWidget* widget);

    virtual void partActivateEvent(PartActivateEvent*) {}
    virtual void partSelectEvent(PartSelectEvent*) {}
    virtual void guiActivateEvent(GUIActivateEvent*) {}

private:
    void slotWidgetDestroyed();
    QWidget* takeWidget();

    VInstance* m_instance = nullptr;
    QPointer<PartManager> m_manager;
    QWidget* m_widget = nullptr;
};

// A part that shows the document at a URL.
class ReadOnlyPart : public Part {
    Q_OBJECT

public:
    using Part::Part;

public slots:
    VURL url() const { return m_url; }
    virtual bool openURL(const VURL& url) = 0;
    virtual bool closeURL() = 0;

signals:
    void started(Nuv::Job* job); // Null when nothing has to be fetched.
    void completed();
    void completed(bool redirectionPending);
    void canceled(const QString& errorText);

protected:
    void guiActivateEvent(GUIActivateEvent* event) override;

    VURL m_url;
};

} // namespace Segmal
