// The sheets that apply to a document, in document order.
#pragma once

#include "mirel/css/stylesheetimpl.h"

#include <cstdint>
#include <vector>

namespace DOM {

class StyleSheetListImpl final : public DomShared {
public:
    explicit StyleSheetListImpl(DocumentImpl* document = nullptr);

    // Adding a sheet that is already listed does nothing.
    void add(StyleSheetImpl* sheet);
    void remove(StyleSheetImpl* sheet);

    // The view of scripts, which is always up to date and leaves implicit sheets out.
    uint32_t length() const;
    StyleSheetImpl* item(uint32_t index) const;

    // Every sheet. The document fills this list and the style selector reads it.
    std::vector<Ref<StyleSheetImpl>> styleSheets;

private:
    const std::vector<Ref<StyleSheetImpl>>& currentSheets() const;

    WeakPtr<DocumentImpl> m_document;
};

} // namespace DOM
