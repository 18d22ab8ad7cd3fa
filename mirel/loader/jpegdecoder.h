// Decodes a JPEG image while it arrives: a baseline one row by row, a progressive one in passes half a second apart.
#pragma once

#include "mirel/loader/imagedecoder.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace mirel {

class VJPEGFormat final : public ImageDecoder {
public:
    VJPEGFormat();
    ~VJPEGFormat() override;

    void decode(const QByteArray& allBytesSoFar, bool eof) override;
    // Shows the last scan that has come whole.
    void dataPaused() override;

private:
    enum class State { Start, HeaderRead, Decompressing, Ended };
    struct Library;

    bool guarded(void (VJPEGFormat::*step)());
    void advance();
    bool readHeader();
    bool createImage();
    void decodeScans();
    void showLastWholeScan();
    void outputPass(int scan);
    bool readRows();
    void storeRow(int y);

    std::unique_ptr<Library> m_library;
    State m_state = State::Start;
    size_t m_consumed = 0; // Lies beyond the bytes so far while a segment is being skipped.
    std::vector<uchar> m_row;
    QElapsedTimer m_sinceLastPass;
    int m_lastShownScan = 0;
};

} // namespace mirel
