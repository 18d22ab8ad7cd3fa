#include "mirel/loader/imagedecoder.h"

#include "dropin/nuv/imageformats.h"
#include "mirel/loader/jpegdecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace mirel {
namespace {

constexpr qsizetype pngSignatureLength = 8;
constexpr qsizetype pngChunkHeadLength = 8; // The length of the data, and the type.
constexpr qsizetype pngChunkCrcLength = 4;

// The PNG reader takes in every chunk before the first image data at once, and complains when one is cut.
bool hasPngHeader(const QByteArray& bytes)
{
    qsizetype chunk = pngSignatureLength;
    while (chunk + pngChunkHeadLength <= bytes.size()) {
        if (QByteArrayView(bytes).sliced(chunk + 4, 4) == "IDAT")
            return true;
        chunk += pngChunkHeadLength + qFromBigEndian<quint32>(bytes.constData() + chunk) + pngChunkCrcLength;
    }
    return false;
}

// The bytes in which the header may be read whole, or nothing while it cannot be.
QByteArray headerBytes(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "png")
        return hasPngHeader(bytes) ? bytes : QByteArray();
    // A number that the text formats end their header lines with could still be cut.
    if (format == "xpm" || format == "xbm" || format == "pbm" || format == "pgm" || format == "ppm")
        return bytes.left(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

// For the formats that Qt reads, which it can do only in one piece.
class WholeImageDecoder final : public ImageDecoder {
public:
    explicit WholeImageDecoder(const QByteArray& format)
        : m_format(format)
    {
    }

    void decode(const QByteArray& allBytesSoFar, bool eof) override
    {
        if (!eof) {
            if (size().isEmpty() && !m_sizeRefused)
                readSize(headerBytes(m_format, allBytesSoFar));
            return;
        }
        QBuffer buffer;
        buffer.setData(allBytesSoFar);
        QImageReader reader(&buffer, m_format);
        reader.setAutoDetectImageFormat(false);
        if (!setSize(reader.size()))
            return;
        m_animated = reader.supportsAnimation() && reader.imageCount() > 1;
        if (reader.read(&m_image) && setSize(m_image.size()))
            rowsDecoded(0, m_image.height());
    }

    bool isAnimated() const override { return m_animated; }

private:
    void readSize(const QByteArray& header)
    {
        if (header.isEmpty())
            return;
        QBuffer buffer;
        buffer.setData(header);
        QImageReader reader(&buffer, m_format);
        reader.setAutoDetectImageFormat(false);
        if (const QSize size = reader.size(); size.isValid())
            m_sizeRefused = !setSize(size);
    }

    QByteArray m_format;
    bool m_sizeRefused = false; // A picture too large to show is not examined again before its end.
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
    const bool acceptable
        = !size.isEmpty() && qint64(size.width()) * size.height() <= maxPixels && (!m_sizeCheck || m_sizeCheck(size));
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
