// What the part's commands hand to the host or the user. The browser has no find dialog, context menu entries or
// saving of its own here, so these keep the commands' interfaces and show nothing.
#pragma once

#include "dropin/gui/vaction.h"
#include "dropin/gui/vxmlguiclient.h"
#include "mirel/mirel_part.h"

#include <QPointer>
#include <QWidget>

class MirelFind : public QObject {
public:
    MirelFind(MirelPart* part, QWidget* parent, const char* name)
        : QObject(parent)
        , m_part(part)
    {
        setObjectName(QString::fromLatin1(name));
    }

    MirelPart* part() const { return m_part; }
    void setPart(MirelPart* part) { m_part = part; }

    QString getText() const { return {}; }
    void setText(const QString&) {}
    bool case_sensitive() const { return false; }
    void setCaseSensitive(bool) {}
    bool get_direction() const { return true; }
    void setDirection(bool) {}
    void show() {}

private:
    QPointer<MirelPart> m_part;
};

class MirelPopupGUIClient : public VXMLGUIClient {
public:
    MirelPopupGUIClient(MirelPart*, const QString& /* menuDescription */, const VURL& /* link */) {}

    static void saveURL(QWidget* /* parent */, const QString& /* caption */, const VURL&,
        const QString& /* filter */ = {}, qint32 /* cacheId */ = 0)
    {
    }
};

class MirelFontSizeAction : public VAction {
public:
    using VAction::VAction;
};
