/*
 * Builds a QCoreApplication, then a VInstance, around the test run, so that both outlive the
 * tests.
 */
#include "dropin/vinstance.h"
#include "tests/support/environment.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    return Test::main(argc, argv, [&](int (*runTests)()) {
        const QCoreApplication application(argc, argv);
        VInstance instance("wand-embed");
        return runTests();
    });
}
