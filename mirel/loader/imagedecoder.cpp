#include "mirel/loader/imagedecoder.h"

#include "dropin/nuv/imageformats.h"
#include "mirel/loader/jpegdecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace mirel {
namespace {

// For the formats that Qt reads, which it can do only in one piece.
class WholeImageDecoder final : public ImageDecoder {
public:
    explicit WholeImageDecoder(const QByteArray& format)
        : m_format(format)
    {
    }

    void decode(const QByteArray& allBytesSoFar, bool eof) override
    {
        if (!eof && m_headerTried)
            return;
        m_headerTried = true;

        QBuffer buffer;
        buffer.setData(allBytesSoFar);
        QImageReader reader(&buffer, m_format);
        reader.setAutoDetectImageFormat(false);
        if (!setSize(reader.size()) || !eof)
            return;
        m_animated = reader.supportsAnimation() && reader.imageCount() > 1;
        if (reader.read(&m_image) && setSize(m_image.size()))
            rowsDecoded(0, m_image.height());
    }

    bool isAnimated() const override { return m_animated; }

private:
    QByteArray m_format;
    bool m_headerTried = false;
    bool m_animated = false;
};

} // namespace

std::unique_ptr<ImageDecoder> ImageDecoder::create(const QByteArray& firstBytes)
{
    const QByteArray format = Nuv::imageFormat(firstBytes);
    if (format.isEmpty())
        return nullptr;
    if (format == "jpeg")
        return std::make_unique<VJPEGFormat>();
    return std::make_unique<WholeImageDecoder>(format);
}

bool ImageDecoder::setSize(const QSize& size)
{
    const bool acceptable = !size.isEmpty() && qint64(size.width()) * size.height() <= maxPixels;
    m_size = acceptable ? size : QSize(0, 0);
    return acceptable;
}

void ImageDecoder::rowsDecoded(int firstRow, int count)
{
    const QRect rows(0, firstRow, m_size.width(), count);
    m_validRect |= rows;
    m_changedRect |= rows;
}

} // namespace mirel
