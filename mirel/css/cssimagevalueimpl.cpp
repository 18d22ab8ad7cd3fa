#include "mirel/css/cssimagevalueimpl.h"

#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/docloader.h"

namespace DOM {

CSSImageValueImpl::CSSImageValueImpl()
    : CSSPrimitiveValueImpl(CSSKeyword::None)
{
}

CSSImageValueImpl::CSSImageValueImpl(const DOMString& url, const DOMString& baseUrl, const StyleBaseImpl* style)
    : CSSPrimitiveValueImpl(url, CSS_URI)
{
    // An empty address names the sheet or the page that holds it, which is not a picture: nothing is fetched.
    if (url.isEmpty())
        return;
    mirel::DocLoader* loader = style->docLoader();
    m_image = loader ? loader->requestImage(url, baseUrl) : mirel::Cache::requestImage(nullptr, url, baseUrl);
}

CSSImageValueImpl::~CSSImageValueImpl() = default;

} // namespace DOM
