// The script side of one document in one part: its interpreter, its origin, and the values that live as long as it
// is shown.
#pragma once

#include "mirel/oxaproxy.h"
#include "oxa/value.h"
#include "vylcore/vurl.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <bitset>
#include <memory>
#include <unordered_set>
#include <utility>

class MirelPart;
class OxaScript;

namespace DOM {
class Node;
}

namespace Oxa {

class DOMObject;
class GlobalImp;
class Window;

// Equal protocol, host, port, user and password, letter case included.
bool originCheck(const VURL& first, const VURL& second);

// The part's proxy owns the page while it is shown; its window keeps the cleared remains for as long as scripts can
// reach that.
class ScriptPage : public QObject, public std::enable_shared_from_this<ScriptPage> {
    Q_OBJECT

public:
    // The global object compares by `windowIdentity`, which every page of the part shares.
    static std::shared_ptr<ScriptPage> create(MirelPart* part, std::shared_ptr<const void> windowIdentity);
    ~ScriptPage() override;

    // The page that the part shows now. It is made on first use, even where scripting is off.
    static ScriptPage& of(MirelPart* part);
    // The page whose script is running, and whose rights count. Null outside scripts.
    static ScriptPage* active();

    MirelPart* part() const; // Null once it is destroyed. After clear() it shows another page.
    Window* window() const { return m_window; }
    GlobalImp* globalObject() const; // Null once the page is cleared and its scripts have returned.

    bool isShown() const { return m_isShown; }
    const VURL& origin() const { return m_origin; }
    // A page without an origin matches only itself.
    bool sharesOriginWith(const ScriptPage& other) const;

    // A null node makes the global object the this-object. Both need a page that is shown. With `returnedOnly`, only
    // the value of a return statement that ended the code is a result.
    QVariant evaluate(QStringView code, const DOM::Node& node, bool returnedOnly = false);
    void call(const OxaO& function, const OxaO& thisValue, const List& args);
    // For an Entry, under which objects are made on the page's behalf.
    OxaScript& interpreter() const { return *m_interpreter; }

    // Saves the wrapper from the collector while the page is shown and the DOM holds its object (see
    // DOMObject::isHeldByTheDom); else it lives as long as scripts reach it or its holder (see DOMObject::holder).
    void keep(DOMObject* wrapper);
    // Takes the wrapper, which is being freed, out of every page's list.
    static void forget(const DOMObject* wrapper);
    // In a collection, when scripts are found to reach `reached`: marks the kept wrappers whose DOM objects only its
    // holder holds, and the holder's wrapper (see DOMObject::holder).
    static void markKeptWith(const DOMObject& reached);

    // Ends the page. A script that is running goes on to its end, and only then is the interpreter freed.
    void clear();

Q_SIGNALS:
    // Whatever would run the page's code later must stop. Receivers must not run script.
    void cleared();

private:
    friend class ScriptRun;

    explicit ScriptPage(MirelPart* part);

    void releaseIfIdle();
    static void markKept();

    QPointer<QObject> m_part;
    VURL m_origin;
    std::unique_ptr<OxaScript> m_interpreter;
    Window* m_window = nullptr;
    std::unordered_set<const DOMObject*> m_kept;
    int m_runs = 0;
    bool m_isShown = true;
};

// Shows a line in the status bar of the part's window, where the part's load would cover it at once: after the load
// has said that it is complete, if it is loading or is about to.
void showStatusLine(MirelPart& part, const QString& text, bool loadIsDue = false);

// One run of a script of a page, from the call into its interpreter to the return, pushed and popped by the run itself.
// A run that starts while another one runs is within that one.
class ScriptRun {
public:
    explicit ScriptRun(ScriptPage& page);
    ~ScriptRun();
    Q_DISABLE_COPY_MOVE(ScriptRun)

    static ScriptRun* current(); // The innermost of those that are running; null outside scripts.
    // Each run, on any page, has a number above those of the runs before it. 0 stands for none.
    static quint64 lastSerial(); // That of the run that started last.
    quint64 serial() const { return m_serial; }

    // The outermost run that this one was started by, through the runs between them: this run itself, unless the run
    // that it is within started it. A run that starts while another waits for the user, as a timer's during a box, was
    // not started by that run.
    ScriptRun& origin() const { return *m_origin; }
    // It began once its part was closing, as the unload handler of a page that the user closes does.
    bool isInClose() const { return m_inClose; }

    // Ends the current run, as the user's stop does, with the runs that it was started by.
    static void stopCurrent();
    // The kinds of question that the user has refused in the runs that the origin started, the origin's own included.
    bool hasRefused(ScriptQuestion kind) const { return m_origin->m_refused.test(size_t(kind)); }
    void refuse(ScriptQuestion kind) { m_origin->m_refused.set(size_t(kind)); }

    // The windows that the runs that the origin started have opened, the origin's own included, and the last of them
    // while it is there.
    int windowsOpened() const { return m_origin->m_windowsOpened; }
    MirelPart* lastWindowOpened() const;
    bool lastWindowLoads() const { return m_origin->m_lastWindowLoads; } // It has been given a page to load.
    void addWindowOpened(MirelPart* part, bool loads);
    // True the first time only: the user is told once that the runs may open no more windows.
    bool takesWindowRefusal() { return !std::exchange(m_origin->m_toldOfRefusedWindows, true); }

    // A script stopped for running too long leaves nothing to run after it.
    void finish(const OxaScript& interpreter) const;

private:
    std::shared_ptr<ScriptPage> m_page;
    ScriptRun* m_outer;
    ScriptRun* m_origin;
    quint64 m_serial;
    int m_loopLevel;
    bool m_inClose;
    bool m_stopped = false;
    std::bitset<3> m_refused;
    int m_windowsOpened = 0;
    QPointer<QObject> m_lastWindowOpened;
    bool m_lastWindowLoads = false;
    bool m_toldOfRefusedWindows = false;
};

// A script value that something outside the engine holds, such as a listener's function. It belongs to the page that
// was active when it was made, and becomes empty when that is cleared. It does not keep the value alive: whoever holds
// this marks it while the value can still be used.
class PageValue {
public:
    explicit PageValue(Value value);
    ~PageValue();
    Q_DISABLE_COPY_MOVE(PageValue)

    OxaO value() const { return m_value; }
    ScriptPage* page() const { return m_page.get(); } // Null when the value is empty.
    void mark() const;

private:
    Value m_value;
    std::shared_ptr<ScriptPage> m_page;
    QMetaObject::Connection m_connection;
};

} // namespace Oxa
