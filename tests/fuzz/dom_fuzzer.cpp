// Pages whose scripts change them.
#include "tests/fuzz/fuzzer.h"
#include "tests/fuzz/visit.h"

Fuzz::Grammar Fuzz::setUp(int& argc, char** argv)
{
    return setUpEngine(argc, argv, "dom.txt");
}

void Fuzz::run(const QByteArray& input)
{
    visit(input, Scripts::On);
}
