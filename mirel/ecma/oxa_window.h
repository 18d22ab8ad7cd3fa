// The window of a page. It is the prototype of the page's global object, which is what scripts hold as `window`, and
// decides what a script of another origin may do there.
#pragma once

#include "dropin/gui/vmessagebox.h"
#include "mirel/ecma/oxa_binding.h"
#include "mirel/ecma/oxa_page.h"

#include <functional>
#include <memory>
#include <optional>

namespace Oxa {

class WindowQObject;

// Whether the running script has the origin of what the part shows now. The part may be null.
bool isSafeScriptFor(MirelPart* part);

class Window final : public DOMObject {
public:
    explicit Window(std::shared_ptr<ScriptPage> page);
    ~Window() override;

    // The global object and the window of the page that the part shows now.
    static Imp* retrieve(MirelPart* part);
    static Window* retrieveWindow(MirelPart* part);
    // The window of the running script; null outside scripts.
    static Window* retrieveActive();

    ScriptPage& page() const { return *m_page; }
    MirelPart* part() const { return m_page->part(); }

    bool isSafeScript() const { return isSafeScriptFor(part()); }
    // Whether the running script may touch the variables of this window's own page.
    bool allowsAccess() const override;

    // Each is made on first use and kept. Another origin gets a new one every time: the kept one would give it this
    // page's Object.prototype and stored values.
    Imp* location() const;
    Imp* history() const;
    Imp* frames() const;
    Imp* screen() const;

    // These two need a page that is shown. Its timers end when it is cleared. 0 when no timer was made.
    int installTimeout(const UString& code, int milliseconds, bool singleShot);
    void clearTimeout(int id);
    // Destroys the part from the event loop, once no script is running.
    void scheduleClose() const;

    using DOMObject::getMember;
    static const Interface members;
    const Interface& interface() const override { return members; }
    bool toBoolean() const override { return part() != nullptr; }
    UString toString() const override { return "object Window"; }
    void mark() const override;

private:
    class LoadHandler;

    OxaO tryGet(const Identifier& name) const override;
    void tryPut(const Identifier& name, const OxaO& value) override;
    bool tryHasProperty(const Identifier&, bool) const override { return true; }

    // To other pages' scripts, the window of a cleared page stands for that of the part's current page.
    bool forwards() const;
    OxaO namedElement(const Identifier& name) const;
    void setLoadHandler(const OxaO& function);
    template<class Companion>
    Imp* companion(Imp*& kept) const;

    std::shared_ptr<ScriptPage> m_page;
    QPointer<WindowQObject> m_timers;
    DOM::Ref<LoadHandler> m_loadHandler;
    mutable Imp* m_location = nullptr;
    mutable Imp* m_history = nullptr;
    mutable Imp* m_frames = nullptr;
    mutable Imp* m_screen = nullptr;
};

// Stops the clock of the running script while the user answers a box. Where the program answers the boxes itself, they
// cost the script its time as any other call does.
class UserWait {
public:
    UserWait()
    {
        if (!VMessageBox::isAnsweredByProgram())
            m_pause.emplace();
    }
    Q_DISABLE_COPY_MOVE(UserWait)

private:
    std::optional<RunLimitPause> m_pause;
};

// Whether the question that the running script is about to ask is answered at once, as if cancelled: its page is
// being closed and has shown its one box. So it cannot hold the close back with question after question.
bool answersAtOnceInClose();

// The window's methods: dialogs, opening and closing, geometry and timers.
extern const Interface windowFunctions;

// Closes the boxes that scripts wait in over the part, whatever page it showed when they opened, and so ends those
// scripts.
void endDialogsOver(const MirelPart* part);
// Closes the boxes that the scripts of the part's page wait in, over whichever part, and so ends those scripts.
void endDialogsOfScriptsOf(const MirelPart* part);

// Puts a question to the user that the running script has raised, with a box of the part's page that `question` shows
// through MirelPartBrowserExtension::showPageBox(), and returns whether the user agreed. As in the script's own
// dialogs, the script ends when the part is stopped meanwhile. Once the user has refused a kind of question, the run's
// later questions of that kind are refused without asking, so that a loop can neither ask for ever nor stop the run's
// clock for ever. The handlers that the run sets off belong to it.
bool askForScript(MirelPart& part, ScriptQuestion kind, const std::function<bool()>& question);

} // namespace Oxa
