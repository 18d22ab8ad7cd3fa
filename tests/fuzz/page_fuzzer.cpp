// HTML and CSS, through layout and painting.
#include "tests/fuzz/fuzzer.h"
#include "tests/fuzz/visit.h"

Fuzz::Grammar Fuzz::setUp(int& argc, char** argv)
{
    return setUpEngine(argc, argv, "page.txt");
}

void Fuzz::run(const QByteArray& input)
{
    visit(input, Scripts::Off);
}
