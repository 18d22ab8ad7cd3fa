// The value url(...), which requests its image when it is made, or the "none" of an image property.
#pragma once

#include "mirel/css/cssprimitivevalueimpl.h"

namespace mirel {
class CachedImage;
}

namespace DOM {

class CSSImageValueImpl final : public CSSPrimitiveValueImpl {
public:
    CSSImageValueImpl();
    CSSImageValueImpl(const DOMString& url, const DOMString& baseUrl, const StyleBaseImpl* style);
    ~CSSImageValueImpl() override;

    // Null for "none" and for a request that was refused.
    mirel::CachedImage* image() const { return m_image.get(); }

    bool isImageValue() const override { return true; }

private:
    Ref<mirel::CachedImage> m_image;
};

} // namespace DOM
