// The part's handle on the script bindings, which the engine does not link. The part gets it from the function
// "oxa_html_init" of the library "oxa_html" in the library registry.
#pragma once

#include <QStringView>
#include <QVariant>

#include <functional>

class MirelPart;

namespace DOM {
class Node;
}

namespace Oxa {
class List;
class OxaO;
} // namespace Oxa

// The questions that the part and the scripts put to the user on a script's behalf. A RefusedLink box only tells that
// a link to a local file was refused: as a question, it is one of the boxes that a closing page may show.
enum class ScriptQuestion { LocalLink, Popup, RefusedLink };

class OxaProxy {
public:
    using InitFunction = OxaProxy* (*)(MirelPart* part);

    // The part holds the proxy during these calls, but may itself be cleared or destroyed before they return.
    virtual ~OxaProxy() = default;

    // A null node makes the window the this-object. A boolean, number or string result comes back as such.
    virtual QVariant evaluate(QStringView code, const DOM::Node& node) = 0;
    // An event handler's code: the result is the value of the return statement that ended it, and nothing when it
    // ended otherwise, so that a handler whose last expression merely happens to be false does not cancel its event.
    virtual QVariant evaluateHandler(QStringView code, const DOM::Node& node) = 0;
    virtual QVariant executeFunctionCall(Oxa::OxaO& thisObject, Oxa::OxaO& function, Oxa::List& arguments) = 0;

    // The user stops the page or closes it: a script that waits for an answer in one of its dialogs ends.
    virtual void stop() {}
    // The page ends: a script of its own that waits for an answer ends, whichever window asked.
    virtual void endOwnScripts() {}
    // The user stops the page: what its scripts have set to run later does not run.
    virtual void dropTimers() {}
    // Puts a question of the part's to the user, and returns the answer. While a script runs, it is asked on the
    // script's behalf: a run that the user has refused is not asked again, and stopping the page ends the script.
    virtual bool askForRunningScript(ScriptQuestion /*kind*/, const std::function<bool()>& question)
    {
        return question();
    }
    // The part has dropped its document: the next script gets a new interpreter.
    virtual void clear() = 0;
    // Follows the last clear(). The part must not be used afterwards.
    virtual void partDestroyed() {}
};

// How many hold the bindings' library: the program, and every part that has a proxy.
inline int oxa_lib_count = 0;
