// How a part and the browser that hosts it talk to each other. Extensions are child objects of their part.
#pragma once

#include "dropin/segmal/part.h"
#include "segmal/urlargs.h"
#include "vylcore/vurl.h"

#include <QList>
#include <QMap>
#include <QPoint>

#include <bitset>
#include <sys/types.h>

class QDataStream;
class VFileItem;
using VFileItemList = QList<VFileItem*>;
Q_DECLARE_OPAQUE_POINTER(VFileItem*)

namespace Segmal {

class BrowserInterface;

class BrowserExtension : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool urlDropHandling READ isURLDropHandlingEnabled WRITE setURLDropHandlingEnabled)

public:
    explicit BrowserExtension(ReadOnlyPart* part, const char* name = nullptr);

    static BrowserExtension* childObject(QObject* part);

    // The arguments of the next or the running load. They return to the defaults when the part has completed.
    virtual void setURLArgs(const URLArgs& args) { m_args = args; }
    virtual URLArgs urlArgs() const { return m_args; }

    // The scroll position.
    virtual int xOffset() { return 0; }
    virtual int yOffset() { return 0; }

    // The part's entry in the host's history.
    virtual void saveState(QDataStream& stream);
    virtual void restoreState(QDataStream& stream);

    bool isURLDropHandlingEnabled() const { return m_urlDropHandling; }
    void setURLDropHandlingEnabled(bool enabled) { m_urlDropHandling = enabled; }

    BrowserInterface* browserInterface() const;
    void setBrowserInterface(BrowserInterface* browserInterface);

    // The standard edit actions by name, each with the slot that a host would connect it to.
    using ActionSlotMap = QMap<QByteArray, QByteArray>;
    static ActionSlotMap actionSlotMap() { return *actionSlotMapPtr(); }
    static const ActionSlotMap* actionSlotMapPtr();
    bool isActionEnabled(const char* name) const;
    // The request that waits for its turn of the event loop is not delivered: the user has asked for something else.
    void dropDelayedOpenURLRequest();
    const VURL& delayedURL() const { return m_delayedURL; }
    const URLArgs& delayedArgs() const { return m_delayedArgs; }

signals:
    void enableAction(const char* name, bool enabled);

    // A part emits the first; the host acts on the second, which comes once the handler that asked has returned.
    // Of several requests in one turn of the event loop only the last is delivered.
    void openURLRequest(const VURL& url, const Segmal::URLArgs& args);
    void openURLRequestDelayed(const VURL& url, const Segmal::URLArgs& args);

    // The part is opening a URL by itself, which the host should record.
    void openURLNotify();
    void setLocationBarURL(const QString& url);
    void setIconURL(const VURL& url);

    void createNewWindow(const VURL& url, const Segmal::URLArgs& args);
    // The receiver stores the new window's part, if it made one.
    void createNewWindow(const VURL& url, const Segmal::URLArgs& args, const Segmal::WindowArgs& windowArgs,
        Segmal::ReadOnlyPart*& part);

    void loadingProgress(int percent);
    void speedProgress(int bytesPerSecond);
    void infoMessage(const QString& text);

    void popupMenu(const QPoint& position, const VFileItemList& items);
    void popupMenu(VXMLGUIClient* client, const QPoint& position, const VFileItemList& items);
    void popupMenu(const QPoint& position, const VURL& url, const QString& mimeType, mode_t mode);
    void popupMenu(
        VXMLGUIClient* client, const QPoint& position, const VURL& url, const QString& mimeType, mode_t mode);

    void selectionInfo(const VFileItemList& items);
    void selectionInfo(const QString& text);
    void selectionInfo(const VURL::List& urls);

private:
    void slotCompleted();
    void slotOpenURLRequest(const VURL& url, const URLArgs& args);
    void slotEmitOpenURLRequestDelayed();
    void slotEnableAction(const char* name, bool enabled);

    ReadOnlyPart* m_part;
    URLArgs m_args;
    VURL m_delayedURL;
    URLArgs m_delayedArgs;
    bool m_urlDropHandling = false;
    std::bitset<32> m_actionStatus;
    QPointer<BrowserInterface> m_browserInterface;
};

// The extension of a part that contains frames.
class BrowserHostExtension : public QObject {
    Q_OBJECT

public:
    explicit BrowserHostExtension(ReadOnlyPart* part, const char* name = nullptr);

    static BrowserHostExtension* childObject(QObject* part);

    virtual QStringList frameNames() const { return {}; }
    virtual QList<ReadOnlyPart*> frames() const { return {}; }
    // False when no frame has the name that the arguments give.
    virtual bool openURLInFrame(const VURL&, const URLArgs&) { return false; }
};

} // namespace Segmal
