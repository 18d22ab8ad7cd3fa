// The same text as cookie headers, as a script's cookies and as the cookie file.
#include "cookiejar/vcookiejar.h"
#include "tests/fuzz/fuzzer.h"
#include "tests/support/environment.h"

#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Asks the jar's advice first and leaves out just the cookies that it rejects; those with another
// advice are added without asking a user.
void offer(VCookieJar& jar, const VHttpCookieGroup& cookies)
{
    for (const VHttpCookie& cookie : cookies) {
        if (jar.cookieAdvice(cookie) != VCookieReject)
            jar.addCookie(cookie);
    }
}

} // namespace

Fuzz::Grammar Fuzz::setUp(int& argc, char** argv)
{
    new QCoreApplication(argc, argv);
    Grammar grammar;
    grammar.read("cookies.txt");
    return grammar;
}

void Fuzz::run(const QByteArray& input)
{
    // The cookies are made for the same window that eatSessionCookies names below.
    constexpr qint32 windowId = 1;
    const QString file = Test::writeFile(u"cookies"_s, input);
    VCookieJar jar;
    jar.loadCookies(file);
    for (const QString& url : { u"http://www.a.example/d/e"_s, u"https://10.0.0.1/"_s, u"http://local"_s }) {
        offer(jar, VCookieJar::makeCookies(url, input, windowId));
        offer(jar, VCookieJar::makeDOMCookies(url, input, windowId));
        jar.findCookies(url, true);
        // A lone "\n" inside a value survives this split and is caught by contains. A full "\r\n"
        // makes a line of its own, which is caught when it does not start with "Cookie".
        for (const QString& line : jar.findCookies(url, false).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            if (!line.startsWith("Cookie"_L1) || line.contains(u'\r') || line.contains(u'\n'))
                qFatal("a cookie adds a line to the request: %s", qPrintable(line));
        }
    }
    jar.eatSessionCookies(windowId);
    jar.saveCookies(file);
    QFile::remove(jar.takeDamagedCopy()); // Or every later input would look through more of them.
    // Loads into a jar that already holds these cookies, so duplicates are met as well.
    jar.loadCookies(file);
    // The input may well be damaged, but this file was written by the jar itself, so a new reader
    // must find nothing to set aside.
    VCookieJar reader;
    reader.loadCookies(file);
    reader.saveCookies(file);
    if (!reader.takeDamagedCopy().isEmpty())
        qFatal("the jar cannot read back the file that it saved");
}
