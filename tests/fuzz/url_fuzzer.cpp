// URLs: the first line is a base, and each further one a reference.
#include "tests/fuzz/fuzzer.h"
#include "vylcore/vurl.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {

// Calls the accessors for their side effects on memory alone; their results are not compared.
void read(const VURL& url)
{
    url.prettyURL();
    url.fileName(true);
    url.directory(true, true);
    url.htmlRef();
    url.upURL().isParentOf(url);
    urlcmp(url.url(), VURL::join(VURL::split(url)).url(), true, true);

    const QString target = url.encodedPathAndQuery();
    // A blank or control character would split the request line, so only "!" to "~" may appear,
    // with the rest percent-encoded.
    if (std::ranges::any_of(target, [](QChar c) { return c <= u' ' || c > u'~'; }))
        qFatal("unsafe in a request line: %s", qPrintable(target));

    // Writes the URL to a stream and reads it back, to exercise both operators.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << url;
    QDataStream in(bytes);
    VURL copy;
    in >> copy;
}

void change(const VURL& url, const QString& text)
{
    // Each setter starts from a fresh copy, so one cannot hide what another does.
    for (const auto setter : { &VURL::setFileName, &VURL::addPath, &VURL::setHTMLRef, &VURL::setPath }) {
        VURL copy = url;
        (copy.*setter)(text);
        copy.cleanPath();
        copy.url();
    }
    // Here the changes do build on each other, and the result goes through the full set of reads.
    VURL copy = url;
    copy.cd(text);
    copy.setEncodedPathAndQuery(text);
    read(copy);
}

} // namespace

Fuzz::Grammar Fuzz::setUp(int&, char**)
{
    Grammar grammar;
    grammar.read("url.txt");
    return grammar;
}

void Fuzz::run(const QByteArray& input)
{
    const QStringList lines = QString::fromUtf8(input).split(u'\n');
    // Derived from the input, so a finding repeats with the same hint: 70 bytes give 70 % 32 = 6.
    const int encodingHint = int(input.size() % 32);
    const VURL base(lines.first(), encodingHint);
    read(base);
    // At most four references, so that a long input stays quick.
    for (const QString& reference : lines.mid(1, 4)) {
        read(VURL(base, reference, encodingHint));
        change(base, reference);
    }
}
