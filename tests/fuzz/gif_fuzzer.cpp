// GIF images, arriving in pieces, and the frames that an animation shows of them.
#include "mirel/loader/animation.h"
#include "mirel/loader/imagedecoder.h"
#include "tests/fuzz/fuzzer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

Fuzz::Grammar Fuzz::setUp(int& argc, char** argv)
{
    new QCoreApplication(argc, argv);
    Grammar grammar;
    grammar.read("gif.txt");
    return grammar;
}

void Fuzz::run(const QByteArray& input)
{
    const std::unique_ptr<mirel::ImageDecoder> decoder = mirel::ImageDecoder::create(input);
    if (!decoder)
        return;
    const qsizetype pieceSize = 1 + input.size() / (1 + input.size() % 9);
    for (qsizetype size = pieceSize; size < input.size(); size += pieceSize)
        decoder->decode(input.first(size), false);
    decoder->decode(input, true);
    const QRect drawn = decoder->validRect() | decoder->takeChangedRect();
    if (!drawn.isEmpty() && !decoder->image().rect().contains(drawn))
        qFatal("rows are reported outside the image");
    if (!decoder->isAnimated())
        return;
    // A few frames, as the page would show them; the shortest delay is kept to whatever the file asks.
    int shown = 0;
    mirel::Animation animation(input, [&](const QImage&) { ++shown; });
    animation.play();
    QElapsedTimer timer;
    timer.start();
    while (shown < 4 && timer.elapsed() < 90)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    animation.pause();
}
