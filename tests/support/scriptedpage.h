// A Page that runs scripts.
#pragma once

#include "mirel/ecma/oxa_proxy.h"
#include "oxa/collector.h"
#include "tests/support/page.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace Test {

// The collector runs before every statement, and so finds what the bindings fail to mark.
class ScriptedPage : public Page {
public:
    struct Case {
        const char *code, *expected;
    };

    ScriptedPage()
    {
        Oxa::registerLibrary();
        Oxa::Collector::setCollectsAtEveryStatement(true);
        part()->setJScriptEnabled(true);
    }
    explicit ScriptedPage(const QString& html, const QString& url = {})
        : ScriptedPage()
    {
        load(html, url);
    }
    ~ScriptedPage() { Oxa::Collector::setCollectsAtEveryStatement(false); }

    // Runs global code and gives its last value as text, or "throws " and the error's code, else its name.
    static QString evalIn(MirelPart* part, QString code)
    {
        code.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs).replace(u'\n', u"\\n"_qs);
        const QString script = uR"(try { String(eval("%1")) } catch (thrown) {
            "throws " + (thrown.code != null ? thrown.code : thrown.name || thrown) })"_qs;
        return part->executeScript(script.arg(code)).toString();
    }
    QString eval(const QString& code) const { return evalIn(part(), code); }
    QString eval(const char* code) const { return eval(QString::fromUtf8(code)); }

    // The cases run in order, and see each other's effects.
    void expect(std::initializer_list<Case> cases) const
    {
        for (const auto& [code, expected] : cases)
            EXPECT_EQ(eval(code).toStdString(), expected) << code;
    }
};

} // namespace Test
