// A cached image. JPEG, PNG and GIF data is drawn while it arrives; other formats give their size from the header and
// their pixels at the end. Animations run while the image has clients.
#pragma once

#include "mirel/loader/cachedobject.h"

#include <QColor>
#include <QPixmap>
#include <QRect>

#include <memory>

class QTimer;

namespace mirel {

class Animation;
class ImageDecoder;

class CachedImage final : public CachedObject {
public:
    static constexpr Type staticType = Image;

    CachedImage(const DOM::DOMString& url, const DOM::DOMString& baseURL, bool reload, int expireDate);
    ~CachedImage() override;

    // What is decoded so far, cut to valid_rect(); the broken-image picture after an error. A photo too large for the
    // bounds on decoded pixels is decoded smaller, and its pixmap is then to be drawn at the natural size.
    const QPixmap& pixmap() const;
    // The natural size: 0 x 0 until it is known. A picture that breaks off after its header keeps the size it gave.
    QSize pixmap_size() const { return m_naturalSize; }
    // The size of the whole pixmap once it is decoded.
    QSize decodedSize() const { return m_decodedSize; }
    // The part of the natural size that is decoded.
    QRect valid_rect() const { return m_validRect; }
    // For backgrounds: at least 32 x 32 and drawn over the colour, if that is valid; at the decoded size, and of it
    // the decoded part. Null after an error.
    const QPixmap& tiled_pixmap(const QColor& background);

    bool isTransparent() const { return m_transparent; } // Tiny, and nothing of it shows.
    bool isErrorImage() const { return m_error; }
    // The data has ended, whole or cut short, and what is shown stays as it is, but for an animation's frames.
    bool hasEnded() const { return m_complete; }
    bool isAnimated() const { return m_animation != nullptr; }
    const DOM::DOMString& baseURL() const { return m_baseURL; }
    // The decoded pixels that count against the documents that show the image.
    qint64 heldPixels() const { return m_heldPixels; }

    // False freezes an animation for good.
    void setShowAnimations(bool show);
    // Where the picture is drawn, or a spacer would be. An animation goes on from a frame only once it was drawn, so
    // that one that nobody sees, scrolled away, hidden or covered, decodes nothing.
    void framePainted();
    void clear();

    void data(const QByteArray& allBytesSoFar, bool eof) override;
    // What was decoded before the transfer broke off stays; the broken-image picture is for one of which nothing was.
    void error(int code, const QString& text, const QByteArray& bytesSoFar) override;

private:
    void clientAdded(CachedObjectClient* client) override;
    void lastClientLeft() override;
    void loadGivenUp() override;

    void reportProgress();
    void dataPaused();
    void completeDecoding(const QByteArray& bytes);
    void showFrame(const QImage& frame);
    QRect naturalRect(const QRect& decoded) const;
    void fail(QSize naturalSize);
    bool holdPixels(QSize size);
    void do_notify(const QRect& changed);

    DOM::DOMString m_baseURL;
    std::unique_ptr<ImageDecoder> m_decoder; // Only while data arrives.
    qsizetype m_nextFormatLookLength = 0; // While no decoder takes the bytes.
    std::unique_ptr<Animation> m_animation;
    std::unique_ptr<QTimer> m_progressTimer;
    std::unique_ptr<QTimer> m_pauseTimer;
    QSize m_naturalSize { 0, 0 };
    QSize m_decodedSize { 0, 0 };
    QRect m_decodedRect; // The part of the pixmap that is decoded.
    QRect m_validRect; // The same part of the natural size.
    mutable QPixmap m_pixmap; // Made on demand while the decoder runs.
    QPixmap m_tiledPixmap;
    QColor m_tiledBackground;
    bool m_transparent = false;
    bool m_error = false;
    bool m_complete = false;
    bool m_frozen = false; // Animations were stopped while the data was arriving.
    bool m_framePainted = false; // Since the frame was shown.
    qint64 m_heldPixels = 0; // Counted against the documents that asked for the image.
    bool m_refusedByDocument = false; // A size was, so that the picture is broken or decoded smaller.
};

} // namespace mirel
