// JPEG images, arriving in pieces.
#include "mirel/loader/jpegdecoder.h"
#include "tests/fuzz/fuzzer.h"
#include "tests/support/images.h"

#include <QCoreApplication>

Fuzz::Grammar Fuzz::setUp(int& argc, char** argv)
{
    new QCoreApplication(argc, argv);
    Grammar grammar;
    grammar.read("jpeg.txt");
    // Random bytes would hardly form a JPEG, so four real files serve as starting points: colour
    // and grey, each baseline and progressive.
    for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_Grayscale8 }) {
        for (const bool progressive : { false, true }) {
            const QByteArray file
                = Test::encodeImage(Test::patternImage(19, 21).convertedTo(format), "jpeg", progressive);
            // Hex digits contain no x, so only the separators change: ff d8 becomes "xffxd8" and
            // then "\xff\xd8", which the grammar decodes to bytes.
            grammar.add("input", file.toHex('x').prepend('x').replace("x", "\\x"));
        }
    }
    return grammar;
}

void Fuzz::run(const QByteArray& input)
{
    mirel::VJPEGFormat decoder;
    // For 100 bytes this is 1 + 100 / 2 = 51. Each call gets the whole beginning so far, not just
    // the new piece.
    const qsizetype pieceSize = 1 + input.size() / (1 + input.size() % 9);
    for (qsizetype size = pieceSize; size < input.size(); size += pieceSize)
        decoder.decode(input.first(size), false);
    decoder.decode(input, true);
    const QRect drawn = decoder.validRect() | decoder.takeChangedRect();
    if (!drawn.isEmpty() && !decoder.image().rect().contains(drawn))
        qFatal("rows are reported outside the image");
}
