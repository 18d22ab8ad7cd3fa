#include "mirel/loader/cachedimage.h"

#include "dropin/nuv/imageformats.h"
#include "mirel/loader/animation.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/imagedecoder.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace mirel {
namespace {

constexpr QRect brokenImageRect(0, 0, 16, 16);
constexpr int minTileLength = 32;
constexpr int maxSpacerLength = 4;
constexpr int bytesCountedPerPixel = 2;
constexpr int pixelsPerMillisecondOfDelay = 20000;
constexpr int pauseMilliseconds = 500;
// Headers that tell their format by being read are nearly always shorter: until then every chunk is looked at.
constexpr qsizetype usualFormatHeaderLength = 4 * 1024;

int tileLength(int frameLength)
{
    return frameLength < minTileLength ? frameLength * (minTileLength / frameLength + 1) : frameLength;
}

// A long thin picture, a few pixels across, would make a tile many times its own size: that one is its own tile.
QSize tileSize(QSize whole)
{
    const QSize repeated(tileLength(whole.width()), tileLength(whole.height()));
    return qint64(repeated.width()) * repeated.height() <= ImageDecoder::maxPixels ? repeated : whole;
}

bool isInvisibleSpacer(const QImage& frame)
{
    if (frame.width() > maxSpacerLength || frame.height() > maxSpacerLength || !frame.hasAlphaChannel())
        return false;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (qAlpha(frame.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

CachedImage::CachedImage(const DOM::DOMString& url, const DOM::DOMString& baseURL, bool reload, int expireDate)
    : CachedObject(url, staticType, NotLoaded, reload, expireDate)
    , m_baseURL(baseURL)
{
}

CachedImage::~CachedImage()
{
    if (m_heldPixels)
        Cache::holdImagePixels(this, 0);
}

const QPixmap& CachedImage::pixmap() const
{
    if (m_error)
        return Cache::brokenPixmap();
    if (m_pixmap.isNull() && m_decoder && !m_decodedRect.isEmpty())
        m_pixmap = QPixmap::fromImage(m_decoder->image().copy(m_decodedRect));
    return m_pixmap;
}

const QPixmap& CachedImage::tiled_pixmap(const QColor& background)
{
    if (m_error)
        return Cache::nullPixmap();
    const QPixmap& frame = pixmap();
    // A picture whose transfer broke off repeats at its whole size, with nothing where its rows did not come.
    const QSize whole = m_decodedSize;
    const bool cut = frame.size() != whole;
    if (frame.isNull() || (!background.isValid() && !cut))
        return frame;
    // An opaque picture of a good size is its own tile.
    const QSize size = tileSize(whole);
    if (size == frame.size() && !frame.hasAlphaChannel())
        return frame;

    if (m_tiledPixmap.isNull() || m_tiledBackground != background) {
        m_tiledBackground = background;
        m_tiledPixmap = QPixmap(size);
        m_tiledPixmap.fill(background.isValid() ? background : Qt::transparent);
        QPainter painter(&m_tiledPixmap);
        if (!cut)
            painter.drawTiledPixmap(m_tiledPixmap.rect(), frame);
        for (int y = 0; cut && y < size.height(); y += whole.height()) {
            for (int x = 0; x < size.width(); x += whole.width())
                painter.drawPixmap(x, y, frame);
        }
    }
    return m_tiledPixmap;
}

void CachedImage::setShowAnimations(bool show)
{
    if (show)
        return;
    if (std::exchange(m_animation, nullptr))
        setSize(qint64(m_decodedSize.width()) * m_decodedSize.height() * bytesCountedPerPixel);
    m_frozen = m_frozen || m_decoder;
    if (m_decoder)
        m_decoder->freezeFrames();
}

void CachedImage::framePainted()
{
    m_framePainted = true;
    if (m_animation)
        m_animation->resume();
}

void CachedImage::clear()
{
    m_decoder.reset();
    m_animation.reset();
    m_progressTimer.reset();
    m_pauseTimer.reset();
    m_pixmap = m_tiledPixmap = QPixmap();
    m_naturalSize = m_decodedSize = QSize(0, 0);
    m_decodedRect = m_validRect = QRect();
    m_transparent = false;
    setSize(0);
    if (std::exchange(m_heldPixels, 0))
        Cache::holdImagePixels(this, 0);
}

void CachedImage::data(const QByteArray& allBytesSoFar, bool eof)
{
    if (!m_decoder && (eof || allBytesSoFar.size() >= std::max(Nuv::imageSignatureLength, m_nextFormatLookLength))) {
        // Some formats are told by reading their header, which text can go on for ever without finishing: past the
        // usual length, bytes that no format takes are looked at again only once they have doubled.
        m_nextFormatLookLength = allBytesSoFar.size() > usualFormatHeaderLength ? 2 * allBytesSoFar.size() : 0;
        m_decoder = ImageDecoder::create(allBytesSoFar);
        if (m_decoder)
            m_decoder->setSizeCheck([this](QSize size) { return holdPixels(size); });
    }
    if (m_decoder)
        m_decoder->decode(allBytesSoFar, eof);

    if (eof) {
        completeDecoding(allBytesSoFar);
    } else if (m_decoder) {
        // All the chunks of one turn of the event loop make one notification. Each one copies what is decoded so
        // far, so they come less often as that grows.
        if (!m_progressTimer) {
            m_progressTimer = std::make_unique<QTimer>();
            m_progressTimer->setSingleShot(true);
            QObject::connect(m_progressTimer.get(), &QTimer::timeout, [this] { reportProgress(); });
        }
        if (!m_progressTimer->isActive())
            m_progressTimer->start(m_decodedRect.width() * m_decodedRect.height() / pixelsPerMillisecondOfDelay);
        if (!m_pauseTimer) {
            m_pauseTimer = std::make_unique<QTimer>();
            m_pauseTimer->setSingleShot(true);
            QObject::connect(m_pauseTimer.get(), &QTimer::timeout, [this] { dataPaused(); });
        }
        m_pauseTimer->start(pauseMilliseconds);
    }
}

// What has come is shown even when the rest is slow to follow.
void CachedImage::dataPaused()
{
    m_decoder->dataPaused();
    reportProgress();
}

void CachedImage::reportProgress()
{
    const QRect changed = m_decoder->takeChangedRect();
    if (changed.isEmpty() && m_naturalSize == m_decoder->size())
        return;
    m_naturalSize = m_decoder->size();
    m_decodedSize = m_decoder->decodedSize();
    m_decodedRect = m_decoder->validRect();
    m_validRect = naturalRect(m_decodedRect);
    m_pixmap = m_tiledPixmap = QPixmap();
    do_notify(naturalRect(changed));
}

void CachedImage::completeDecoding(const QByteArray& bytes)
{
    const std::unique_ptr<ImageDecoder> decoder = std::move(m_decoder);
    m_progressTimer.reset();
    m_pauseTimer.reset();
    if (!decoder || decoder->validRect().isEmpty()) {
        if (m_refusedByDocument)
            Cache::removeCacheEntry(this); // The next document may have room for it.
        // Whether its renderers saw the size before the end must not depend on how the bytes were split.
        return fail(decoder ? decoder->size() : QSize(0, 0));
    }

    if (m_refusedByDocument)
        Cache::removeCacheEntry(this); // The next document may have room for all of it.
    m_complete = true;
    m_naturalSize = decoder->size();
    m_decodedSize = decoder->decodedSize();
    setSize(qint64(m_decodedSize.width()) * m_decodedSize.height() * bytesCountedPerPixel);
    if (decoder->isAnimated() && !m_frozen) {
        m_animation = std::make_unique<Animation>(
            withScreenHoldingFirstFrame(bytes), [this](const QImage& frame) { showFrame(frame); },
            [this] { return m_framePainted; });
        // An animation keeps all its data to play it again: a small picture of many frames holds megabytes, which
        // the cache has to see to let it go once nobody shows it.
        setSize(size() + bytes.size());
        if (hasClients())
            m_animation->play();
    }
    const QImage& image = decoder->image();
    showFrame(decoder->validRect() == image.rect() ? image : image.copy(decoder->validRect()));
}

void CachedImage::showFrame(const QImage& frame)
{
    m_pixmap = QPixmap::fromImage(frame);
    m_tiledPixmap = QPixmap();
    m_decodedRect = frame.rect();
    m_validRect = naturalRect(m_decodedRect);
    m_transparent = isInvisibleSpacer(frame);
    m_framePainted = false;
    do_notify(m_validRect);
}

QRect CachedImage::naturalRect(const QRect& decoded) const
{
    if (m_decodedSize == m_naturalSize || decoded.isEmpty())
        return decoded;
    // The edges outwards, so that what is decoded is covered.
    const auto scaled = [](int length, int natural, int decodedLength, bool up) {
        return int((qint64(length) * natural + (up ? decodedLength - 1 : 0)) / decodedLength);
    };
    const int left = scaled(decoded.x(), m_naturalSize.width(), m_decodedSize.width(), false);
    const int top = scaled(decoded.y(), m_naturalSize.height(), m_decodedSize.height(), false);
    const int right = scaled(decoded.x() + decoded.width(), m_naturalSize.width(), m_decodedSize.width(), true);
    const int bottom = scaled(decoded.y() + decoded.height(), m_naturalSize.height(), m_decodedSize.height(), true);
    return QRect(
        left, top, std::min(right, m_naturalSize.width()) - left, std::min(bottom, m_naturalSize.height()) - top);
}

// A document holds the pixels of its images up to a limit, past which they are shown as broken.
bool CachedImage::holdPixels(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels != m_heldPixels && !Cache::holdImagePixels(this, pixels)) {
        m_refusedByDocument = true;
        return false;
    }
    m_heldPixels = pixels;
    return true;
}

void CachedImage::error(int, const QString&, const QByteArray& bytesSoFar)
{
    if (!m_complete)
        data(bytesSoFar, true);
}

void CachedImage::fail(QSize naturalSize)
{
    clear();
    m_naturalSize = naturalSize;
    m_error = m_complete = true;
    do_notify(brokenImageRect);
}

void CachedImage::do_notify(const QRect& changed)
{
    if (!hasClients())
        return;
    const Ref self(this);
    const QPixmap picture = pixmap();
    std::vector<CachedObjectClient*> askedAgain;
    forEachClient([&](CachedObjectClient* client) {
        bool callAgain = false;
        client->setPixmap(picture, changed, this, &callAgain);
        if (callAgain)
            askedAgain.push_back(client);
    });
    for (CachedObjectClient* client : askedAgain) {
        bool callAgain = true;
        if (hasClient(client))
            client->setPixmap(picture, changed, this, &callAgain);
    }
}

void CachedImage::clientAdded(CachedObjectClient* client)
{
    if (m_animation)
        m_animation->play();
    if (m_complete)
        client->setPixmap(pixmap(), m_error ? brokenImageRect : m_validRect, this, nullptr);
}

// What came before the stop stays; a picture of which nothing came gives way to the alternative text or marker.
void CachedImage::loadGivenUp()
{
    do_notify(m_validRect);
}

void CachedImage::lastClientLeft()
{
    if (m_animation)
        m_animation->pause();
}

} // namespace mirel
