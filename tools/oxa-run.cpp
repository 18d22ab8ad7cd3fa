// Evaluates script files in order, in one interpreter without a page. For tests and measurements.
#include "oxa/oxa.h"

#include <clocale>
#include <cstdio>

#include <QFile>

namespace {

bool runFile(OxaScript& script, const char* path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", path, qPrintable(file.errorString()));
        return false;
    }
    if (script.evaluate(QString::fromUtf8(file.readAll())))
        return true;
    std::fprintf(stderr, "%s: %s\n", path, qPrintable(script.errorMsg().qstring()));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: oxa-run FILE...\n", stderr);
        return 1;
    }
    std::setlocale(LC_ALL, ""); // As the browser's application object does.

    OxaScript script;
    script.enableDebug();
    for (int index = 1; index < argc; ++index) {
        if (!runFile(script, argv[index]))
            return 1;
    }
    return 0;
}
