// Removes gzip and deflate codings from a body as it arrives, in memory that does not grow with the body.
#pragma once

#include "nuv/http/httpresponse.h"

#include <QByteArrayView>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace Http {

class Decoder {
public:
    using Sink = std::function<void(QByteArrayView)>;

    // The codings are undone from the last to the first; one that cannot be undone is left on the data.
    Decoder(const QList<Coding>& codings, Sink sink);
    ~Decoder();
    Q_DISABLE_COPY_MOVE(Decoder)

    void feed(QByteArrayView block);
    // Call it after the last block.
    void finish();
    // Decodes nothing more, not even the rest of the block at hand: one block of a coding applied several times can
    // stand for terabytes. The sink may call it.
    void stop();

    bool isCorrupt() const;
    // Whether coded data ended before its end mark, after finish(): what it held so far has been given out.
    bool stoppedShort() const;
    // Whether a coding's own end mark has shown the data to be whole.
    bool sawEndMark() const;

private:
    class Inflater;

    void feedStage(size_t index, QByteArrayView block);

    std::vector<std::unique_ptr<Inflater>> m_stages;
    Sink m_sink;
    bool m_stopped = false;
};

} // namespace Http
