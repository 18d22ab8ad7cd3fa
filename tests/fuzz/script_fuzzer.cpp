// Script text, in an interpreter without a page.
#include "oxa/collector.h"
#include "oxa/oxa.h"
#include "oxa/runtime.h"
#include "tests/fuzz/fuzzer.h"

using namespace std::chrono_literals;

Fuzz::Grammar Fuzz::setUp(int&, char**)
{
    // A script that loops for ever would otherwise count as a hang.
    Oxa::Runtime::setRunLimit(30ms);
    Grammar grammar;
    grammar.read("script.txt");
    return grammar;
}

void Fuzz::run(const QByteArray& input)
{
    // Set on every run, both on and off, because the setting outlasts the interpreter and would
    // carry over from the previous input.
    Oxa::Collector::setCollectsAtEveryStatement(input.startsWith("//collect"));
    OxaScript script;
    script.evaluate(QString::fromUtf8(input));
}
