// Runs tables of scripts, each in an interpreter of its own.
#pragma once

#include "oxa/oxa.h"
#include "oxa/runtime.h"

#include <chrono>
#include <initializer_list>
#include <string>

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace Test {

// The value of the code as text, or "error: " and the interpreter's message.
inline std::string resultOf(OxaScript& script, const std::string& code)
{
    script.init();
    if (!script.evaluate(script.globalObject(), QString::fromStdString(code)))
        return "error: " + script.errorMsg().qstring().toStdString();
    const Oxa::Entry entry(script);
    return script.returnValue().toString().qstring().toStdString();
}

inline std::string resultOf(const std::string& code)
{
    OxaScript script;
    return resultOf(script, code);
}

// For as long as the result lives.
[[nodiscard]] inline auto collectAtEveryStatement()
{
    Oxa::Collector::setCollectsAtEveryStatement(true);
    return qScopeGuard([] { Oxa::Collector::setCollectsAtEveryStatement(false); });
}

[[nodiscard]] inline auto limitRunsTo(Oxa::Runtime::Duration limit)
{
    Oxa::Runtime::setRunLimit(limit);
    return qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
}

struct ScriptCase {
    std::string code;
    std::string expected;
};

// Each case runs twice: the second time with a collection at every statement, which exposes a missing pin.
inline void expectResults(std::initializer_list<ScriptCase> cases)
{
    for (const ScriptCase& test : cases) {
        EXPECT_EQ(resultOf(test.code), test.expected) << test.code;
        const auto collecting = collectAtEveryStatement();
        EXPECT_EQ(resultOf(test.code), test.expected) << "collecting: " << test.code;
    }
}

} // namespace Test
