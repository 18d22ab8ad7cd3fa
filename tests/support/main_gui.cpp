#include "tests/support/environment.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return Test::main(argc, argv, [&](int (*runTests)()) {
        const QApplication application(argc, argv);
        return runTests();
    });
}
