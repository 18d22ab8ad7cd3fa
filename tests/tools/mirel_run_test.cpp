// The real mirel-run, as a program.

#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// What the program printed for --eval, without the line's end. The server answers while it waits.
QString evaluate(const QString& script, const QString& page)
{
    QProcess program;
    // The program's error output goes straight to the test's own, so a warning can't mix with the
    // text that is compared.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + u"/mirel-run"_s, { u"--eval"_s, script, page });
    EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; })) << script;
    EXPECT_EQ(program.exitCode(), 0) << script;
    QString printed = QString::fromUtf8(program.readAllStandardOutput());
    // One newline goes at most: "a\n\n" would come back as "a\n", and a surplus empty line still
    // fails the comparison.
    if (printed.endsWith(u'\n'))
        printed.chop(1);
    return printed;
}

TEST(MirelRun, PrintsValuesAsTheEngineWritesThem)
{
    // The page opens just a paragraph. The body that the last case prints is supplied by the HTML
    // parser.
    const QString page = writeFile(u"blank.html"_s, "<p>");
    const struct {
        const char *script, *printed;
    } cases[] = {
        { "100000", "100000" },
        { "0.5", "0.5" },
        { "1e21", "1e+21" },
        { "1/0", "Infinity" },
        { "0/0", "NaN" },
        { "1==1", "true" },
        { "null", "null" },
        { "undefined", "undefined" },
        { "\"a b\"", "a b" },
        { "document.body", "[object BODY]" },
    };
    for (const auto& [script, printed] : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(script), page), printed) << script;
}

TEST(MirelRun, MeasuresTheBoxesAsTheSheetsPlaceThem)
{
    HttpServer server;
    // The address of the sheet is relative, so it has to be resolved against the page's own
    // address. The 44 below is the margin in that sheet, which must therefore be fetched and
    // applied before the script is evaluated.
    server.serve("/", "<link rel=stylesheet href=sheet.css><h2 id=h>Title</h2>");
    server.serve("/sheet.css", "h2 { margin-left: 44px }", "text/css");
    EXPECT_EQ(evaluate(u"document.getElementById('h').offsetLeft"_s, server.url().url()), "44");
}

} // namespace
