// The interpreter behind an OxaScript. Each Entry shares it, so it outlives an owner that dies under a running script.
#pragma once

#include "oxa/oxa.h"
#include "oxa/syntax/lexer.h"

#include <functional>
#include <memory>

namespace Oxa {

class OxaScriptImp : public std::enable_shared_from_this<OxaScriptImp> {
public:
    struct Outcome {
        OxaO value;
        int errorType = 0;
        int errorLine = -1;
        UString errorMessage = "";
        bool ranOutOfTime = false;
        bool returned = false; // The program ended by a return statement.
    };

    explicit OxaScriptImp(OxaScript* owner)
        : m_owner(owner)
    {
    }
    Q_DISABLE_COPY_MOVE(OxaScriptImp)

    static OxaScriptImp* current() { return s_current; }
    OxaScript* owner() const { return m_owner; }
    void disown() { m_owner = nullptr; }

    GlobalImp* global() const { return static_cast<GlobalImp*>(m_global.imp()); }
    Lexer& lexer() { return m_lexer; }
    void init();
    void clear();

    bool evaluate(std::u16string_view code, const OxaO& thisObject);
    bool checkSyntax(std::u16string_view code);
    bool callByName(const OxaO& scope, const UString& name, const List& args);
    bool callFunction(const OxaO& function, const OxaO& thisValue, const List& args);

    int recursion() const { return m_runs; }
    const Outcome& outcome() const { return m_outcome; }

private:
    friend class Entry;

    static void makeCurrent(OxaScriptImp* interpreter);
    static Outcome reportException();

    GlobalImp* ensureGlobal();
    bool run(const std::function<Outcome()>& action);

    static void collectCleared();

    static inline OxaScriptImp* s_current = nullptr;
    static inline int s_globals = 0; // Of all interpreters.
    static inline int s_clearedSinceCollection = 0;

    OxaScript* m_owner;
    Object m_global;
    Lexer m_lexer;
    Outcome m_outcome;
    int m_runs = 0;
    int m_evaluations = 0; // Among the runs.
};

} // namespace Oxa
