// The callbacks of those who wait for an image, a style sheet or a script. A client calls `ref(this)` on the cached
// object, which may call back at once, and must call `deref(this)` before it dies.
#pragma once

class QPixmap;
class QRect;

namespace DOM {
class DOMString;
}

namespace mirel {

class CachedImage;
class CachedObject;

class CachedObjectClient {
public:
    // The picture may still be null when only the image's size is known. A client that sets `*callAgain` is called
    // once more, with the flag set, after all the others; the pointer is null in a call from `ref`.
    virtual void setPixmap(const QPixmap&, const QRect& /* changed */, CachedImage*, bool* /* callAgain */) {}
    virtual void setStyleSheet(const DOM::DOMString& /* url */, const DOM::DOMString& /* sheet */) {}
    virtual void notifyFinished(CachedObject* /* script */) {}

protected:
    ~CachedObjectClient() = default;
};

} // namespace mirel
