// The bindings as a part sees them, and what they keep for a part from one page to the next.
#pragma once

#include "mirel/oxaproxy.h"

#include <QPointer>

#include <memory>
#include <utility>

OxaProxy* oxa_html_init(MirelPart* part);

namespace Oxa {

class ScriptPage;

// Puts oxa_html_init() into the library registry. A program calls this before any part runs a script.
void registerLibrary();

class ScriptProxy final : public OxaProxy {
public:
    explicit ScriptProxy(MirelPart* part);
    ~ScriptProxy() override;

    // Made on first use, even where scripting is off.
    static ScriptProxy& of(MirelPart* part);

    // The page that is shown, made on first use.
    ScriptPage& page();

    // The part whose open() made this window; null once that is gone.
    MirelPart* opener() const;
    bool isOpenedByScript() const { return m_openedByScript; }
    void setOpener(MirelPart* opener);

    // Far more than a person could use at once: pages whose scripts open windows that open windows in turn, as a page
    // that opens itself when it loads, must not fill the memory with them.
    static constexpr int maxOpenWindowsOfFamily = 50;
    // The windows that scripts opened from this window, and from those windows in turn, that are still open.
    int openWindowsOfFamily() const { return m_family ? *m_family : 0; }
    // Counts the window, which a script of this window has opened, as one of those.
    void addToFamily(ScriptProxy& opened);
    // True the first time only: a part that is closing shows one box of its scripts.
    bool takesBoxOfClose() { return !std::exchange(m_closeShowedABox, true); }

    QVariant evaluate(QStringView code, const DOM::Node& node) override;
    QVariant evaluateHandler(QStringView code, const DOM::Node& node) override;
    QVariant executeFunctionCall(OxaO& thisObject, OxaO& function, List& arguments) override;
    void stop() override;
    void endOwnScripts() override;
    void dropTimers() override;
    bool askForRunningScript(ScriptQuestion kind, const std::function<bool()>& question) override;
    void clear() override;
    void partDestroyed() override;

private:
    MirelPart* m_part;
    std::shared_ptr<ScriptPage> m_page;
    // The global objects of all the pages that the part shows compare by it: the window that a script kept from an
    // earlier page is the one that the page shown now gives, also once the part is gone.
    std::shared_ptr<const void> m_windowIdentity = std::make_shared<char>();
    QPointer<QObject> m_opener;
    bool m_openedByScript = false;
    bool m_closeShowedABox = false;
    std::shared_ptr<int> m_family; // Shared by the window that began it and by the windows that it counts.
    bool m_inFamily = false;
};

} // namespace Oxa
