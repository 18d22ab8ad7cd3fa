/*
 * Keeps one VApplication alive around the whole test run, inside the callback given to
 * Test::main().
 */
#include "dropin/gui/vapplication.h"
#include "tests/support/environment.h"

int main(int argc, char** argv)
{
    return Test::main(argc, argv, [&](int (*runTests)()) {
        VApplication application(argc, argv, "wand-embed");
        return runTests();
    });
}
