// One browsing context of the main window: an HTML part with its history, and the state that the window's bars show
// for it. A view and its part go together, whichever is deleted first.
#pragma once

#include "segmal/urlargs.h"
#include "vylcore/vurl.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class HTMLView;
class MirelPart;
class VRun;

namespace Nuv {
class Job;
}

namespace Segmal {
class BrowserHostExtension;
}

class View : public QObject {
    Q_OBJECT

public:
    View(const QString& frameName, QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name);
    ~View() override;

    HTMLView* document() const { return m_part; }
    QString caption() const { return m_caption; }
    QString locationBarURL() const { return m_locationBarURL; }
    bool isStopEnabled() const { return m_stopEnabled; } // It is loading.
    // What the user's Stop acts on: the view is loading, a navigation that its page or a frame of it has asked for
    // waits, or one of them has moved by itself within the last two seconds, as the next step of a loop would.
    bool hasSomethingToStop() const;
    bool isFindEnabled() const { return m_findEnabled; }

    qsizetype historyLength() const { return std::ssize(m_history); }
    bool canGoBack() const { return m_current > 0; }
    bool canGoForward() const { return m_current + 1 < historyLength(); }
    // Moves once the running script has returned. Of several requests the last counts.
    void goHistoryDelayed(int steps);

    // The names of the page's frames, at any depth.
    QStringList frameNames() const;
    // Whether the view or one of its frames has the name. For the view itself the host extension is null.
    bool canHandleFrame(const QString& name, Segmal::BrowserHostExtension** hostExtension = nullptr) const;

    // For the probe, once the type is known.
    void openURL(const VURL& url, const QString& serviceType, const Segmal::URLArgs& args);

public slots:
    // A request with a frame name is passed on through openURLRequest().
    void openURL(const VURL& url, const Segmal::URLArgs& args = {});
    void back() { goHistory(-1); }
    void forward() { goHistory(1); }
    void reload();
    void stop();
    // The user's Stop: it also ends what the page's scripts have set to run or load later.
    void stopPage();

    void setFindEnabled(bool enabled) { m_findEnabled = enabled; }
    void setFindText(const QString& text) { m_findText = text; }
    void find();
    void findNext();

signals:
    void openURLRequest(View* view, const VURL& url, const Segmal::URLArgs& args);
    void captionChanged(const QString& caption);
    void locationBarURLChanged(const QString& url);
    void stopStatusChanged(bool enabled); // As hasSomethingToStop().
    void backStatusChanged(bool enabled);
    void forwardStatusChanged(bool enabled);
    void statusMessage(const QString& text);

private:
    struct HistoryEntry {
        VURL url;
        QByteArray state;
    };

    void connectPart();
    void htmlViewDestroyed();
    void pageRequestedURL(const VURL& url, const Segmal::URLArgs& args);

    void startProbe(const VURL& url, const Segmal::URLArgs& args);
    void abandonProbe();
    void runError();
    void started(Nuv::Job* job);
    void completed();

    void createHistoryEntry();
    void updateHistoryEntry();
    void announceHistory();
    bool goHistory(int steps); // False when there is no entry that far.
    void goHistoryFromBuffer();
    void openURLNotify();

    void setCaption(const QString& caption);
    void setLocationBarURL(const QString& url);
    void setStopEnabled(bool enabled);
    void announceStop();
    void movedByPage(); // Its page or a frame of that page has moved by itself, as the next step of a loop would.
    void infoMessage(Nuv::Job* job, const QString& text);

    const QString m_frameName;
    HTMLView* m_part;
    QPointer<VRun> m_run;

    std::vector<HistoryEntry> m_history;
    qsizetype m_current = -1;
    int m_bufferedSteps = 0;
    bool m_bufferedMoveWaits = false; // The buffered steps are due at the next turn of the event loop.

    QString m_caption;
    QString m_locationBarURL;
    QString m_previousLocationBarURL;
    QString m_findText;
    QPointer<MirelPart> m_findPart; // The part that the next search goes on in.
    QPointer<MirelPart> m_matchPart; // The part that shows the last match.
    bool m_stopEnabled = false;
    QTimer m_movedByPage;
    bool m_stopAnnounced = false;
    bool m_findEnabled = false;
};
