// The interpreter as its embedder sees it: one OxaScript for each page.
#pragma once

#include "oxa/context.h"
#include "oxa/global.h"
#include "oxa/runtime.h"

#include <memory>

#include <QChar>

class OxaScript;

namespace Oxa {

class OxaScriptImp;

// The one way into the engine. While it lives the interpreter is current, in a fresh global context with no exception
// pending and under the run limit; afterwards all that is as it was. Evaluations and calls make their own; make one to
// create or convert objects on a page's behalf.
class Entry {
public:
    explicit Entry(OxaScript& script);
    ~Entry();
    Q_DISABLE_COPY_MOVE(Entry)

private:
    friend class OxaScriptImp;

    explicit Entry(std::shared_ptr<OxaScriptImp> interpreter);

    static inline int s_depth = 0;

    std::shared_ptr<OxaScriptImp> m_interpreter;
    std::shared_ptr<OxaScriptImp> m_outerInterpreter;
    Object m_outerGlobal;
    PendingException m_outerException;
    OxaO m_outerExceptionPin;
    Context m_context;
    bool m_startedClock;
};

} // namespace Oxa

// An interpreter may be cleared or destroyed while its code runs: that code is aborted, and the call returns false.
class OxaScript {
public:
    static constexpr int scriptError = 99;

    OxaScript();
    ~OxaScript();
    Q_DISABLE_COPY_MOVE(OxaScript)

    static OxaScript* current();

    // Makes a new global object after clear(). Also makes this interpreter current, unless an Entry exists.
    void init();
    // Drops the global object, and collects.
    void clear();
    Oxa::GlobalImp* globalObject() const; // Null after clear().
    void enableDebug();

    // These give false after a parse error or an uncaught exception. With a this-object, the code sees its properties,
    // declares its variables in it, and yields its last value.
    bool evaluate(const Oxa::UString& code);
    bool evaluate(const Oxa::OxaO& thisObject, const Oxa::UString& code);
    bool evaluate(const Oxa::OxaO& thisObject, const QChar* code, unsigned length);
    bool checkSyntax(const Oxa::UString& code);

    bool call(const Oxa::UString& functionName, const Oxa::List& args);
    bool call(const Oxa::OxaO& scope, const Oxa::UString& functionName, const Oxa::List& args);
    bool callFunction(const Oxa::OxaO& function, const Oxa::OxaO& thisValue, const Oxa::List& args);

    int recursion() const; // Evaluations and calls in progress.

    // The outcome of the last evaluation or call.
    Oxa::OxaO returnValue() const; // Empty when there is none.
    int errorType() const; // 0 or scriptError.
    int errorLine() const;
    Oxa::UString errorMsg() const;
    bool ranOutOfTime() const; // It was stopped for running too long.
    bool returned() const; // The evaluation ended by a return statement.

private:
    friend class Oxa::Entry;

    std::shared_ptr<Oxa::OxaScriptImp> m_imp;
};
