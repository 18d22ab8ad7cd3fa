// The list of media names of a sheet or rule (DOM Level 2 Style, MediaList).
#pragma once

#include "mirel/css/stylebaseimpl.h"

#include <cstdint>
#include <vector>

namespace DOM {

class CSSRuleImpl;
class CSSStyleSheetImpl;

class MediaListImpl final : public StyleBaseImpl {
public:
    using StyleBaseImpl::StyleBaseImpl;

    CSSStyleSheetImpl* parentStyleSheet() const;
    CSSRuleImpl* parentRule() const;

    uint32_t length() const { return uint32_t(m_media.size()); }
    DOMString item(uint32_t index) const { return index < length() ? m_media[index] : DOMString(); }
    void append(const DOMString& medium) { m_media.push_back(medium); }
    // Removes the first medium of that name.
    void del(const DOMString& medium);

    DOMString mediaText() const;
    void setMediaText(const DOMString& text);

    bool isMediaList() const override { return true; }

private:
    std::vector<DOMString> m_media;
};

} // namespace DOM
