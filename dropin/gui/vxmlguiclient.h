// The owner of a component's actions. No menus are built from descriptions, so the calls about them do nothing.
#pragma once

#include <QList>
#include <QString>

#include <memory>

class VAction;
class VActionCollection;
class VInstance;

class VXMLGUIClient {
public:
    VXMLGUIClient();
    virtual ~VXMLGUIClient();

    VActionCollection* actionCollection() const { return m_actions.get(); }

    void setXMLFile(const QString& /* file */) {}
    void plugActionList(const QString& /* name */, const QList<VAction*>&) {}
    void unplugActionList(const QString& /* name */) {}

private:
    std::unique_ptr<VActionCollection> m_actions;
};

class VXMLGUIFactory {
public:
    static QString readConfigFile(const QString& /* file */, VInstance*) { return {}; }
};
